#include "src/shell/event_center.h"

#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/log.h"

EventCenter::Dict& EventCenter::_dict() {
  static Dict* d = [] {
    auto* dict = new Dict();
    engine::Application::AddResetHook([] { EventCenter::ClearAll(); });
    return dict;
  }();
  return *d;
}

void EventCenter::Bind(const std::string& eventKey, const engine::Object& target, EventHandle eventHandle) {
  if (target.IsNone()) throw std::invalid_argument("target");
  auto& dict = _dict();
  auto it = dict.find(eventKey);
  if (it == dict.end()) it = dict.emplace(eventKey, std::make_shared<TargetMap>()).first;
  TargetMap& targets = *it->second;
  std::shared_ptr<HandlerList> list;
  for (auto& e : targets)
    if (e.target.Equals(target)) {
      list = e.handlers;
      break;
    }
  if (!list) {
    list = std::make_shared<HandlerList>();
    targets.push_back(TargetEntry{target, list});
  }
  for (auto& h : *list)
    if (h == eventHandle) {
      engine::LogWarning("该回调已注册过该事件：" + eventKey);
      return;
    }
  list->push_back(std::move(eventHandle));
}

void EventCenter::Unbind(const std::string& eventKey, const engine::Object& target) {
  if (target.IsNone()) throw std::invalid_argument("target");
  auto& dict = _dict();
  auto it = dict.find(eventKey);
  if (it == dict.end()) return;
  for (auto& e : *it->second)
    if (e.target.Equals(target)) {
      e.handlers->clear();
      return;
    }
}

void EventCenter::ClearAll() { _dict().clear(); }

void EventCenter::Dispatch(std::string_view eventKey, const engine::ObjectArray& args) {
  auto& dict = _dict();
  auto it = dict.find(eventKey);
  if (it == dict.end()) return;
  std::shared_ptr<TargetMap> hold = it->second;
  TargetMap targets = *hold;  // targets bound from now on wait for the next dispatch
  for (auto& e : targets) {
    HandlerList& list = *e.handlers;
    for (size_t i = 0; i < list.size(); ++i) {
      EventHandle h = list[i];  // the call may grow or empty the list
      if (h) h(e.target, args);
    }
  }
}

size_t EventCenter::HandlerCount(const std::string& eventKey, const engine::Object& target) {
  auto& dict = _dict();
  auto it = dict.find(eventKey);
  if (it == dict.end()) return 0;
  for (auto& e : *it->second)
    if (e.target.Equals(target)) return e.handlers->size();
  return 0;
}
