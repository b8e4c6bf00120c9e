#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/layout_group.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

class RenderPartsTest : public test_support::WorldFixture {};

TEST_F(RenderPartsTest, TemplatesGivePaddingAndDefaults) {
  SceneDocument doc{nlohmann::json::parse(R"({"objects": [{"name": "Bubble", "components": [
      {"type": "RectTransform"}, {"type": "Image"}, {"type": "SpriteRenderer"},
      {"type": "HorizontalLayoutGroup", "fields": {"padding": [10, 12, 4, 6]}}],
      "children": [{"name": "v", "components": [{"type": "VerticalLayoutGroup", "fields": {"padding": [1, 2]}}]}]}]})")};
  GameObject* go = InstantiateTemplate(doc);
  ASSERT_NE(go, nullptr);
  auto* h = go->GetComponent<HorizontalLayoutGroup>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->padding(), (RectOffset{10, 12, 4, 6}));
  EXPECT_EQ(h->padding().horizontal(), 22);
  EXPECT_EQ(h->padding().vertical(), 10);
  EXPECT_EQ(go->FindChild("v")->GetComponent<VerticalLayoutGroup>()->padding(), RectOffset{})
      << "a bad padding is none";
  GameObject* copy = Instantiate(go);
  EXPECT_EQ(copy->GetComponent<LayoutGroup>()->padding(), (RectOffset{10, 12, 4, 6}));

  auto* image = go->GetComponent<Image>();
  EXPECT_EQ(image->color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(image->rectTransform(), go->GetComponent<RectTransform>());
  auto tex = Sprite::CreateTexture(100, 50, {1, 1, 1, 1});
  auto sprite = Sprite::Create(tex, {10, 0, 30, 20}, {0, 1});
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100);
  image->SetSprite(sprite);
  image->SetNativeSize();
  EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{30, 20}));

  auto* r = go->GetComponent<SpriteRenderer>();
  EXPECT_EQ(r->maskInteraction(), SpriteMaskInteraction::None);
  LogCapture log;
  for (int m : {2, 1, 0}) {
    r->SetMaskInteraction(m);
    EXPECT_EQ(static_cast<int>(r->maskInteraction()), m);
  }
  r->SetMaskInteraction(2);
  r->SetMaskInteraction(7);
  EXPECT_EQ(r->maskInteraction(), SpriteMaskInteraction::None) << "out of range: none, with a warning";
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);
  r->SetSortingLayerID(3);
  r->SetSortingOrder(-4);
  EXPECT_EQ(r->sortingLayerID(), 3);
  EXPECT_EQ(r->sortingOrder(), -4);
}

}  // namespace
