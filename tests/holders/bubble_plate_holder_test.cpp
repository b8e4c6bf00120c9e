/*
 * Runs the bubble holder and the light plate holder against a small content package built afresh
 * for every test. The fixture writes templates and pictures, packs them and opens the result,
 * after which holders are created from that package. Creation and picture loads are tasks, so the
 * helpers step the application until these complete. The tests then compare the holder's answers
 * with the state of the engine objects beneath it, before and after a recycle hands the object to
 * the shared pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/layout_group.h"
#include "src/holders/bubble_holder.h"
#include "src/holders/light_plate_holder.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using GOHolder::BubbleHolder;
using GOHolder::LightPlateHolder;
namespace Path = GOHolder::GameObjectPath;

namespace {

class BubblePlateTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The widths expected of the bubble rest on this template: at font size 20 a narrow character
    // measures 10 and a wide one 20, and the first two paddings add 40.
    dir_.Write(Path::Bubble, R"({"objects": [{"name": "Bubble", "components": [{"type": "RectTransform"},
        {"type": "VerticalLayoutGroup", "fields": {"padding": [20, 20, 10, 10]}}],
      "children": [{"name": "public_Text_content", "components": [{"type": "RectTransform"},
                     {"type": "Text", "fields": {"fontSize": 20}}]},
                   {"name": "ArrowContainer", "children": [
                     {"name": "public_RectTransform_Arrow", "position": [0, -40, 0],
                      "components": [{"type": "RectTransform"}]}]}]}]})");
    dir_.Write(Path::LightPlate,
               R"({"objects": [{"name": "LightPlate", "components": [{"type": "RectTransform"}],
      "children": [{"name": "Image_LightBackGround", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                   {"name": "Text_ShopName", "components": [{"type": "Text"}]}]}]})");
    dir_.Png("Shop/plate.png", 64, 32);
    // These are 8 pixels wide against 64 for the plate, so a sprite's width tells which picture
    // was drawn.
    for (const char* n : {"a", "b", "c"}) dir_.Png(std::string("Shop/") + n + ".png", 8, 8);
    // Packing comes after all the writes, because the packed output is what gets opened.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  template <class H>
  std::shared_ptr<H> Create() {
    auto t = GOHolder::CreateHolder<H>();
    while (!t.IsCompleted()) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  template <class T>
  static T Await(Task<T> t) {
    // Stops stepping after 600 frames, ten seconds of engine time, so a stuck load cannot loop
    // forever.
    for (int i = 0; i < 600 && !t.IsCompleted(); ++i) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  content_test::ContentDir dir_;
};

TEST_F(BubblePlateTest, TheBubbleFollowsItsTextUpTo390) {
  auto h = Create<BubbleHolder>();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->textContent.Get(), nullptr);
  ASSERT_NE(h->rectTransformArrow.Get(), nullptr);
  GameObject* parent = GameObject::Create("canvas");
  // The offset parent shows that Show sets a local position: x must read 5, not 1005.
  parent->SetLocalPosition({1000, 0, 0});
  struct Case {
    std::string text;
    float width;
  } cases[] = {
      {std::string(50, 'a'), 390},  // 500 wide + 20 + 20 insets: capped
      {"abc", 70},                  // 30 + 40
      {"", 40},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", 80},  // two wide code points: 40 + 40
      {"ab\nabcdef", 100},               // the widest line
  };
  // One holder serves all the cases without a recycle, so each Show has to replace the size and
  // arrow offset left by the one before, growing as well as shrinking.
  for (const Case& c : cases) {
    h->Show(parent, {5, 6}, c.text);
    GameObject* root = h->GameObject();
    EXPECT_EQ(root->parent(), parent);
    EXPECT_EQ(root->localScale(), (Vector3{0, 0, 1})) << "invisible until SetScale";
    EXPECT_EQ(root->localPosition().x, 5);
    EXPECT_EQ(root->localPosition().y, 6);
    EXPECT_EQ(h->textContent->text(), c.text);
    auto* rect = root->GetComponent<RectTransform>();
    EXPECT_EQ(rect->sizeDelta().x, c.width) << c.text;
    EXPECT_EQ(rect->sizeDelta().y, 100) << "height kept";
    // The arrow moves with half the width: 390 gives 195 - 50 = 145, and 40 gives 20 - 50 = -30.
    EXPECT_EQ(h->rectTransformArrow->anchoredPosition().x, c.width * 0.5f - 50) << c.text;
    EXPECT_EQ(h->rectTransformArrow->anchoredPosition().y, -40);
  }
  h->SetScale(1);
  EXPECT_EQ(h->LocalScale(), (Vector3{1, 1, 1}));
  h->Recycle(true);
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(Path::Bubble), 1u);
  h->Show(parent, {1, 1}, "late");  // recycled: nothing
  h->SetScale(2);
  GameObject::Destroy(parent);
}

TEST_F(BubblePlateTest, ThePlateFlipsScalesAndPlaces) {
  auto h = Create<LightPlateHolder>();
  ASSERT_NE(h, nullptr);
  Image* bg = h->ImageLightBackGround();
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(h->TextShopName(), nullptr);
  EXPECT_FALSE(h->IsLeft());

  h->setShopName("Smithy");
  h->setFontSize(31);
  EXPECT_EQ(h->TextShopName()->text(), "Smithy");
  EXPECT_EQ(h->TextShopName()->fontSize(), 31);

  // The side sets the sign of x and keeps its magnitude: false makes it negative, true positive.
  // It is not a toggle, as -2 with false stays -2. y is kept and z becomes 1.
  struct Case {
    Vector3 before;
    bool isLeft;
    Vector3 after;
  } flips[] = {{{1, 1, 1}, false, {-1, 1, 1}},
               {{-2, 3, 5}, false, {-2, 3, 1}},
               {{-2, 3, 5}, true, {2, 3, 1}},
               {{2, 0.5f, 1}, true, {2, 0.5f, 1}}};
  for (const Case& c : flips) {
    bg->gameObject()->SetLocalScale(c.before);
    h->SetDirection(c.isLeft);
    EXPECT_EQ(h->IsLeft(), c.isLeft);
    EXPECT_EQ(bg->gameObject()->localScale(), c.after);
  }
  // Starts the root away from one, so the next call is seen to reset it while the background takes
  // the 2 and 3.
  h->SetLocalScale({4, 4, 4});
  h->SetScale(2, 3);
  EXPECT_EQ(h->LocalScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(bg->gameObject()->localScale(), (Vector3{2, 3, 1}));

  GameObject* parent = GameObject::Create("shops");
  parent->SetLocalPosition({100, 200, 0});
  h->SetParent(parent);
  EXPECT_EQ(h->Parent(), parent);
  h->SetPos(10, 20);
  EXPECT_EQ(h->GetPos(), (Vector2{10, 20}));
  // The parent's offset is added here: 100 + 10 and 200 + 20.
  EXPECT_EQ(h->Get3DPos(), (Vector2{110, 220}));
  h->SetPosByV2({-1, -2});
  EXPECT_EQ(h->GetPos(), (Vector2{-1, -2}));
  h->SetEulerAngle(0, 0, 90);
  EXPECT_NEAR(h->LocalEulerAngles().z, 90, 1e-3f);
  h->SetEulerAngle(Vector3{0, 0, 45});
  EXPECT_NEAR(h->LocalEulerAngles().z, 45, 1e-3f);
  h->SetVisible(false);
  EXPECT_FALSE(h->Active());
  h->SetVisible(true);

  h->Recycle();
  EXPECT_TRUE(h->Recycled());
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(Path::LightPlate), 1u);
  GameObject* parked = nullptr;
  for (GameObject* ch : parent->children()) parked = ch;
  ASSERT_NE(parked, nullptr) << "parked under its parent";
  EXPECT_EQ(parked->name(), "LightPlate");
  // The last flip left the side at true, so an ignored call shows as IsLeft still being true.
  // GetPos falls back to zero although -1, -2 was set.
  h->SetDirection(false);  // recycled: nothing
  EXPECT_TRUE(h->IsLeft());
  EXPECT_EQ(h->GetPos(), (Vector2{}));
  GameObject::Destroy(parent);
}

TEST_F(BubblePlateTest, ThePlateBackground) {
  auto h = Create<LightPlateHolder>();
  Image* bg = h->ImageLightBackGround();
  EXPECT_TRUE(Await(h->setBg("Shop/plate.png")));
  ASSERT_NE(bg->sprite(), nullptr);
  EXPECT_EQ(bg->sprite()->rect().width, 64);
  EXPECT_EQ(bg->sprite()->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(bg->gameObject()->GetComponent<RectTransform>()->sizeDelta(), (Vector2{64, 32})) << "native size";
  auto shown = bg->sprite();

  {
    LogCapture log;
    EXPECT_FALSE(Await(h->setBg("Shop/nope.png")));
    EXPECT_EQ(bg->sprite(), shown) << "unchanged";
  }
  // Overtaken by a newer call: only the newer one draws.
  auto first = h->setBg("Shop/a.png");
  // No frame is stepped between the two calls, so the second arrives before the first has been
  // awaited.
  auto second = h->setBg("Shop/plate.png");
  EXPECT_FALSE(Await(std::move(first)));
  EXPECT_TRUE(Await(std::move(second)));
  EXPECT_EQ(bg->sprite()->rect().width, 64);
  // Overtaken by a recycle: nothing more changes.
  auto late = h->setBg("Shop/b.png");
  // Taken before the recycle for comparison afterwards. The image can still be read then, because
  // recycling parks the object instead of destroying it.
  auto now = bg->sprite();
  h->Recycle();
  EXPECT_FALSE(Await(std::move(late)));
  EXPECT_EQ(bg->sprite(), now);
  EXPECT_FALSE(Await(h->setBg("Shop/plate.png"))) << "recycled";
}

}  // namespace
