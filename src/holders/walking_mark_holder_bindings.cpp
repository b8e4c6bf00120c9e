// Script bindings of the walking mark. GameObjectPath stays unbound.
#include "engine/js/bindings.h"
#include "src/holders/walking_mark_holder.h"

using GOHolder::WalkingMarkHolder;

ENGINE_JS_CLASS(WalkingMarkHolder, "WalkingMarkHolder") {
  using H = WalkingMarkHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.Property("ArrowY", &H::ArrowY);
  c.StaticMethod("Create", [] { return GOHolder::CreateHolder<H>(); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  // The holder also exposes the base's SetPosition, so the lambda's Vector2 parameter picks the
  // overload that keeps z.
  c.Method("SetPosition", [](H& h, engine::Vector2 position) { h.SetPosition(position); });
  c.Method("SetScale", [](H& h, float x, float y) { h.SetScale(x, y); });
  // A call from the script adds its deltaTime to the same sum the registry's updates feed, so it
  // moves the arrow further along its swing.
  c.Method("Update", [](H& h, float deltaTime) { h.Update(deltaTime); });
  c.Method("Start", [](H& h) { h.Start(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
