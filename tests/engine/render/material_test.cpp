/*
 * Checks materials, animation curves and mesh renderers through their public calls. Materials are
 * built from JSON text, by way of the asset registry or straight from the parser, then copied and
 * edited to show that the source keeps its values. Curves are sampled at points whose results can
 * be worked out by hand. The renderer test combines the two halves of material use: one shared
 * material, and a copy for each renderer that asks for its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/asset.h"
#include "engine/render/curve.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace engine;
using MaterialTest = test_support::WorldFixture;

std::shared_ptr<Asset> Load(const std::string& type, const std::string& text) {
  // The result is a base Asset pointer, so a caller must downcast it and check for null before
  // use.
  std::string loc = "m";
  return AssetRegistry::Load({loc, type, std::make_shared<const std::string>(text)});
}

TEST_F(MaterialTest, MaterialAssetsCopiesAndShaderSwap) {
  auto m = std::dynamic_pointer_cast<Material>(Load(
      "Material", R"({"shader": "Skeleton/World", "properties": {"CanvasGroup Compatible": 1, "_Cut": 0.5},
                      "keywords": ["_CANVAS_GROUP_COMPATIBLE"]})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader(), Shader::Find("Skeleton/World"));
  EXPECT_EQ(m->GetInt("CanvasGroup Compatible"), 1);
  EXPECT_TRUE(m->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));

  auto copy = std::make_shared<Material>(m->shader());
  copy->CopyPropertiesFromMaterial(*m);
  // These edits follow the copy, so the checks on m below would expose any storage the two still
  // shared.
  copy->SetInt("CanvasGroup Compatible", 0);
  copy->SetShader(Shader::Find("Skeleton/UI"));
  copy->DisableKeyword("_CANVAS_GROUP_COMPATIBLE");
  EXPECT_EQ(copy->GetFloat("_Cut"), 0.5f);
  EXPECT_EQ(copy->GetInt("CanvasGroup Compatible"), 0);
  EXPECT_EQ(m->GetInt("CanvasGroup Compatible"), 1);  // the loaded one is untouched
  EXPECT_TRUE(m->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));
  EXPECT_EQ(m->shader()->name(), "Skeleton/World");

  // An unpublished shader name still gives a shader of that name.
  auto other = Material::Parse(R"({"shader": "Custom/Glow"})");
  EXPECT_EQ(other->shader()->name(), "Custom/Glow");
  // Parsing must not publish the name as a side effect.
  EXPECT_EQ(Shader::Find("Custom/Glow"), nullptr);
  // The last case is valid JSON, but 1e39 exceeds the largest float, about 3.4e38.
  for (const char* bad :
       {"[]", "{}", R"({"shader": 1})", R"({"shader": "a", "properties": {"x": "1"}})",
        R"({"shader": "a", "keywords": [1]})", R"({"shader": "a", "properties": {"x": 1e39}})"})
    EXPECT_THROW(Material::Parse(bad), std::runtime_error) << bad;
}

TEST_F(MaterialTest, CurvesAreHermiteBetweenKeysAndFlatOutside) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(1), 0);
  // Given out of order; tangents 0 give smoothstep, slope 1 on a line is the line.
  AnimationCurve c({{1, 10, 0, 0}, {0, 0, 0, 0}, {2, 12, 2, 2}});
  // At 0.25 the smoothstep weight is 0.1875 - 0.03125 = 0.15625, giving 1.5625 of the rise of 10.
  struct Case {
    float t, v;
  } cases[] = {{-5, 0}, {0, 0}, {0.5f, 5}, {0.25f, 10 * (3 * 0.0625f - 2 * 0.015625f)}, {1, 10}, {9, 12}};
  for (auto k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5) << k.t;
  EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
  // The keys are 2 apart, so tangents must be scaled by that width: unscaled, 0.5 would give
  // 0.40625.
  AnimationCurve line({{0, 0, 1, 1}, {2, 2, 1, 1}});
  EXPECT_NEAR(line.Evaluate(0.5f), 0.5f, 1e-6);
  AnimationCurve step({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 3, 0, 0}});
  EXPECT_EQ(step.Evaluate(0.5f), 1);
}

TEST_F(MaterialTest, MeshRenderersEachColourTheirOwnCopy) {
  nlohmann::json fields = {
      {"material", {{"shader", "Sprites/Default"}}}, {"color", {1, 0.5, 0.25, 1}}, {"sortingOrder", 4}};
  auto* a = GameObject::Create("A")->AddComponentByName("MeshRenderer", fields);
  auto* b = GameObject::Create("B")->AddComponentByName("MeshRenderer", fields);
  auto* ra = dynamic_cast<MeshRenderer*>(a);
  auto* rb = dynamic_cast<MeshRenderer*>(b);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->sortingOrder, 4);
  // With one material shared by both, a difference in colour can only come from material() giving
  // each its own.
  rb->SetSharedMaterial(ra->sharedMaterial());
  Color c = ra->material()->color();
  EXPECT_EQ(c.g, 0.5f);
  c.a = 0.2f;
  ra->material()->SetColor(c);
  EXPECT_EQ(ra->material()->color().a, 0.2f);
  EXPECT_EQ(rb->material()->color().a, 1);
  EXPECT_EQ(ra->sharedMaterial()->color().a, 1);
  EXPECT_NE(ra->material(), rb->material());
  // Without a material: a fresh one, white.
  auto* bare = GameObject::Create("C")->AddComponent<MeshRenderer>();
  EXPECT_EQ(bare->material()->color().r, 1);
}

}  // namespace
