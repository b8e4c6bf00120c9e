// Script bindings of the item icon holder.
#include "engine/js/bindings.h"
#include "src/holders/asset_icon_holder.h"

using GOHolder::AssetIconHolder;

// Puts the holder's members on top of the bindings of its abstract base. Script gets an instance
// from Create and fills it with SetData; config, overlayIcons and the template path stay native.
ENGINE_JS_CLASS(AssetIconHolder, "AssetIconHolder") {
  using H = AssetIconHolder;
  c.Base<GOHolder::AbstractGameObjectHolder>();
  c.StaticMethod("Create", &H::Create);
  c.Method("Recycle", [](H& h, bool removeFromParent) { h.Recycle(removeFromParent); });
  c.Method("ParsePropertys", [](H& h) { h.ParsePropertys(); });
  c.Method("SetData", &H::SetData);
  c.Property(
      "imageIcon", [](H& h) { return h.imageIcon.Get(); },
      [](H& h, engine::Image* image) { h.imageIcon = engine::Handle<engine::Image>(image); });
  c.Property(
      "rectTransformOverlayIcons", [](H& h) { return h.rectTransformOverlayIcons.Get(); },
      [](H& h, engine::RectTransform* rect) {
        // Script reads and assigns plain components; the setters wrap them in handles again.
        h.rectTransformOverlayIcons = engine::Handle<engine::RectTransform>(rect);
      });
}
