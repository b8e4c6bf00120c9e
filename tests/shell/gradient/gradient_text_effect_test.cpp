// The gradient text effect on a real UI text: the bands of each character,
// their colours and rounding, when it asks for rebuilds, and that a warm
// rebuild allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "engine/core/application.h"
#include "src/shell/gradient_text_effect.h"
#include "tests/support/world_fixture.h"

extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;

using namespace engine;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

class GradientTest : public test_support::WorldFixture {
 protected:
  void Make(const std::string& s, std::vector<Color> stops) {
    GameObject* go = GameObject::Create("Label");
    text = go->AddComponent<Text>();
    text->SetText(s);
    text->SetFontSize(20);
    text->SetColor({1, 1, 1, 1});
    effect = go->AddComponent<GradientTextEffect>();
    effect->SetStops(stops);
  }
  Text* text = nullptr;
  GradientTextEffect* effect = nullptr;
};

TEST_F(GradientTest, BandsPerCharacterFromTheFirstStopAtTheTop) {
  struct Case {
    std::vector<Color> stops;
    // Per band: top y, bottom y, top colour, bottom colour (character 0..-20).
    std::vector<std::tuple<float, float, Color32, Color32>> bands;
  } cases[] = {
      {{kRed, kBlue}, {{0, -20, {255, 0, 0, 255}, {0, 0, 255, 255}}}},
      {{kRed, kGreen, kBlue},
       {{0, -10, {255, 0, 0, 255}, {0, 255, 0, 255}}, {-10, -20, {0, 255, 0, 255}, {0, 0, 255, 255}}}},
  };
  for (const Case& c : cases) {
    Make("ab", c.stops);
    const auto& v = text->vertices();
    ASSERT_EQ(v.size(), 2 * 4 * c.bands.size());
    for (size_t ch = 0; ch < 2; ++ch) {
      float x0 = 10.0f * static_cast<float>(ch), x1 = x0 + 10;
      for (size_t b = 0; b < c.bands.size(); ++b) {
        auto [top, bottom, upper, lower] = c.bands[b];
        const UIVertex* q = &v[(ch * c.bands.size() + b) * 4];
        EXPECT_EQ(q[0].position, (Vector3{x0, bottom, 0}));
        EXPECT_EQ(q[1].position, (Vector3{x0, top, 0}));
        EXPECT_EQ(q[2].position, (Vector3{x1, top, 0}));
        EXPECT_EQ(q[3].position, (Vector3{x1, bottom, 0}));
        EXPECT_EQ(q[0].color, lower);
        EXPECT_EQ(q[1].color, upper);
        EXPECT_EQ(q[2].color, upper);
        EXPECT_EQ(q[3].color, lower);
        // Texture coordinates follow the band (the character's 0..1 in y).
        EXPECT_FLOAT_EQ(q[1].uv0.y, 1.0f + top / 20.0f);
        EXPECT_FLOAT_EQ(q[0].uv0.y, 1.0f + bottom / 20.0f);
        EXPECT_FLOAT_EQ(q[2].uv0.x, 1.0f);
      }
    }
    GameObject::Destroy(text->gameObject());
  }
}

TEST_F(GradientTest, ColourBytesRoundHalfToEvenAndTakeTheTextAlpha) {
  struct Case {
    Color stop;
    float textAlpha;
    Color32 want;
  } cases[] = {
      {{0.5f, 0.502f, 0, 1}, 1, {128, 128, 0, 255}},  // 127.5 -> 128; 128.01 -> 128
      {{1.5f / 255, 2.5f / 255, 3.5f / 255, 1}, 1, {2, 2, 4, 255}},
      {{std::nanf(""), -1, 2, std::nanf("")}, 1, {0, 0, 255, 0}},  // NaN as 0, clamped
      {{1, 1, 1, 1}, 128 / 255.0f, {255, 255, 255, 128}},          // the text's alpha 128 is kept
      {{1, 1, 1, 0.5f}, 1, {255, 255, 255, 128}},
  };
  for (const Case& c : cases) {
    Make("a", {c.stop, c.stop});
    text->SetColor({1, 1, 1, c.textAlpha});
    for (const UIVertex& v : text->vertices()) EXPECT_EQ(v.color, c.want);
    GameObject::Destroy(text->gameObject());
  }
}

TEST_F(GradientTest, OneColourClearsWithoutARebuild) {
  Make("ab", {kRed, kBlue});
  EXPECT_EQ(text->vertices().size(), 8u);
  effect->SetStops(std::vector<Color>{kRed});
  EXPECT_EQ(effect->stops(), nullptr);
  EXPECT_FALSE(text->verticesDirty());
  EXPECT_EQ(text->vertices()[3].color, (Color32{0, 0, 255, 255}));  // the last gradient stays
  text->SetText("abc");                                             // the next rebuild is plain
  EXPECT_EQ(text->vertices().size(), 12u);
  EXPECT_EQ(text->vertices()[3].color, (Color32{255, 255, 255, 255}));
  effect->SetStops(nullptr);
  EXPECT_FALSE(text->verticesDirty());

  // Stops again: a rebuild is asked; disabling the effect draws plain text.
  effect->SetStops(std::vector<Color>{kGreen, kRed});
  EXPECT_TRUE(text->verticesDirty());
  EXPECT_EQ(text->vertices()[1].color, (Color32{0, 255, 0, 255}));
  effect->SetEnabled(false);
  EXPECT_TRUE(text->verticesDirty());
  EXPECT_EQ(text->vertices()[1].color, (Color32{255, 255, 255, 255}));
}

TEST_F(GradientTest, MeshesThatAreNotQuadsPassThrough) {
  Make("a", {kRed, kBlue});
  VertexHelper vh;
  effect->ModifyMesh(vh);  // no vertices
  EXPECT_EQ(vh.currentVertCount(), 0);
  for (int i = 0; i < 5; ++i) {
    UIVertex v;
    v.position = {static_cast<float>(i), static_cast<float>(i), 0};
    vh.AddVert(v);
  }
  effect->ModifyMesh(vh);
  ASSERT_EQ(vh.currentVertCount(), 5);
  for (int i = 0; i < 5; ++i) {
    UIVertex v;
    vh.PopulateUIVertex(v, i);
    EXPECT_EQ(v.position, (Vector3{static_cast<float>(i), static_cast<float>(i), 0}));
    EXPECT_EQ(v.color, Color32{});
  }
}

TEST_F(GradientTest, CornersOfAnOddQuadAndTheInterpolatedFields) {
  Make("a", {kRed, kBlue});
  // A quad in another order, with normals, tangents and full texture coordinates.
  UIVertex q[4];
  Vector3 pos[4] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};  // BL, BR, TR, TL
  for (int k = 0; k < 4; ++k) {
    q[k].position = pos[k];
    q[k].normal = {0, 0, static_cast<float>(k)};
    q[k].uv0 = {static_cast<float>(k), static_cast<float>(k), 7, 7};
    q[k].color = {9, 9, 9, static_cast<uint8_t>(255 - k)};
  }
  VertexHelper vh;
  vh.AddUIVertexQuad(q);
  effect->ModifyMesh(vh);
  ASSERT_EQ(vh.currentVertCount(), 4);
  UIVertex out[4];
  for (int k = 0; k < 4; ++k) vh.PopulateUIVertex(out[k], k);
  EXPECT_EQ(out[0].position, pos[0]);  // BL
  EXPECT_EQ(out[1].position, pos[3]);  // TL
  EXPECT_EQ(out[2].position, pos[2]);  // TR
  EXPECT_EQ(out[3].position, pos[1]);  // BR
  EXPECT_EQ(out[1].normal, (Vector3{0, 0, 3}));
  EXPECT_EQ(out[1].uv0, (Vector4{3, 3, 0, 0}));  // z and w are not carried
  // Alpha from the bottom vertex of each side: BL 255 for 0 and 1, BR 254 for 2 and 3.
  EXPECT_EQ(out[1].color, (Color32{255, 0, 0, 255}));
  EXPECT_EQ(out[2].color, (Color32{255, 0, 0, 254}));

  // All four corners in one place: all are bottom-left, the last one wins,
  // the other corners are all-zero vertices.
  VertexHelper flat;
  UIVertex f[4];
  for (int k = 0; k < 4; ++k) {
    f[k].position = {5, 5, 0};
    f[k].normal = {static_cast<float>(k), 0, 0};
    f[k].color = {0, 0, 0, 255};
  }
  flat.AddUIVertexQuad(f);
  effect->ModifyMesh(flat);
  UIVertex o[4];
  for (int k = 0; k < 4; ++k) flat.PopulateUIVertex(o[k], k);
  EXPECT_EQ(o[0].position, (Vector3{5, 5, 0}));  // BL at l = 0
  EXPECT_EQ(o[0].normal, (Vector3{3, 0, 0}));    // the last of the four
  EXPECT_EQ(o[1].position, (Vector3{0, 0, 0}));  // TL at u = 1: the zero vertex
  EXPECT_EQ(o[3].position, (Vector3{0, 0, 0}));  // BR at l = 0: zero
  EXPECT_EQ(o[3].color.a, 0);                    // a zero vertex's alpha
}

TEST_F(GradientTest, InactiveOrWithoutStopsLeavesTheMesh) {
  Make("a", {kRed, kBlue});
  text->gameObject()->SetActive(false);
  VertexHelper vh;
  UIVertex q[4];
  q[1].position = {1, 1, 0};
  vh.AddUIVertexQuad(q);
  effect->ModifyMesh(vh);
  UIVertex v;
  vh.PopulateUIVertex(v, 1);
  EXPECT_EQ(v.position, (Vector3{1, 1, 0}));
  text->gameObject()->SetActive(true);
  effect->SetStops(nullptr);
  effect->ModifyMesh(vh);
  vh.PopulateUIVertex(v, 1);
  EXPECT_EQ(v.position, (Vector3{1, 1, 0}));
}

TEST_F(GradientTest, AWarmRebuildAllocatesNothing) {
  // 200 characters: past the scratch list's first 64 vertices.
  Make(std::string(200, 'x'), {kRed, kGreen, kBlue, kRed});
  text->Rebuild();  // grows the builder and the scratch list
  Application::Get().Step(1 / 60.f);
  text->SetVerticesDirty();
  Application::Get().Step(1 / 60.f);  // and the queue's two lists
  text->SetColor({1, 1, 1, 0.5f});
  g_allocations = 0;
  g_counting = true;
  text->Rebuild();
  text->SetVerticesDirty();
  Application::Get().Step(1 / 60.f);  // the late-phase rebuild of the queue
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(text->rebuildCount(), 4);
  EXPECT_EQ(text->vertices().size(), 200u * 3 * 4);
}

}  // namespace
