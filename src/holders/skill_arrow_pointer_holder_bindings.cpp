// Script bindings of the skill arrow: the script sets the public fields and
// calls Update each frame it aims. GameObjectPath stays unbound.
#include "engine/js/bindings.h"
#include "src/holders/skill_arrow_pointer_holder.h"

using GOHolder::SkillArrowPointerHolder;

ENGINE_JS_CLASS(SkillArrowPointerHolder, "SkillArrowPointerHolder") {
  using H = SkillArrowPointerHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.Property("Height", &H::Height);
  c.Property("SegmentLength", &H::SegmentLength);
  c.Property("FadeDistance", &H::FadeDistance);
  c.Property("Speed", &H::Speed);
  c.Property("Start", &H::Start);
  c.Property("End", &H::End);
  c.Property("Upwards", &H::Upwards);
  c.StaticMethod("Create", [] { return GOHolder::CreateHolder<H>(); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("Update", [](H& h) { h.Update(); });
  c.Method("Disable", [](H& h) { h.Disable(); });
  c.Method("OnRecycled", [](H& h) { h.OnRecycled(); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
