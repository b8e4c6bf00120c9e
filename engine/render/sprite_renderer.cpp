/*
 * Checks a mask mode given as a number before casting it, so this overload stores only named enum
 * values.
 */
#include "engine/render/sprite_renderer.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

void SpriteRenderer::SetMaskInteraction(int m) {
  if (m < 0 || m > 2) {
    LogWarning("SpriteRenderer: no mask interaction " + std::to_string(m) + "; None is used");
    m = 0;
  }
  mask_interaction_ = static_cast<SpriteMaskInteraction>(m);
}

}  // namespace engine
