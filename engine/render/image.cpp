/*
 * Finds the image's rect transform and sizes it to the sprite on show, taking the rectangle's
 * width and height unscaled.
 */
#include "engine/render/image.h"

namespace engine {

RectTransform* Image::rectTransform() const {
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

void Image::SetNativeSize() {
  const auto& s = activeSprite();
  auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!s || !rt) return;
  rt->SetSizeDelta({s->rect().width, s->rect().height});
}

}  // namespace engine
