// Script bindings of the fight scene manager and the key input.
#include "engine/js/bindings.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/gobject.h"
#include "src/battle/fight/fight_input_mgr.h"
#include "src/battle/fight/fight_mgr.h"

namespace js = engine::js;
using engine::Vector2;
using engine::Vector3;

// Native code such as MapCell reaches the manager through FightMgr::Inst(), so script that means
// to act on the same state should go through Inst.
ENGINE_JS_CLASS(FightMgr, "FightMgr") {
  c.Constructor<>();
  c.StaticProperty("Inst", []() { return FightMgr::Inst(); });

  // The stored handle is resolved on each read, so script gets the object as it is now, or null.
  // It should not keep the result across a scene reload. Only a getter is given here and for the
  // handles below.
  c.Property("MainCanvas", [](FightMgr& m) { return m.MainCanvas.Get(); });
  c.Property("MainCanvasScaler", [](FightMgr& m) { return m.MainCanvasScaler.Get(); });
  c.Property("MainCamera", [](FightMgr& m) { return m.MainCamera.Get(); });
  c.Property("MainCameraRect", [](FightMgr& m) { return m.MainCameraRect.Get(); });
  c.Property("Background", [](FightMgr& m) { return m.Background.Get(); });
  c.Property("MapStaticScaler", [](FightMgr& m) { return m.MapStaticScaler.Get(); });
  c.Property("MapMarkScaler", [](FightMgr& m) { return m.MapMarkScaler.Get(); });
  c.Property("EffectScaler", [](FightMgr& m) { return m.EffectScaler.Get(); });
  c.Property("DynamicSortScaler", [](FightMgr& m) { return m.DynamicSortScaler.Get(); });
  c.Property("DropMotionScaler", [](FightMgr& m) { return m.DropMotionScaler.Get(); });
  c.Property("ElfScaler", [](FightMgr& m) { return m.ElfScaler.Get(); });
  c.Property("FightBackground", [](FightMgr& m) { return m.FightBackground.Get(); });
  c.ReadOnly("FightSceneIsUnloading", &FightMgr::FightSceneIsUnloading);
  c.ReadOnly("FightSceneIsExist", &FightMgr::FightSceneIsExist);
  // This switch also changes how cells are drawn. While it is on, MapCell passes every image it
  // fills to AddToDynamicSortLayer; while it is off, it passes only ornaments.
  c.Property("FightSceneMapDynamicEnabled", &FightMgr::FightSceneMapDynamicEnabled);
  c.Property("sortFrameInterval", &FightMgr::sortFrameInterval);
  c.Property("dynamicSortEnabled", &FightMgr::dynamicSortEnabled);
  c.Property("fairyGUIFollowEnabled", &FightMgr::fairyGUIFollowEnabled);
  c.ReadOnly("CameraPosition", &FightMgr::CameraPosition);
  c.ReadOnly("CameraPositionScaled", &FightMgr::CameraPositionScaled);
  c.ReadOnly("CameraMoving", &FightMgr::CameraMoving);
  c.ReadOnly("Scale", &FightMgr::Scale);

  // Init and Dispose return before their work is done and give script nothing to await. The
  // awaitable InitAsync and DisposeAsync are not bound.
  c.Method("Init", &FightMgr::Init);
  c.Method("Dispose", &FightMgr::Dispose);
  // A member pointer carries no default arguments, so js::Defaults repeats those of the header and
  // must change with them. A call with just a transform and type 2 runs with cellIndex -1 and
  // sortY 0.
  c.Method("AddToDynamicSortLayer", &FightMgr::AddToDynamicSortLayer, js::Defaults(-1, 0.f));
  c.Method("SortDisplayObjects", &FightMgr::SortDisplayObjects);
  c.Method("TryAddFairyGUIObjectFollowTransform", &FightMgr::TryAddFairyGUIObjectFollowTransform,
           js::Defaults(false));
  c.Method("TryAddFairyGUIObjectFollowWorldPos", &FightMgr::TryAddFairyGUIObjectFollowWorldPos,
           js::Defaults(false));
  c.Method("UpdateFairyGUIFollows", &FightMgr::UpdateFairyGUIFollows);
  // Lambdas choose the C++ overload, since the bare member name would be ambiguous. The native
  // method takes the path by value, so the returned task does not depend on this reference.
  c.Method("SetFightBackground",
           [](FightMgr& m, const std::string& path) { return m.SetFightBackground(path); });
  c.Method("SetFightBackground", [](FightMgr& m, const std::string& path, float x, float y) {
    return m.SetFightBackground(path, x, y);
  });
  c.Method("SetFightBackground", [](FightMgr& m, const std::string& path, Vector2 offset) {
    return m.SetFightBackground(path, offset);
  });
  c.Method("SetFightBackgroundOffset",
           [](FightMgr& m, float x, float y) { m.SetFightBackgroundOffset(x, y); });
  c.Method("SetFightBackgroundOffset",
           [](FightMgr& m, Vector2 offset) { m.SetFightBackgroundOffset(offset); });
  c.Method("SetCameraPos", &FightMgr::SetCameraPos, js::Defaults(false));
  c.Method("UpdateCameraPos", &FightMgr::UpdateCameraPos, js::Defaults(false));
  c.Method("SetScale", &FightMgr::SetScale, js::Defaults(false));
  c.Method("WorldToScreenPoint", &FightMgr::WorldToScreenPoint);
  // Both overloads take a single pointer, so the argument count cannot tell them apart, only its
  // type.
  c.Method("ClearTransformChildren", [](FightMgr& m, engine::Transform* t) { m.ClearTransformChildren(t); });
  c.Method("ClearTransformChildren",
           [](FightMgr& m, engine::GameObject* go) { m.ClearTransformChildren(go); });
  c.Method("Update", &FightMgr::Update);
  c.Method("LateUpdate", &FightMgr::LateUpdate);
}

ENGINE_JS_CLASS(InputMgr, "InputMgr") {
  c.Constructor<>();
  c.StaticProperty("Inst", []() { return InputMgr::Inst(); });
  c.Method("Init", &InputMgr::Init);
  c.Method("Update", &InputMgr::Update);
}
