/*
 * Tests the image holder: pictures from a file or from the map's cell cache, offsets per map cell,
 * fade and scale animations, and the effect skeleton hung under it. Loads answer through tasks,
 * which Await finishes by stepping the application, while Tick drives the animations through the
 * updatable registry with a chosen time step. Several tests start a load and then recycle the
 * holder or start a newer request before it ends, since a late result must not touch an object the
 * holder no longer owns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/rect_transform.h"
#include "src/holders/common_image_holder.h"
#include "src/shell/updatable_mgr.h"
#include "tests/battle/map_mgr/map_fixture.h"

using namespace engine;
using GOHolder::CommonImageHolder;

namespace {

// Shared by the five effect skeletons that load; its one animation carries the name dft, which the
// animation row in SetUp also lists.
const char* kSkeleton = R"({"skeleton": {"width": 80, "height": 160, "slots": [["body", "body_a"]],
  "skins": {"default": []}, "animations": {"dft": 1.0}}, "atlases": []})";
const char* kMaterial = R"({"shader": "Skeleton/World", "properties": {}, "keywords": []})";

// Cell 17 of the base map carries a floor offset; the map repeats 3 times.
const char* kCells = R"([{"CellIndexs": [17], "CellIndexRanges": [], "Content": {}, "ContentFlip": {},
  "ContentOffset": {"1": {"Offset": {"x": 0.2, "y": 0.8}, "Scale": {"x": 1.5, "y": 2}}},
  "TriggerList": [], "Portal": null, "Bubble": null, "PassType": 1}])";

// Adds the holder's own content and config rows to the map fixture, so that one test can use map
// cells, pictures and skeletons together.
class ImageHolderTest : public map_test::MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    // SpineAniConfig and SpineFileConfig rows of the effect skeletons.
    config_test::Rows ani = {
        {"10", "10", "dft", "idle", "walk", "attack", "die", "hurt", "magic", "", "", "", "", ""}};
    config_test::Rows file = {
        {"100", "100", "Spine/", "fx", "1", "true", "10", "false", "false", "default"},
        {"101", "101", "Spine/", "fx2", "1", "true", "10", "false", "false", "default"},
        {"104", "104", "Spine/", "broken", "1", "true", "10", "false", "false", "default"},
        {"110", "110", "Spine/", "o0", "1", "true", "10", "false", "false", "default"},
        {"111", "111", "Spine/", "o1", "1", "true", "10", "false", "false", "default"},
        {"112", "112", "Spine/", "o2", "1", "true", "10", "false", "false", "default"}};
    // The rows go in as tables 2 and 3, the animation row first and the file rows second.
    ConfigMgr::Parse_Unpacked(
        config_test::Text({{2, config_test::Lines(ani)}, {3, config_test::Lines(file)}}));
    // The file type is decided by the name's ending, so the skeleton files written below must keep
    // these suffixes.
    dir_.Rules(R"({"types": [{"suffix": "_SkeletonData.asset", "type": "SkeletonData"},
                             {"suffix": "_Material.mat", "type": "Material"}]})");
    dir_.Write("Prefabs/A_Common/CommonImage.prefab",
               R"({"objects": [{"name": "CommonImage", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "public_Image_image",
                                 "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
    dir_.Write("Prefabs/A_Common/CommonSpine.prefab",
               R"({"objects": [{"name": "CommonSpine", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "SkeletonGraphic_show",
                                 "components": [{"type": "SkeletonGraphic"}]}]}]})");
    // o0..o2 load once per test, so their first load waits for the frame.
    for (const char* f : {"fx", "fx2", "o0", "o1", "o2"}) {
      dir_.Write(std::string("Spine/") + f + "/" + f + "_SkeletonData.asset", kSkeleton);
      dir_.Write(std::string("Spine/") + f + "/" + f + "_Material.mat", kMaterial);
    }
    // Here slots is a number and not a list, so the data cannot be read although its config row
    // and its material exist. That separates a failed load from a missing row.
    dir_.Write("Spine/broken/broken_SkeletonData.asset", R"({"skeleton": {"slots": 3}})");
    dir_.Write("Spine/broken/broken_Material.mat", kMaterial);
    dir_.Png("Img/pic.png", 64, 32);
    // pic2 and pic3 are each requested once, in the overtaking steps, so their loads are still
    // pending when the test interferes.
    dir_.Png("Img/pic2.png", 10, 20);
    dir_.Png("Img/pic3.png", 10, 20);
    dir_.Write("Map/r.json", map_test::MapJson(10, 5, 100, -30, 0, 0, 0, kCells));
    // Opening comes last, since the content has to be complete by then.
    Open();
  }
  template <class T>
  static T Await(Task<T> t) {
    // The limit of 20 frames turns a task that never ends into a failed expectation instead of an
    // endless loop.
    for (int i = 0; i < 20 && !t.IsCompleted(); ++i) Application::Get().Step(1 / 60.f);
    EXPECT_TRUE(t.IsCompleted());
    return t.Result();
  }
  std::shared_ptr<CommonImageHolder> Make() { return Await(CommonImageHolder::Create()); }
  static size_t Updates() { return Updatable::UpdatableMgr::Inst()->UpdateCount(); }
  // Calls the registry directly and does not step the application, so animation time moves only by
  // the dt given here.
  static void Tick(float dt) { Updatable::UpdatableMgr::Inst()->Update(dt); }
  static Vector2 Pivot(CommonImageHolder& h) { return h.GetImage()->rectTransform()->pivot(); }
  static Vector3 ImageScale(CommonImageHolder& h) { return h.GetImage()->gameObject()->localScale(); }
};

TEST_F(ImageHolderTest, PicturesFromALocationAndFromTheCellCache) {
  LogCapture log;
  auto h = Make();
  ASSERT_NE(h->GetImage(), nullptr);
  // Position and alpha are moved off their defaults first, to show that InitImage puts them back
  // to the origin and to 1.
  h->GetImage()->gameObject()->SetLocalPosition({5, 5, 0});
  h->SetAlpha(0.3f);
  EXPECT_TRUE(Await(h->InitImage("Img/pic.png")));
  auto sprite = h->GetImage()->sprite();
  ASSERT_NE(sprite, nullptr);
  // The sprite covers the whole 64 x 32 texture, and the image takes that as its size in pixels.
  EXPECT_EQ(sprite->rect().width, 64);
  EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100);
  EXPECT_EQ(h->GetImage()->rectTransform()->sizeDelta(), (Vector2{64, 32}));
  EXPECT_EQ(h->GetImage()->gameObject()->localPosition(), (Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(h->GetAlpha(), 1);
  EXPECT_FALSE(Await(h->InitImage("Img/none.png")));
  EXPECT_EQ(h->GetImage()->sprite(), sprite) << "a texture that does not load changes nothing";

  // the cell cache
  auto cached = Sprite::Create(Sprite::CreateTexture(8, 8, {1, 1, 1, 1}), {0, 0, 8, 6}, {0.5f, 0.5f});
  MapMgr::Inst()->CellResCache[7] = cached;
  EXPECT_TRUE(h->InitCfg(7));
  EXPECT_EQ(h->GetImage()->sprite(), cached);
  // Cell 5 has no cache entry: the call answers false and logs one line with the index.
  EXPECT_FALSE(h->InitCfg(5));
  EXPECT_EQ(log.Count("CommonImageHolder.InitCfg 找不到精灵！5"), 1);
  EXPECT_EQ(h->GetImage()->sprite(), cached) << "the previous sprite stays";

  // overtaken: by a recycle, by a newer call
  auto slow = h->InitImage("Img/pic2.png");
  ASSERT_FALSE(slow.IsCompleted());
  // InitCfg finishes at once, while the file load is still under way. The older task then answers
  // false on completion.
  EXPECT_TRUE(h->InitCfg(7));
  EXPECT_FALSE(Await(std::move(slow)));
  EXPECT_EQ(h->GetImage()->sprite(), cached) << "the older load does not replace the newer picture";
  auto h2 = Make();
  // The pointer is taken before the recycle, because GetImage answers null afterwards.
  Image* parked = h2->GetImage();
  auto late = h2->InitImage("Img/pic3.png");
  ASSERT_FALSE(late.IsCompleted());
  h2->Recycle(false);
  EXPECT_FALSE(Await(std::move(late)));
  // The parked image must stay empty, or the next holder of this pooled object would start with a
  // foreign picture.
  EXPECT_EQ(parked->sprite(), nullptr);
  h->Recycle(true);
}

TEST_F(ImageHolderTest, OffsetsFoldByTheBaseCellIndex) {
  auto h = Make();
  // no map yet: the default offset
  h->SetOffsetByCellIndexAndType(17, 1);
  EXPECT_EQ(Pivot(*h), (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(ImageScale(*h), (Vector3{1, 1, 1}));
  ASSERT_EQ(Load("r", 0, 1, 3), "");
  // The base map is 10 cells wide and repeats 3 times, so index 47 is row 1, column 17 of the wide
  // map, and column 17 folds to 7.
  ASSERT_EQ(MapMgr::Inst()->MapSizeX(), 30);
  struct Case {
    int index, type;
    bool left;
    Vector2 pivot;
    Vector3 scale;
  } cases[] = {
      {47, 1, false, {0.2f, 0.8f}, {1.5f, 2, 1}},  // 1 x 10 + (17 mod 10) = 17
      {17, 1, true, {0.2f, 0.8f}, {-1.5f, 2, 1}},  // facing left flips the other way to SetDirection
      {77, 1, false, {0.5f, 0.5f}, {1, 1, 1}},     // 2 x 10 + (17 mod 10) = 27: a default cell
      {47, 2, false, {0.5f, 0.5f}, {1, 1, 1}},     // no offset of that type
      {-1, 1, false, {0.5f, 0.5f}, {1, 1, 1}},    {-1, 1, true, {0.5f, 0.5f}, {-1, 1, 1}},
      {150, 1, false, {0.5f, 0.5f}, {1, 1, 1}},  // folded past the cell list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The direction has to be set before the offset, because the offset call reads it to choose
    // the sign of the x scale.
    h->SetDirection(c.left);
    h->SetOffsetByCellIndexAndType(c.index, c.type);
    int folded = MapMgr::Inst()->GetBaseCellIndex(c.index);
    // The pivot and scale in the table count only on a hit. In the other cases the default pivot
    // is expected, with a scale of 1 whose x is negative when facing left.
    bool hit = c.index >= 0 && folded == 17 && c.type == 1;
    EXPECT_EQ(Pivot(*h), hit ? c.pivot : (Vector2{0.5f, 0.5f}));
    Vector3 want = hit ? c.scale : Vector3{c.left ? -1.f : 1.f, 1, 1};
    EXPECT_EQ(ImageScale(*h), want);
  }
  EXPECT_EQ(MapMgr::Inst()->GetBaseCellIndex(47), 17);
  // SetDirection after the offset decides the flip
  h->SetDirection(true);
  EXPECT_GT(ImageScale(*h).x, 0);
  // Starting from a negative x shows that SetDirection sets the sign and does not multiply: true
  // gives 2, false gives -2, and y and z are kept.
  h->GetImage()->gameObject()->SetLocalScale({-2, 3, 1});
  h->SetDirection(true);
  EXPECT_EQ(ImageScale(*h), (Vector3{2, 3, 1}));
  h->SetDirection(false);
  EXPECT_EQ(ImageScale(*h), (Vector3{-2, 3, 1}));
  h->Recycle(true);
}

TEST_F(ImageHolderTest, OverOptionsAndScaleIn) {
  for (int option = 0; option <= 3; ++option) {
    SCOPED_TRACE(option);
    auto h = Make();
    GameObject* parent = GameObject::Create("parent");
    h->SetParent(parent);
    // The handle tells whether the object survived, which option 3 needs; the raw image pointer is
    // not read in that case.
    Handle<GameObject> root(h->GameObject());
    Image* image = h->GetImage();
    // SetScale stores the target that DoScaleIn grows towards, starting from 0.
    h->SetScale(1, 1);
    h->DoFadeOut(option);
    h->DoScaleIn();
    // Fade and scale-in share a single registration.
    EXPECT_EQ(Updates(), 1u);
    Tick(0.05f);  // scale 0.5
    EXPECT_EQ(image->gameObject()->localScale(), (Vector3{0.5f, 0.5f, 1}));
    // Reaching alpha 0 does not end the fade yet; the next tick finds it at 0 and carries out the
    // option.
    Tick(1.0f);  // alpha to 0, scale 1.5 > target
    EXPECT_FLOAT_EQ(h->GetAlpha(), 0);
    Vector3 before = image->gameObject()->localScale();
    Tick(0.05f);  // the fade ends
    // With option 0 both animations are over, and with the others the holder has given up its
    // object, so nothing is left to tick in either case.
    EXPECT_EQ(Updates(), 0u);
    switch (option) {
      case 0:
        EXPECT_FALSE(h->GameObjectInvalid());
        EXPECT_EQ(image->gameObject()->localScale(), (Vector3{1, 1, 1})) << "the scale-in ends in that frame";
        break;
      case 1:
      case 2:
        EXPECT_TRUE(h->Recycled());
        // Option 1 parks the object where it hangs, while option 2 also takes it off its parent.
        EXPECT_EQ(root->parent(), option == 1 ? parent : nullptr);
        EXPECT_EQ(image->gameObject()->localScale(), before) << "the parked picture is left alone";
        break;
      case 3:
        EXPECT_FALSE(root);
        break;
    }
    h->Recycle(true);
    GameObject::Destroy(parent);
  }
  // edge cases of the scale and the alpha
  auto h = Make();
  // No SetScale came first, so the target is 0 and the scale-in is over after one tick, with z at
  // 1.
  h->DoScaleIn();
  Tick(0.016f);
  EXPECT_EQ(ImageScale(*h), (Vector3{0, 0, 1}));
  EXPECT_FALSE(h->scaling());
  Tick(0.016f);
  EXPECT_EQ(Updates(), 0u);
  // Alpha is held within 0 to 1: 1.7 reads back as 1 and -0.2 as 0.
  h->SetAlpha(1.7f);
  EXPECT_FLOAT_EQ(h->GetAlpha(), 1);
  h->SetAlpha(-0.2f);
  EXPECT_FLOAT_EQ(h->GetAlpha(), 0);
  h->SetPos(3, 4);
  EXPECT_EQ(h->GetPos(), (Vector2{3, 4}));
  h->SetPosByV2({5, 6});
  EXPECT_EQ(h->GetPos(), (Vector2{5, 6}));
  h->SetSize(30, 40);
  EXPECT_EQ(h->GetImage()->rectTransform()->sizeDelta(), (Vector2{30, 40}));
  h->SetEulerAngle({0, 0, 90});
  EXPECT_NEAR(h->LocalEulerAngles().z, 90, 1e-3);
  h->Recycle(false);
  // A recycled holder has no image any more and reports the default alpha of 1.
  EXPECT_EQ(h->GetImage(), nullptr);
  EXPECT_FLOAT_EQ(h->GetAlpha(), 1);
}

TEST_F(ImageHolderTest, EffectSkeletons) {
  auto h = Make();
  EXPECT_FALSE(Await(h->InitEffSpine(999)));  // no row: nothing made
  EXPECT_EQ(h->EffSpineHolder(), nullptr);
  EXPECT_EQ(h->EffFileId(), 0);

  EXPECT_TRUE(Await(h->InitEffSpine(100)));
  auto first = h->EffSpineHolder();
  ASSERT_NE(first, nullptr);
  // The effect is a holder of its own, hung under the image holder's object.
  EXPECT_EQ(first->Parent(), h->GameObject());
  EXPECT_EQ(h->EffFileId(), 100);

  // a replaced effect goes back to its pool
  EXPECT_TRUE(Await(h->InitEffSpine(101)));
  EXPECT_TRUE(first->Recycled());
  auto second = h->EffSpineHolder();
  EXPECT_NE(second, first);

  // the skeleton's own answer: its data does not load
  EXPECT_FALSE(Await(h->InitEffSpine(104)));
  // The old effect is given back even though its replacement fails, so a failed call does not
  // bring the earlier one back.
  EXPECT_TRUE(second->Recycled());

  // overtaken by a newer call: the older one recycles what it made
  auto older = h->InitEffSpine(110);
  ASSERT_FALSE(older.IsCompleted());
  // Both loads are now in flight. The later call owns the result, whichever of them is awaited
  // first.
  auto newer = h->InitEffSpine(111);
  EXPECT_FALSE(Await(std::move(older)));
  EXPECT_TRUE(Await(std::move(newer)));
  auto kept = h->EffSpineHolder();
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->Recycled());

  // recycling the image recycles its effect
  h->Recycle(true);
  EXPECT_TRUE(kept->Recycled());
  EXPECT_EQ(h->EffSpineHolder(), nullptr);
  EXPECT_EQ(h->EffFileId(), 0);

  // overtaken by a recycle
  auto h2 = Make();
  auto late = h2->InitEffSpine(112);
  ASSERT_FALSE(late.IsCompleted());
  h2->Recycle(false);
  EXPECT_FALSE(Await(std::move(late)));
  // The finished load must not attach an effect to a holder that has already given up its object.
  EXPECT_EQ(h2->EffSpineHolder(), nullptr);
}

}  // namespace
