// A 2D renderer of one sprite with a tint colour. Nothing is drawn.
#pragma once

#include <memory>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Behaviour {
 public:
  std::string TypeName() const override { return "SpriteRenderer"; }
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_{1, 1, 1, 1};
};

}  // namespace engine
