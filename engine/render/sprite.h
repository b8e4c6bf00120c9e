// Sprites: a rectangle of a texture with a pivot. Nothing is drawn; the
// values are what a renderer or an image would use.
#pragma once

#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"

namespace engine {

class Sprite : public RefObject {
 public:
  /// A sprite of `rect` of the texture; `pivot` is relative to the rect
  /// (0.5, 0.5 is its centre). Null without a texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  std::string ToString() const override { return "Sprite"; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
};

}  // namespace engine
