// UI events: a listener list per event of an object (a button's clicks).
// Listeners are delegates, so adding the same one twice keeps one and
// removing works with an equal delegate (the same script function). A
// listener may add or remove listeners, or dispose the object, while the
// event runs: the list is copied before the call-backs run. A game class
// (see engine/ui/gobject.h for how one plugs in) adds its handlers to its
// children's lists in its ConstructFromXML.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine::ui {

class GObject;

/// What a listener is told: who sent the event, its type, its data.
class EventContext : public RefObject {
 public:
  std::weak_ptr<GObject> sender;
  std::string type;
  engine::Object data;
  std::shared_ptr<GObject> senderObject() const { return sender.lock(); }
};

using EventCallback0 = engine::Delegate<void()>;
using EventCallback1 = engine::Delegate<void(EventContext*)>;

class EventListener : public RefObject {
 public:
  explicit EventListener(std::string type = "") : type_(std::move(type)) {}
  const std::string& type() const { return type_; }

  void Add(const EventCallback0& cb);
  void Add(const EventCallback1& cb);
  void Remove(const EventCallback0& cb);
  void Remove(const EventCallback1& cb);
  void Clear();
  bool isEmpty() const { return cb0_.empty() && cb1_.empty(); }
  /// Runs every listener, call-backs with a context first, in the order added.
  void Call(const std::shared_ptr<GObject>& sender, const engine::Object& data = {});

 private:
  std::string type_;
  std::vector<EventCallback0> cb0_;
  std::vector<EventCallback1> cb1_;
};

}  // namespace engine::ui
