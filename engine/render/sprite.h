// Sprites: a rectangle of a texture with a pivot. Nothing is drawn; the
// values are what a renderer or an image would use.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"

namespace engine {

class Sprite : public RefObject {
 public:
  /// A sprite of `rect` of the texture; `pivot` is relative to the rect
  /// (0.5, 0.5 is its centre). Null without a texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit = 100);

  /// A new texture made in code, every pixel `fill` (RGBA bytes).
  static std::shared_ptr<Texture2D> CreateTexture(int width, int height, Color fill);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixels_per_unit_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  std::string ToString() const override { return "Sprite"; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixels_per_unit_ = 100;
  std::string name_;
};

}  // namespace engine
