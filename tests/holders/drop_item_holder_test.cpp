// The icon holder's overlays and the drop item holder: names with gradients,
// the shared icon creation, skeleton loads, playing and bobbing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "src/config/config_mgr.h"
#include "src/holders/asset_icon_holder.h"
#include "src/holders/drop_item_holder.h"
#include "src/shell/gradient_text_effect.h"
#include "src/shell/updatable_mgr.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/step_until.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using namespace GOHolder;

namespace {

// Names just "dft", "attack" and "idle". The table row built in SetUp also lists "walk", which is
// how SkeletonLoads gets a kind that has a name but no animation behind it.
const char* kSkeleton = R"({"skeleton": {"width": 80, "height": 160, "slots": [["body", "body_a"]],
  "skins": {"default": []}, "animations": {"dft": 1.0, "attack": 0.5, "idle": 2}}, "atlases": []})";
// The property is written as 1 so that the 0 read back in SkeletonLoads shows that loading changed
// it.
const char* kMaterial = R"({"shader": "Skeleton/World", "properties": {"CanvasGroup Compatible": 1}})";

// Builds a small package and its config tables anew for each test. Item ids 1 to 7 and file ids
// 100 to 105 are chosen so that one row stands for one case; changing a row changes the tests that
// name its id.
class DropItemTest : public test_support::WorldFixture {
 protected:
  // The order matters: the tables are parsed and the content files written first, then the folder
  // is packed, then the packed result is opened. A file written after Pack would not be in the
  // package the tests read.
  void SetUp() override {
    WorldFixture::SetUp();
    config_test::Rows ani = {
        {"10", "10", "dft", "idle", "walk", "attack", "die", "hurt", "magic", "", "", "", "", ""}};
    // Rows 100 and 104 point to the same "gem" files and differ in the sixth column (automatic
    // play) and the ninth (Pvc). Row 101 has a skeleton without a material, 102 no file name, 103
    // malformed skeleton data. Row 105 has files of its own, so no other row can have loaded them
    // before.
    config_test::Rows file = {
        {"100", "100", "Spine/", "gem", "1", "true", "10", "false", "false", "default"},
        {"101", "101", "Spine/", "nomat", "1", "true", "10", "false", "false", "default"},
        {"102", "102", "Spine/", "", "1", "true", "10", "false", "false", "default"},
        {"103", "103", "Spine/", "broken", "1", "true", "10", "false", "true", "default"},
        {"104", "104", "Spine/", "gem", "1", "false", "10", "false", "true", "default"},
        {"105", "105", "Spine/", "gem2", "1", "true", "10", "false", "true", "default"}};
    // GameAssetConfig: key, Id, Icon, OverlayIcon, OverlayPos.
    config_test::Rows items = {
        {"1", "1", "plain", "", ""},
        {"2", "2", "gem", "[\"a\"]", "[[12,12]]"},  // a short entry
        {"3", "3", "gem", "[\"a\",\"b\",\"c\"]", "[[0,0,0.1],[0.5,0.5,0.2],[1,1,0.3]]"},
        {"4", "4", "gem", "[\"a\",\"b\"]", "[[0,0,0.1],[0.5,0.5,0.2]]"},
        {"5", "5", "gem", "[\"new\"]", "[[1,0,0.25]]"},
        {"6", "6", "gem", "[\"a\",\"b\"]", "[[0.5,0.5,0.5]]"},  // one entry for two icons
        {"7", "7", "missing", "[\"a\"]", "[[0,0,1]]"},          // no such icon picture
    };
    ConfigMgr::Parse_Unpacked(config_test::Text(
        {{2, config_test::Lines(ani)}, {3, config_test::Lines(file)}, {10, config_test::Lines(items)}}));
    // The suffix alone decides which type a file loads as, so the names written under Spine/ below
    // must keep these endings.
    dir_.Rules(R"({"types": [{"suffix": "_SkeletonData.asset", "type": "SkeletonData"},
                             {"suffix": "_Material.mat", "type": "Material"}]})");
    // No sizes are given, so the overlay numbers in the tests rest on the default 100 by 100 rect:
    // a scale of 0.25 gives a side of 25.
    dir_.Write("Prefabs/A_Common/AssetIcon.prefab",
               R"({"objects": [{"name": "AssetIcon", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "public_Image_Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                                {"name": "public_RectTransform_OverlayIcons", "components": [{"type": "RectTransform"}]}]}]})");
    // The label starts green, so a white label in a test must come from the holder. There is no
    // icon among the children: the holder adds it at index 1, between the shadow and the first
    // skeleton.
    dir_.Write("Prefabs/A_Common/DropItem.prefab",
               R"({"objects": [{"name": "DropItem", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "Image_shadow", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                                {"name": "SkeletonGraphic_show", "components": [{"type": "SkeletonGraphic"}]},
                                {"name": "SkeletonGraphic_show2", "components": [{"type": "SkeletonGraphic"}]},
                                {"name": "TextBg", "children": [{"name": "Text_Name", "components": [
                                  {"type": "Text", "fields": {"fontSize": 20, "color": [0, 1, 0, 1]}}]}]}]}]})");
    // The pictures differ in size so that a test can tell by a sprite's width which file was
    // loaded: 16 is gem, 6 is new. Item 7's "missing" is deliberately not written.
    dir_.Png("Icon/Item/plain.png", 8, 8);
    dir_.Png("Icon/Item/gem.png", 16, 12);
    for (const char* o : {"a", "b", "c"}) dir_.Png(std::string("Icon/") + o + ".png", 4, 4);
    dir_.Png("Icon/new.png", 6, 6);
    for (const char* f : {"gem", "gem2", "broken"}) {
      dir_.Write(std::string("Spine/") + f + "/" + f + "_SkeletonData.asset",
                 std::string(f) == "broken" ? R"({"skeleton": {"slots": 3}})" : kSkeleton);
      dir_.Write(std::string("Spine/") + f + "/" + f + "_Material.mat", kMaterial);
    }
    // Written outside the loop because it must have no material file beside it.
    dir_.Write("Spine/nomat/nomat_SkeletonData.asset", kSkeleton);
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  void TearDown() override {
    // The tables are held statically and would otherwise still be there for the next test.
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }
  template <class T>
  static T Await(Task<T> t) {
    // Steps the frame loop until the task is done, with a limit so that a load that never ends
    // fails the test instead of hanging it. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(test_support::StepUntil([&] { return t.IsCompleted(); }, 10));
    return t.Result();
  }
  // Reads the overlays from the object tree, hidden ones included, rather than from the holder's
  // own list, so images the holder has lost track of are counted too. The pointers hold until a
  // SetData removes an overlay.
  static std::vector<GameObject*> Overlays(AssetIconHolder& h) {
    std::vector<GameObject*> out;
    for (GameObject* c : h.rectTransformOverlayIcons->gameObject()->children())
      if (c->name() == "overlayicon") out.push_back(c);
    return out;
  }
  content_test::ContentDir dir_;
};

/* ICON */

TEST_F(DropItemTest, OverlaysOnAHundredSquareIcon) {
  auto h = Await(AssetIconHolder::Create());
  ASSERT_TRUE(h);
  h->SetData(5);
  Image* icon = h->imageIcon.Get();
  ASSERT_TRUE(icon && icon->sprite());
  EXPECT_EQ(icon->sprite()->rect().width, 16);  // Icon/Item/gem.png
  EXPECT_EQ(icon->sprite()->pivot(), (Vector2{0.5f, 0.5f}));
  auto overlays = Overlays(*h);
  ASSERT_EQ(overlays.size(), 1u);
  auto* rt = overlays[0]->GetComponent<RectTransform>();
  // Item 5's entry is [1,0,0.25]. Positions run from the top left while the anchored position is
  // measured from the centre: x = (1 - 0.5) * 100 = 50 and y = (0.5 - 0) * 100 = 50. The third
  // number gives the side, 0.25 * 100 = 25.
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{50, 50}));
  EXPECT_EQ(rt->sizeDelta(), (Vector2{25, 25}));
  EXPECT_EQ(overlays[0]->localScale(), (Vector3{1, 1, 1}));
  EXPECT_TRUE(overlays[0]->activeSelf());
  EXPECT_EQ(overlays[0]->GetComponent<Image>()->sprite()->rect().width, 6);  // Icon/new.png
  EXPECT_TRUE(h->rectTransformOverlayIcons->gameObject()->activeSelf());

  // Two overlays after three: the third image is removed and destroyed.
  h->SetData(3);
  ASSERT_EQ(Overlays(*h).size(), 3u);
  GameObject* third = Overlays(*h)[2];
  // The raw pointer would dangle once the object is destroyed; the handle can still be asked and
  // then turns false.
  Handle<GameObject> thirdHandle = third->handle();
  h->SetData(4);
  EXPECT_EQ(Overlays(*h).size(), 2u);
  EXPECT_FALSE(thirdHandle);
  EXPECT_EQ(h->overlayIcons()->size(), 2u);

  // No overlays: the container is hidden; no row: the icon too.
  h->SetData(1);
  EXPECT_FALSE(h->rectTransformOverlayIcons->gameObject()->activeSelf());
  LogCapture log;
  h->SetData(999);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
  EXPECT_FALSE(icon->gameObject()->activeSelf());
  EXPECT_FALSE(icon->sprite());
  h->Recycle(true);
}

TEST_F(DropItemTest, OverlaysWithoutAFullPositionAreHiddenWithOneLengthLine) {
  auto h = Await(AssetIconHolder::Create());
  // Item 2 has one icon and one entry, but the entry holds two numbers instead of three, so its
  // overlay is hidden. Item 6 has two icons and one entry: the first is shown, the second hidden.
  struct Case {
    int id;
    std::vector<bool> shown;
  } cases[] = {{2, {false}}, {6, {true, false}}};
  for (const Case& c : cases) {
    // A new capture for each case, so the count of one error does not include the line of the case
    // before.
    LogCapture log;
    h->SetData(c.id);  // no exception: the view completes
    auto errors = log.Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << c.id;
    EXPECT_EQ(errors[0], "道具" + std::to_string(c.id) + "的覆盖图标与位置长度不一致！");
    auto overlays = Overlays(*h);
    ASSERT_EQ(overlays.size(), c.shown.size()) << c.id;
    for (size_t i = 0; i < overlays.size(); ++i) EXPECT_EQ(overlays[i]->activeSelf(), c.shown[i]) << c.id;
  }
  h->Recycle(true);
}

TEST_F(DropItemTest, AnIconPictureThatDoesNotLoadLeavesNoSpriteAndTheViewGoesOn) {
  auto h = Await(AssetIconHolder::Create());
  LogCapture log;
  h->SetData(7);
  EXPECT_FALSE(h->imageIcon->sprite());
  // Unlike an id without a row, which hides the icon object, a picture that fails to load leaves
  // it active.
  EXPECT_TRUE(h->imageIcon->gameObject()->activeSelf());
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);  // the asset manager's line
  ASSERT_EQ(Overlays(*h).size(), 1u);               // the overlays were still placed
  EXPECT_TRUE(Overlays(*h)[0]->GetComponent<Image>()->sprite());
  h->Recycle(true);
}

TEST_F(DropItemTest, AGoneOverlayImageIsReplacedAtItsIndex) {
  auto h = Await(AssetIconHolder::Create());
  h->SetData(4);
  Image* second = (*h->overlayIcons())[1].Get();
  // The list keeps its entry for the destroyed image, now an empty handle. The next SetData must
  // fill that index again rather than append, or the second image would get the first one's
  // position and size.
  GameObject::Destroy((*h->overlayIcons())[0]->gameObject());
  h->SetData(4);
  ASSERT_EQ(h->overlayIcons()->size(), 2u);
  EXPECT_TRUE((*h->overlayIcons())[0]);
  EXPECT_EQ((*h->overlayIcons())[1].Get(), second);  // kept where it was
  EXPECT_EQ((*h->overlayIcons())[1]->gameObject()->GetComponent<RectTransform>()->sizeDelta(),
            (Vector2{20, 20}));
  EXPECT_EQ((*h->overlayIcons())[0]->gameObject()->GetComponent<RectTransform>()->sizeDelta(),
            (Vector2{10, 10}));
  h->Recycle(true);
}

TEST_F(DropItemTest, AReusedIconAdoptsTheOverlaysItCarries) {
  auto first = Await(AssetIconHolder::Create());
  first->SetData(3);
  first->Recycle(true);
  auto second = Await(AssetIconHolder::Create());  // the same pooled object
  // Checked before any SetData: the new holder has found the three images left on the pooled
  // object by itself. If it had not, SetData(5) would add its own overlay and the old three would
  // stay visible beside it.
  ASSERT_EQ(second->overlayIcons()->size(), 3u);
  second->SetData(5);
  EXPECT_EQ(Overlays(*second).size(), 1u);  // none stays shown unowned
  second->Recycle(true);
}

/* NAMES */

TEST_F(DropItemTest, GradientNames) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  // The rules the cases pin down: at least two stops, each one readable, spaces around a stop
  // allowed, nothing after the closing tag except a single newline, which is dropped, and valid
  // UTF-8. A name that breaks one of them is shown whole, tags included.
  struct Case {
    std::string name;
    bool gradient;
    std::string shown;
    std::vector<Color> stops;
  } cases[] = {
      {"[gcolor=#FF0000,#0000FF]Sword[/gcolor]", true, "Sword", {red, blue}},
      {"[gcolor=red, #00FF00 ,blue]Gem[/gcolor]", true, "Gem", {red, green, blue}},
      {"[gcolor=#FF0000,]Gem[/gcolor]", false, "[gcolor=#FF0000,]Gem[/gcolor]", {}},
      {"[gcolor=#FF0000]Sword[/gcolor]", false, "[gcolor=#FF0000]Sword[/gcolor]", {}},
      {"[gcolor=red,blue]Two\nlines[/gcolor]", true, "Two\nlines", {red, blue}},
      {"[gcolor=red,blue]Gem[/gcolor] more", false, "[gcolor=red,blue]Gem[/gcolor] more", {}},
      {"[gcolor=red,blue]Gem[/gcolor]\n", true, "Gem", {red, blue}},
      {"[gcolor=red,blue]Gem[/gcolor]\n\n", false, "[gcolor=red,blue]Gem[/gcolor]\n\n", {}},
      {"[gcolor=red,nope]Gem[/gcolor]", false, "[gcolor=red,nope]Gem[/gcolor]", {}},
      {"[gcolor=red,blue]G\xFFm[/gcolor]", false, "[gcolor=red,blue]G\xFFm[/gcolor]", {}},  // not UTF-8
      {"[gcolor=red,blue]宝石[/gcolor]", true, "宝石", {red, blue}},
      {"Sword, the sharp", false, "Sword, the sharp", {}},
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<Color>> stops;
    std::string shown;
    EXPECT_EQ(DropItemHolder::TryParseGradientName(c.name, stops, shown), c.gradient) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(stops.has_value(), c.gradient) << c.name;
    // EXPECT does not stop the loop, so an empty optional must not be dereferenced when a case
    // goes wrong.
    if (stops) {
      EXPECT_EQ(*stops, c.stops) << c.name;
    }
  }
}

TEST_F(DropItemTest, NameLabelWithAGradientThenPlain) {
  auto h = Await(DropItemHolder::Create());
  ASSERT_TRUE(h && h->textName());
  EXPECT_TRUE(Await(h->SetDataWithName(1, "[gcolor=#FF0000,#0000FF]Sword[/gcolor]")));
  Text* label = h->textName();
  EXPECT_EQ(label->text(), "Sword");
  EXPECT_EQ(label->color(), (Color{1, 1, 1, 1}));
  const auto& v = label->vertices();
  // Four vertices for each of the five letters of "Sword"; the tags have left no quads behind.
  ASSERT_EQ(v.size(), 20u);
  EXPECT_EQ(v[1].color, (Color32{255, 0, 0, 255}));  // top
  EXPECT_EQ(v[0].color, (Color32{0, 0, 255, 255}));  // bottom

  EXPECT_TRUE(Await(h->SetDataWithName(1, "Shield")));
  EXPECT_EQ(label->text(), "Shield");
  // The effect component stays on the label and is switched off, ready for the next gradient name.
  EXPECT_FALSE(label->gameObject()->GetComponent<GradientTextEffect>()->enabled());
  EXPECT_EQ(label->color(), (Color{1, 1, 1, 1}));  // stays white
  EXPECT_EQ(label->vertices()[1].color, (Color32{255, 255, 255, 255}));
  h->Recycle(false);
}

/* DATA */

TEST_F(DropItemTest, OverlappingSetDataShareOneIconAndTheLastIdIsDrawn) {
  auto h = Await(DropItemHolder::Create());
  // Both calls start before the icon exists. They must wait for the same creation, and whichever
  // finishes last must not bring id 3 back.
  auto a = h->SetData(3);
  auto b = h->SetData(5);
  ASSERT_FALSE(a.IsCompleted());  // the icon template loads in a later frame
  EXPECT_TRUE(Await(std::move(a)));
  EXPECT_TRUE(Await(std::move(b)));
  ASSERT_TRUE(h->assetIconHolder());
  EXPECT_EQ(h->assetIconHolder()->config()->Id(), 5);
  EXPECT_EQ(h->AssetConfig()->Id(), 5);
  int icons = 0;
  for (GameObject* c : h->GameObject()->children()) icons += c->name() == "AssetIcon";
  EXPECT_EQ(icons, 1);
  GameObject* icon = h->assetIconHolder()->GameObject();
  // After the shadow at index 0 and before the skeletons, so the icon is drawn over the shadow and
  // under them.
  EXPECT_EQ(icon->GetSiblingIndex(), 1);
  EXPECT_EQ(icon->localScale(), (Vector3{0.1f, 0.1f, 0}));
  EXPECT_EQ(icon->localPosition(), (Vector3{0, 0, 0}));

  // Again with another id: the same icon, redrawn.
  EXPECT_TRUE(Await(h->SetData(1)));
  EXPECT_EQ(h->assetIconHolder()->GameObject(), icon);
  EXPECT_EQ(h->assetIconHolder()->config()->Id(), 1);
  EXPECT_EQ(Await(h->SetData(999)), true);  // no row: still true
  EXPECT_EQ(h->AssetConfig(), nullptr);

  h->Recycle(false);
  EXPECT_EQ(h->assetIconHolder(), nullptr);
  // The icon goes to the pool under its own path instead of staying a child of the parked drop
  // item. It is parked, not destroyed, so the pointer can still be read below.
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(AssetIconHolder::GameObjectPath), 1u);
  EXPECT_EQ(icon->parent(), nullptr);  // detached into its own pool
}

TEST_F(DropItemTest, ASetDataOvertakenByARecycleParksTheIconItMade) {
  auto h = Await(DropItemHolder::Create());
  auto pending = h->SetData(5);
  auto named = h->SetDataWithName(5, "Gem");
  h->Recycle(false);
  // The two calls report differently: SetData returns true even when overtaken, SetDataWithName
  // returns false. Both shared one creation, so one icon is parked, not two.
  EXPECT_TRUE(Await(std::move(pending)));
  EXPECT_FALSE(Await(std::move(named)));
  EXPECT_EQ(h->assetIconHolder(), nullptr);
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(AssetIconHolder::GameObjectPath), 1u);
}

TEST_F(DropItemTest, ANewerSetDataWithNameOvertakesTheEarlierOne) {
  auto h = Await(DropItemHolder::Create());
  auto first = h->SetDataWithName(3, "First");
  auto second = h->SetDataWithName(4, "Second");
  EXPECT_FALSE(Await(std::move(first)));
  EXPECT_TRUE(Await(std::move(second)));
  EXPECT_EQ(h->textName()->text(), "Second");
  // The overtaken call must leave neither its name nor its id 3 behind.
  EXPECT_EQ(h->AssetConfig()->Id(), 4);
  h->Recycle(true);
}

/* SKELETONS */

TEST_F(DropItemTest, SkeletonLoads) {
  auto h = Await(DropItemHolder::Create());
  LogCapture log;
  // The cases run in order on one holder, so row 100 also shows that a load succeeds after four
  // failed ones. `which` picks the first or the second skeleton.
  struct Case {
    int which, fileID;
    bool ok;
    int currentAni;
  } cases[] = {
      {0, 102, false, 0},  // no file name: hidden
      {0, 999, false, 0},  // no row: hidden
      {0, 101, false, 0},  // no material
      {0, 103, false, 0},  // data that yields no skeleton
      {0, 100, true, 7},   // automatic play of the Default kind
      {1, 104, true, 0},   // no automatic play
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Await(c.which ? h->InitSpine2(c.fileID) : h->InitSpine(c.fileID)), c.ok) << c.fileID;
    EXPECT_EQ(c.which ? h->CurrentAni2() : h->CurrentAni(), c.currentAni) << c.fileID;
  }
  auto errors = log.Texts(LogType::Error);
  EXPECT_NE(
      std::find(errors.begin(), errors.end(),
                "DropItemHolder.InitSpine 材质加载失败！fileID=101, path=Spine/nomat/nomat_Material.mat"),
      errors.end());
  SkeletonGraphic* r = h->skeletonGraphic(0);
  // The failed loads before had hidden the renderer; the successful one must show it again.
  EXPECT_TRUE(r->gameObject()->activeSelf());
  EXPECT_EQ(r->material->shader()->name(), "Skeleton/World");  // the file's own shader
  EXPECT_EQ(r->material->GetInt("CanvasGroup Compatible"), 0);
  EXPECT_FALSE(r->raycastTarget);
  EXPECT_EQ(r->updateWhenInvisible, UpdateMode::Nothing);
  EXPECT_FALSE(r->pmaVertexColors);  // the first skeleton takes the row's Pvc
  EXPECT_EQ(r->state()->GetCurrent(0)->animationName(), "dft");
  SkeletonGraphic* r2 = h->skeletonGraphic(1);
  EXPECT_TRUE(r2->pmaVertexColors);  // the second keeps the template's setting
  EXPECT_FALSE(r2->state()->GetCurrent(0));

  // Playing: a repeated kind only changes the speed; a kind without an
  // animation raises and leaves CurrentAni as it was.
  h->PlayAni(1, 1, true);
  // The current track entry is kept for comparison: the same entry after the second call means
  // that the animation was not started over.
  auto idle = r->state()->GetCurrent(0);
  h->PlayAni(1, 0.5f, true);
  EXPECT_EQ(r->state()->GetCurrent(0), idle);
  EXPECT_FLOAT_EQ(r->timeScale, 0.5f);
  EXPECT_ANY_THROW(h->PlayAni(2, 1, true));  // "walk" is not in the data
  EXPECT_EQ(h->CurrentAni(), 1);
  h->PlayAni2(3, 2, false);
  EXPECT_EQ(h->CurrentAni2(), 3);
  EXPECT_FLOAT_EQ(r2->timeScale, 2);
  h->SetSkeletonGraphicShowScale(2, 3);
  EXPECT_EQ(r->gameObject()->localScale(), (Vector3{2, 3, 1}));
  h->SetSkeletonGraphicShow2Color(1, 0, 0, 0.5f);
  EXPECT_EQ(r2->color, (Color{1, 0, 0, 0.5f}));
  h->Recycle(false);
}

TEST_F(DropItemTest, ALoadOvertakenByARecycleOrANewerCall) {
  auto h = Await(DropItemHolder::Create());
  auto older = h->InitSpine(100);
  auto newer = h->InitSpine(104);
  EXPECT_FALSE(Await(std::move(older)));
  EXPECT_TRUE(Await(std::move(newer)));
  EXPECT_EQ(h->CurrentAni(), 0);  // 104 does not play by itself; 100 never got to
  // Row 104's Pvc is true and row 100's is false, so a late finish of the older load would show
  // here.
  EXPECT_TRUE(h->skeletonGraphic(0)->pmaVertexColors);

  auto h2 = Await(DropItemHolder::Create());
  SkeletonGraphic* r = h2->skeletonGraphic(0);
  // Taken before the load so that the check at the end can tell whether the overtaken load still
  // wrote to the renderer, which by then may belong to another holder through the pool.
  auto before = r->skeletonDataAsset;
  auto load = h2->InitSpine(105);  // files not loaded yet: the load waits
  ASSERT_FALSE(load.IsCompleted());
  h2->Recycle(false);
  EXPECT_FALSE(Await(std::move(load)));
  EXPECT_EQ(r->skeletonDataAsset, before);  // the parked renderer is left alone
  h->Recycle(false);
}

/* BOBBING */

TEST_F(DropItemTest, ShakeBobsTheIconOverThePulsingShadow) {
  auto h = Await(DropItemHolder::Create());
  // The icon has to exist first, since its position is read below.
  Await(h->SetData(1));
  auto* mgr = Updatable::UpdatableMgr::Inst();
  size_t base = mgr->UpdateCount();
  h->SetShake(true);
  h->SetShake(true);
  // The second SetShake(true) must not register the holder again, or it would be updated twice a
  // frame.
  EXPECT_EQ(mgr->UpdateCount(), base + 1);
  // Update is called by hand to keep the time exact. Two steps of 0.25 give t = 0.5, which also
  // shows that the time adds up between calls.
  h->Update(0.25f);
  h->Update(0.25f);
  const float t = 0.5f;
  GameObject* icon = h->assetIconHolder()->GameObject();
  // With t = 0.5 the cosine is cos(1), about 0.540, so the icon is at about 1.11 and the shadow's
  // scale is about 0.93. Both use the same cosine: the shadow is smallest when the icon is
  // highest.
  EXPECT_FLOAT_EQ(icon->localPosition().y, 0.3f + 1.5f * std::cos(2 * t));
  float s = 1 - 0.13f * std::cos(2 * t);
  EXPECT_EQ(h->imageShadow()->gameObject()->localScale(), (Vector3{s, s, 1}));
  h->SetShake(false);
  EXPECT_EQ(mgr->UpdateCount(), base);
  // Recycled while still shaking: Recycle itself has to take the holder off the update list, or a
  // parked item would go on being updated.
  h->SetShake(true);
  h->Recycle(false);
  EXPECT_EQ(mgr->UpdateCount(), base);
  h->SetShake(false);  // recycled: nothing
}

}  // namespace
