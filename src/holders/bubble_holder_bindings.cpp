// Script bindings of the speech bubble. GameObjectPath stays unbound.
#include "engine/js/bindings.h"
#include "src/holders/bubble_holder.h"

using GOHolder::BubbleHolder;

// Script gets a bubble from Create, calls Show and then raises the scale with SetScale, since Show
// leaves it at 0. The text and the arrow can be read and replaced from script.
ENGINE_JS_CLASS(BubbleHolder, "BubbleHolder") {
  using H = BubbleHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  // Gives script the same cap that Show puts on the width.
  c.Constant("BubbleMaxWidth", H::BubbleMaxWidth);
  c.Property(
      "textContent", [](H& h) { return h.textContent.Get(); },
      [](H& h, engine::Text* text) { h.textContent = engine::Handle<engine::Text>(text); });
  c.Property(
      "rectTransformArrow", [](H& h) { return h.rectTransformArrow.Get(); },
      [](H& h, engine::RectTransform* rect) {
        h.rectTransformArrow = engine::Handle<engine::RectTransform>(rect);
      });
  c.StaticMethod("Create", [] { return GOHolder::CreateHolder<H>(); });
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("Show", &H::Show);
  c.Method("SetScale", &H::SetScale);
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
}
