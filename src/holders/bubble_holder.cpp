/*
 * Fills a speech bubble and fits it to its text. ParsePropertys finds the text and the arrow that
 * Show then fills and moves. Show leaves the root at scale 0, so SetScale has to follow before
 * anything is seen.
 */
#include "src/holders/bubble_holder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/layout_group.h"

namespace GOHolder {

void BubbleHolder::ParsePropertys() {
  textContent = FindComponent<engine::Text>("public_Text_content");
  rectTransformArrow = FindComponent<engine::RectTransform>("ArrowContainer/public_RectTransform_Arrow");
}

void BubbleHolder::Show(engine::GameObject* parant, engine::Vector2 position, const std::string& content) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  root->SetParent(parant, true);
  root->SetLocalScale({0, 0, 1});
  root->SetLocalPosition({position.x, position.y, root->localPosition().z});
  engine::Text* text = textContent.Get();
  if (text) text->SetText(content);

  float insets = 0;
  if (auto* layout = root->GetComponent<engine::VerticalLayoutGroup>())
    insets = layout->padding().horizontal();
  // Measured after SetText, so this is the width of the new content. Text of 300 with padding of
  // 24 gives 324; text of 400 gives 424 and is cut to 390 below.
  float width = (text ? text->preferredWidth() : 0) + insets;
  // A broken measure never reaches the rectangle.
  if (!std::isfinite(width)) width = BubbleMaxWidth;
  width = std::min(width, BubbleMaxWidth);
  if (auto* rect = root->GetComponent<engine::RectTransform>())
    rect->SetSizeDelta({width, rect->sizeDelta().y});
  if (engine::RectTransform* arrow = rectTransformArrow.Get()) {
    engine::Vector2 p = arrow->anchoredPosition();
    // A width of 324 and an arrow 20 wide give x = 162 - 10 = 152.
    arrow->SetAnchoredPosition({width * 0.5f - arrow->rect().width * 0.5f, p.y});
  }
}

void BubbleHolder::SetScale(float value) { SetLocalScale({value, value, 1}); }

}  // namespace GOHolder
