// String-keyed event bus. A handler is bound for (key, target); the target
// is the subscriber's identity (compared with Object::Equals, so script
// objects can be targets) and is handed back on every dispatch.
//
// Storage: key -> shared target map (targets in first-bind order, each with
// a shared handler list). Dispatch holds the key's target map and a copy of
// its (target, list) pairs, then walks each list by index against its
// current length; so a target bound meanwhile is not called, a handler
// appended to a list being walked is, Unbind (which empties the list) stops
// the rest, and ClearAll (which drops the maps) leaves the walk intact.
// A key nobody bound is answered without allocating.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

using EventHandle = engine::Delegate<void(const engine::Object& target, const engine::ObjectArray& args)>;

class EventCenter {
 public:
  /// Adds a handler for (key, target); a handler already bound there is
  /// logged as a warning and not added again. A none target throws
  /// std::invalid_argument.
  static void Bind(const std::string& eventKey, const engine::Object& target, EventHandle eventHandle);
  /// Empties the target's handler list for the key.
  static void Unbind(const std::string& eventKey, const engine::Object& target);
  static void ClearAll();
  /// Calls the key's handlers; a handler's exception leaves Dispatch.
  static void Dispatch(std::string_view eventKey, const engine::ObjectArray& args = {});

  /// Number of handlers bound for (key, target) (tests).
  static size_t HandlerCount(const std::string& eventKey, const engine::Object& target);

 private:
  using HandlerList = std::vector<EventHandle>;
  struct TargetEntry {
    engine::Object target;
    std::shared_ptr<HandlerList> handlers;
  };
  using TargetMap = std::vector<TargetEntry>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Dict = std::unordered_map<std::string, std::shared_ptr<TargetMap>, KeyHash, std::equal_to<>>;
  static Dict& _dict();
};

class FightEvent {
 public:
  static constexpr const char* ON_APPLICATION_PAUSE = "ON_APPLICATION_PAUSE";
  static constexpr const char* ON_LOG_RECEIVED = "ON_LOG_RECEIVED";
  static constexpr const char* ON_FIGHT_SCENE_LOAD_COMPLETE = "ON_FIGHT_SCENE_LOAD_COMPLETE";
  static constexpr const char* ON_FIGHT_SCENE_UNLOAD_COMPLETE = "ON_FIGHT_SCENE_UNLOAD_COMPLETE";
  static constexpr const char* ClickCellDown = "ClickCellDown";
  static constexpr const char* ClickCellUp = "ClickCellUp";
  static constexpr const char* LongTapCell = "LongTapCell";
  static constexpr const char* ON_MAP_LOADING_PROGRESS_CHANGED = "ON_MAP_LOADING_PROGRESS_CHANGED";
};

class TSEvent {
 public:
  static constexpr const char* TS2CS = "TS2CS";
  static constexpr const char* CS2TS = "CS2TS";
  static constexpr const char* INIT_KBE = "INIT_KBE";
  static constexpr const char* TICK = "TICK";
  static constexpr const char* FADE_IN = "FADE_IN";
  static constexpr const char* FADE_OUT = "FADE_OUT";
  static constexpr const char* SocketOnOpen = "SocketOnOpen";
  static constexpr const char* SocketOnClose = "SocketOnClose";
};
