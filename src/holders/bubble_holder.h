// A speech bubble: its width follows its text up to BubbleMaxWidth, and a
// pointer arrow stays centred under it. Shown at scale 0; the script sets
// the scale (often through a tween) to make it appear.
#pragma once

#include <string>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "src/holders/abstract_game_object_holder.h"

namespace GOHolder {

class BubbleHolder : public AbstractGameObjectHolder {
 public:
  /// The widest the bubble gets, in UI units.
  static constexpr float BubbleMaxWidth = 390;
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::Bubble;
  const char* TemplatePath() const override { return GameObjectPath; }

  /// Child "public_Text_content".
  engine::Handle<engine::Text> textContent;
  /// Child "ArrowContainer/public_RectTransform_Arrow".
  engine::Handle<engine::RectTransform> rectTransformArrow;

  void ParsePropertys() override;
  /// Re-parents under `parant` (world position kept), hides at scale 0,
  /// places at `position`, sets the text, then sizes the bubble and centres
  /// the arrow.
  void Show(engine::GameObject* parant, engine::Vector2 position, const std::string& content);
  /// The root's local scale (value, value, 1).
  void SetScale(float value);
};

}  // namespace GOHolder
