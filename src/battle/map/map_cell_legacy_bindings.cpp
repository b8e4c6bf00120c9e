// Script bindings of the earlier map's cell components. They live on
// objects, so the script cannot construct them; component fields cross as
// the components (held by handle, null once destroyed).
#include "engine/js/bindings.h"
#include "src/battle/map/map_cell_legacy.h"

namespace {

// Binds a handle field as a plain component pointer: reading resolves the handle, writing wraps
// the pointer in a new one. The lambdas copy the member pointer, since they outlive this call.
template <class T, class C>
void HandleProperty(engine::js::Class<C>& c, const char* name, engine::Handle<T> C::*field) {
  c.Property(
      name, [field](C& self) { return (self.*field).Get(); },
      [field](C& self, T* value) { self.*field = engine::Handle<T>(value); });
}

}  // namespace

ENGINE_JS_CLASS(BaseCom, "BaseCom") {
  c.Property("beOccupiedIndex", &BaseCom::beOccupiedIndex);
  HandleProperty(c, "img", &BaseCom::img);
  // Held by shared_ptr and not by handle, so it goes through the plain Property.
  c.Property("config", &BaseCom::config);
  c.Method("SetNull", &BaseCom::SetNull);
  c.Method("ChangeImg", &BaseCom::ChangeImg);
  c.Method("SetImg", &BaseCom::SetImg);
}

// Base makes the members bound for BaseCom available here, so these classes list none of their
// own.
ENGINE_JS_CLASS(FloorCellCom, "FloorCellCom") { c.Base<BaseCom>(); }
ENGINE_JS_CLASS(OrnamentaCom, "OrnamentaCom") { c.Base<BaseCom>(); }
ENGINE_JS_CLASS(TrapCom, "TrapCom") { c.Base<BaseCom>(); }

ENGINE_JS_CLASS(LifeCom, "LifeCom") {
  c.Base<BaseCom>();
  c.Property("beOccupieds", &LifeCom::beOccupieds);
}

ENGINE_JS_CLASS(BaseCellCom, "BaseCellCom") {
  c.Property("x", &BaseCellCom::x);
  c.Property("y", &BaseCellCom::y);
  c.Property("index", &BaseCellCom::index);
  HandleProperty(c, "text", &BaseCellCom::text);
  HandleProperty(c, "image", &BaseCellCom::image);
}

// CellCom does not derive from BaseCom, so it names no base and its SetImg is a separate method,
// whose number argument the C++ side ignores.
ENGINE_JS_CLASS(CellCom, "CellCom") {
  HandleProperty(c, "baseCell", &CellCom::baseCell);
  HandleProperty(c, "floor", &CellCom::floor);
  HandleProperty(c, "orn", &CellCom::orn);
  HandleProperty(c, "life", &CellCom::life);
  HandleProperty(c, "trigger", &CellCom::trigger);
  HandleProperty(c, "GMText", &CellCom::GMText);
  c.Method("SetConfig", &CellCom::SetConfig);
  c.Method("GetBeOccupied", &CellCom::GetBeOccupied);
  c.Method("SetImg", &CellCom::SetImg);
  c.Method("showXY", &CellCom::showXY);
}

ENGINE_JS_CLASS(TriggerCom, "TriggerCom") {
  c.Property("owner", &TriggerCom::owner);
  // The string is what scripts depend on; the C++ field can be renamed without touching them.
  c.Property("id", &TriggerCom::triggerId);
}
