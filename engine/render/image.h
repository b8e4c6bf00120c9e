// A UI image: shows its override sprite when one is set, else its sprite,
// tinted by its colour. Its pivot and size are those of its rect transform.
#pragma once

#include <memory>

#include "engine/core/scene.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite.h"

namespace engine {

class Image : public Behaviour {
 public:
  std::string TypeName() const override { return "Image"; }

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  const std::shared_ptr<Sprite>& overrideSprite() const {
    return override_sprite_ ? override_sprite_ : sprite_;
  }
  void SetOverrideSprite(std::shared_ptr<Sprite> s) { override_sprite_ = std::move(s); }
  /// The sprite shown.
  const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite(); }

  /// Sizes the object's rect transform to the shown sprite's rectangle;
  /// nothing without a sprite or a rect transform.
  void SetNativeSize();

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  /// The object's rect transform, or null.
  RectTransform* rectTransform() const;

 private:
  std::shared_ptr<Sprite> sprite_, override_sprite_;
  Color color_{1, 1, 1, 1};
};

}  // namespace engine
