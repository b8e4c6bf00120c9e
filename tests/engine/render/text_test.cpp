// UI texts: the quads of their mesh, when it is rebuilt, and the mesh
// modifiers that rewrite it.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/render/text.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

class TextTest : public test_support::WorldFixture {
 protected:
  Text* MakeText(const std::string& s, int size = 20) {
    GameObject* go = GameObject::Create("Label");
    Text* t = go->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(size);
    return t;
  }
};

/// Counts its calls and paints every vertex.
class Painter : public BaseMeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    ++calls;
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      v.color = paint;
      vh.SetUIVertex(v, i);
    }
    order.push_back(id);
  }
  int calls = 0;
  int id = 0;
  Color32 paint{};
  static inline std::vector<int> order;
};

TEST_F(TextTest, OneQuadPerCodePointWithTheCornersInOrder) {
  // "a" is narrow, "中" (U+4E2D) wide; the line feed makes no quad.
  Text* t = MakeText("a中\nb", 20);
  t->SetColor({1, 0.5f, 0, 0.25f});
  const auto& v = t->vertices();
  ASSERT_EQ(v.size(), 12u);
  struct Quad {
    float x0, x1, top, bottom;
  } quads[] = {{0, 10, 0, -20}, {10, 30, 0, -20}, {0, 10, -20, -40}};
  for (size_t q = 0; q < 3; ++q) {
    const UIVertex* c = &v[q * 4];
    EXPECT_EQ(c[0].position, (Vector3{quads[q].x0, quads[q].top, 0})) << q;     // top-left
    EXPECT_EQ(c[1].position, (Vector3{quads[q].x1, quads[q].top, 0})) << q;     // top-right
    EXPECT_EQ(c[2].position, (Vector3{quads[q].x1, quads[q].bottom, 0})) << q;  // bottom-right
    EXPECT_EQ(c[3].position, (Vector3{quads[q].x0, quads[q].bottom, 0})) << q;  // bottom-left
    EXPECT_EQ(c[0].uv0, (Vector4{0, 1, 0, 0}));
    EXPECT_EQ(c[1].uv0, (Vector4{1, 1, 0, 0}));
    EXPECT_EQ(c[2].uv0, (Vector4{1, 0, 0, 0}));
    EXPECT_EQ(c[3].uv0, (Vector4{0, 0, 0, 0}));
    for (int k = 0; k < 4; ++k) {
      // 0.5 * 255 = 127.5 goes to the even 128; 0.25 * 255 = 63.75 to 64.
      EXPECT_EQ(c[k].color, (Color32{255, 128, 0, 64}));
      EXPECT_EQ(c[k].normal, Vector3{});
      EXPECT_EQ(c[k].tangent, Vector4{});
      EXPECT_EQ(c[k].uv1, Vector4{});
    }
  }
  EXPECT_FLOAT_EQ(t->preferredWidth(), 30);
  t->SetText("abc\n\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD");
  EXPECT_FLOAT_EQ(t->preferredWidth(), 80);  // the second line is the widest
  EXPECT_EQ(t->vertices().size(), 28u);
}

TEST_F(TextTest, InvalidUtf8BytesAreOneReplacementCharacterEach) {
  Text* t = MakeText("\xFF\xC3", 10);
  EXPECT_EQ(t->vertices().size(), 8u);
  EXPECT_FLOAT_EQ(t->preferredWidth(), 20);  // U+FFFD is a wide box
}

TEST_F(TextTest, ColourBytesRoundHalfToEvenAndNaNAsZero) {
  struct Case {
    float in;
    uint8_t out;
  } cases[] = {{0.5f, 128}, {0.502f, 128}, {1.5f / 255, 2}, {2.5f / 255, 2},   {-1, 0},
               {2, 255},    {0, 0},        {1, 255},        {std::nanf(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(ColorComponentToByte(c.in), c.out) << c.in;
}

TEST_F(TextTest, RebuiltAfterLateUpdateOrWhenReadOnlyWhenDirty) {
  Text* t = MakeText("ab");
  Application::Get().Step(1 / 60.f);
  EXPECT_EQ(t->rebuildCount(), 1);
  EXPECT_FALSE(t->verticesDirty());
  Application::Get().Step(1 / 60.f);
  t->vertices();
  EXPECT_EQ(t->rebuildCount(), 1);  // nothing changed

  t->SetText("ab");  // the same text
  t->SetFontSize(20);
  t->SetColor(t->color());
  EXPECT_FALSE(t->verticesDirty());

  t->SetColor({1, 1, 1, 1});
  EXPECT_TRUE(t->verticesDirty());
  t->vertices();  // read: rebuilt at once
  EXPECT_EQ(t->rebuildCount(), 2);
  Application::Get().Step(1 / 60.f);
  EXPECT_EQ(t->rebuildCount(), 2);  // the queued entry finds it clean

  // Inactive texts wait until they are active again.
  t->SetText("abc");
  t->gameObject()->SetActive(false);
  Application::Get().Step(1 / 60.f);
  EXPECT_EQ(t->rebuildCount(), 2);
  t->gameObject()->SetActive(true);
  Application::Get().Step(1 / 60.f);
  EXPECT_EQ(t->rebuildCount(), 3);

  // A text destroyed while queued is passed over.
  t->SetVerticesDirty();
  GameObject::Destroy(t->gameObject());
  Application::Get().Step(1 / 60.f);
}

TEST_F(TextTest, EnabledModifiersRunInComponentOrder) {
  Painter::order.clear();
  Text* t = MakeText("a");
  auto* first = t->gameObject()->AddComponent<Painter>();
  auto* second = t->gameObject()->AddComponent<Painter>();
  first->id = 1;
  first->paint = {1, 1, 1, 1};
  second->id = 2;
  second->paint = {2, 2, 2, 2};
  EXPECT_EQ(t->vertices()[0].color, (Color32{2, 2, 2, 2}));
  EXPECT_EQ(Painter::order, (std::vector<int>{1, 2}));

  // Disabling a modifier asks for a rebuild without it.
  second->SetEnabled(false);
  EXPECT_TRUE(t->verticesDirty());
  EXPECT_EQ(t->vertices()[0].color, (Color32{1, 1, 1, 1}));
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(first->calls, 2);
}

TEST_F(TextTest, TemplateFieldsAndCopies) {
  GameObject* go = GameObject::Create("Label");
  auto* t = static_cast<Text*>(
      go->AddComponentByName("Text", {{"text", "Hi"}, {"fontSize", 30}, {"color", {1, 0, 0, 1}}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text(), "Hi");
  EXPECT_EQ(t->fontSize(), 30);
  EXPECT_EQ(t->vertices().size(), 8u);
  EXPECT_EQ(t->vertices()[0].color, (Color32{255, 0, 0, 255}));
  t->SetText("Bye");
  GameObject* copy = Instantiate(go);
  EXPECT_EQ(copy->GetComponent<Text>()->text(), "Bye");
  EXPECT_EQ(copy->GetComponent<Text>()->fontSize(), 30);
}

}  // namespace
