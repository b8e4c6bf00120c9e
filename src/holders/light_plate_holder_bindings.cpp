// Script bindings of the shop-name plate. GameObjectPath stays unbound.
#include "engine/js/bindings.h"
#include "src/holders/light_plate_holder.h"

using GOHolder::LightPlateHolder;

// Exposes the plate to scripts on top of the base holder's bindings. Member functions are bound
// directly where the name is unambiguous, and through lambdas where an overload has to be picked.
ENGINE_JS_CLASS(LightPlateHolder, "LightPlateHolder") {
  using H = LightPlateHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.Property("IsLeft", &H::IsLeft);
  c.StaticMethod("Create", [] { return GOHolder::CreateHolder<H>(); });
  // Picks the overload without arguments, which leaves the plate under its parent.
  c.Method("Recycle", [](H& h) { h.Recycle(); });
  c.Method("setShopName", &H::setShopName);
  c.Method("setFontSize", &H::setFontSize);
  c.Method("setBg", &H::setBg);
  c.Method("SetParent", [](H& h, engine::GameObject* parent) { h.SetParent(parent); });
  c.Method("SetVisible", &H::SetVisible);
  c.Method("SetDirection", &H::SetDirection);
  c.Method("SetScale", &H::SetScale);
  c.Method("GetPos", &H::GetPos);
  c.Method("SetPos", &H::SetPos);
  c.Method("SetPosByV2", &H::SetPosByV2);
  c.Method("Get3DPos", &H::Get3DPos);
  // Both overloads share one script name; each lambda spells out its own argument list.
  c.Method("SetEulerAngle", [](H& h, float x, float y, float z) { h.SetEulerAngle(x, y, z); });
  c.Method("SetEulerAngle", [](H& h, engine::Vector3 euler) { h.SetEulerAngle(euler); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
