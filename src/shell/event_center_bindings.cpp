// Script bindings of EventCenter, FightEvent and TSEvent.
#include "engine/js/bindings.h"
#include "src/shell/event_center.h"

ENGINE_JS_CLASS(EventCenter, "EventCenter") {
  c.Constructor<>();
  c.StaticMethod("Bind", &EventCenter::Bind);
  c.StaticMethod("Unbind", &EventCenter::Unbind);
  c.StaticMethod("ClearAll", &EventCenter::ClearAll);
  c.StaticMethod("Dispatch", [](const std::string& eventKey, const engine::ObjectArray& args) {
    EventCenter::Dispatch(eventKey, args);
  });
}

ENGINE_JS_CLASS(FightEvent, "FightEvent") {
  c.Constructor<>();
  c.Constant("ON_APPLICATION_PAUSE", std::string(FightEvent::ON_APPLICATION_PAUSE));
  c.Constant("ON_LOG_RECEIVED", std::string(FightEvent::ON_LOG_RECEIVED));
  c.Constant("ON_FIGHT_SCENE_LOAD_COMPLETE", std::string(FightEvent::ON_FIGHT_SCENE_LOAD_COMPLETE));
  c.Constant("ON_FIGHT_SCENE_UNLOAD_COMPLETE", std::string(FightEvent::ON_FIGHT_SCENE_UNLOAD_COMPLETE));
  c.Constant("ClickCellDown", std::string(FightEvent::ClickCellDown));
  c.Constant("ClickCellUp", std::string(FightEvent::ClickCellUp));
  c.Constant("LongTapCell", std::string(FightEvent::LongTapCell));
  c.Constant("ON_MAP_LOADING_PROGRESS_CHANGED", std::string(FightEvent::ON_MAP_LOADING_PROGRESS_CHANGED));
}

ENGINE_JS_CLASS(TSEvent, "TSEvent") {
  c.Constructor<>();
  c.Constant("TS2CS", std::string(TSEvent::TS2CS));
  c.Constant("CS2TS", std::string(TSEvent::CS2TS));
  c.Constant("INIT_KBE", std::string(TSEvent::INIT_KBE));
  c.Constant("TICK", std::string(TSEvent::TICK));
  c.Constant("FADE_IN", std::string(TSEvent::FADE_IN));
  c.Constant("FADE_OUT", std::string(TSEvent::FADE_OUT));
  c.Constant("SocketOnOpen", std::string(TSEvent::SocketOnOpen));
  c.Constant("SocketOnClose", std::string(TSEvent::SocketOnClose));
}
