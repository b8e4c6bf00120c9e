// A 2D renderer of one sprite with a tint colour, a place in the sorting
// (layer id and order) and how it meets sprite masks. Nothing is drawn.
#pragma once

#include <memory>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"

namespace engine {

class SpriteRenderer : public Behaviour {
 public:
  std::string TypeName() const override { return "SpriteRenderer"; }
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  int sortingLayerID() const { return sorting_layer_id_; }
  void SetSortingLayerID(int id) { sorting_layer_id_ = id; }
  int sortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }
  SpriteMaskInteraction maskInteraction() const { return mask_interaction_; }
  void SetMaskInteraction(SpriteMaskInteraction m) { mask_interaction_ = m; }
  /// By number; one outside 0..2 logs a warning and sets None.
  void SetMaskInteraction(int m);

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_{1, 1, 1, 1};
  int sorting_layer_id_ = 0;
  int sorting_order_ = 0;
  SpriteMaskInteraction mask_interaction_ = SpriteMaskInteraction::None;
};

}  // namespace engine
