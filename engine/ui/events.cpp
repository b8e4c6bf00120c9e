/*
 * Stores an event's listeners in two lists, plain and with context, and runs a snapshot of both on
 * each call.
 */
#include "engine/ui/events.h"

#include <algorithm>

namespace engine::ui {

namespace {
template <class V, class D>
void AddOnce(V& list, const D& cb) {
  // An empty delegate is dropped here, so Call can invoke the entries without checking them.
  if (!cb) return;
  if (std::find(list.begin(), list.end(), cb) == list.end()) list.push_back(cb);
}
template <class V, class D>
void RemoveEqual(V& list, const D& cb) {
  list.erase(std::remove(list.begin(), list.end(), cb), list.end());
}
}  // namespace

void EventListener::Add(const EventCallback0& cb) { AddOnce(cb0_, cb); }
void EventListener::Add(const EventCallback1& cb) { AddOnce(cb1_, cb); }
void EventListener::Remove(const EventCallback0& cb) { RemoveEqual(cb0_, cb); }
void EventListener::Remove(const EventCallback1& cb) { RemoveEqual(cb1_, cb); }

void EventListener::Clear() {
  cb0_.clear();
  cb1_.clear();
}

void EventListener::Call(const std::shared_ptr<GObject>& sender, const engine::Object& data) {
  // Copies: a listener may change the lists (or dispose the sender).
  auto with_context = cb1_;
  // Both lists are copied before the first call-back, so a plain listener that a context listener
  // removes still runs this time.
  auto plain = cb0_;
  if (!with_context.empty()) {
    auto ctx = std::make_shared<EventContext>();
    ctx->sender = sender;
    ctx->type = type_;
    ctx->data = data;
    for (auto& cb : with_context) cb(ctx.get());
  }
  for (auto& cb : plain) cb();
}

}  // namespace engine::ui
