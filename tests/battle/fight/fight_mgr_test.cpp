/*
 * Exercises the fight manager's three jobs: sorting scene objects for display, easing the camera,
 * and keeping UI components on top of world positions. Sort tests register objects through Add,
 * run a sort and read the names back through Order. FollowTest extends the same fixture with a
 * camera and a UI panel. Most tests first build a scene, because without one the manager keeps
 * values but moves nothing.
 */
#include "src/battle/fight/fight_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/gobject.h"
#include "engine/ui/groot.h"
#include "tests/battle/fight/fight_test_util.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Type = DynamicSortDisplayObjectType;

namespace {

class FightMgrTest : public test_support::WorldFixture {
 protected:
  FightMgr& mgr() { return *FightMgr::Inst(); }
  // Places the object before registering it. The defaults stand for no cell and no sort height.
  GameObject* Add(const char* name, Type type, Vector3 pos, int cell = -1, float sortY = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLocalPosition(pos);
    mgr().AddToDynamicSortLayer(go->transform(), static_cast<int>(type), cell, sortY);
    return go;
  }
  // Names in list order, first sorted first.
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (auto& r : mgr().sortList()) out.push_back(r->transform->gameObject()->name());
    return out;
  }
};

TEST_F(FightMgrTest, SortOrdersByTheRules) {
  fight_test::BuiltScene::Make(mgr());
  struct Row {
    const char* what;
    std::vector<std::tuple<const char*, Type, Vector3, float>> objects;
    std::vector<std::string> order;
  };
  // Each row lists its objects in registration order and the order expected after sorting. The
  // drop item rows show that its own y is not used: at y 0 with sort height 120 it precedes an
  // object at 100, and at y 500 with sort height 0 it follows it.
  const std::vector<Row> rows = {
      {"same y: larger x first",
       {{"a", Type::Charactor, {1, 5, 0}, 0}, {"b", Type::Charactor, {9, 5, 0}, 0}},
       {"b", "a"}},
      {"larger y first",
       {{"a", Type::Charactor, {0, 1, 0}, 0}, {"b", Type::Other, {0, 7, 0}, 0}},
       {"b", "a"}},
      {"same place: smaller type first",
       {{"a", Type::Other, {3, 3, 0}, 0}, {"b", Type::Footmark, {3, 3, 0}, 0}},
       {"b", "a"}},
      {"skill effects after every other non-floor",
       {{"fx", Type::SkillEffect, {0, 900, 0}, 0}, {"low", Type::Charactor, {0, -900, 0}, 0}},
       {"low", "fx"}},
      {"drop item sorts at its sort height",
       {{"drop", Type::DropItem, {0, 0, 0}, 120}, {"mid", Type::Charactor, {0, 100, 0}, 0}},
       {"drop", "mid"}},
      {"drop item without one sorts at 0",
       {{"drop", Type::DropItem, {0, 500, 0}, 0}, {"mid", Type::Charactor, {0, 100, 0}, 0}},
       {"mid", "drop"}},
      {"NaN height below every number",
       {{"nan", Type::Charactor, {0, std::numeric_limits<float>::quiet_NaN(), 0}, 0},
        {"low", Type::Charactor, {0, -1e30f, 0}, 0}},
       {"low", "nan"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto& [name, type, pos, sortY] : row.objects) Add(name, type, pos, -1, sortY);
    mgr().SortDisplayObjects();
    EXPECT_EQ(Order(), row.order);
    // Walks a copy of the child list, since destroying a child may change the list being read.
    for (auto* c : std::vector<GameObject*>(mgr().DynamicSortScaler->gameObject()->children()))
      GameObject::Destroy(c);
    // This second sort removes the records of the destroyed objects, so the next row starts with
    // an empty list.
    mgr().SortDisplayObjects();
    EXPECT_TRUE(mgr().sortList().empty());
  }
}

TEST_F(FightMgrTest, FloorsStayPutAndNumberThemselves) {
  auto scene = fight_test::BuiltScene::Make(mgr());
  GameObject* floorLayer = GameObject::Create("FloorLayer", scene.staticScaler);
  std::vector<GameObject*> floors;
  // Registered out of order, so the expected 2, 5, 7 can only come from sorting by cell.
  for (int cell : {7, 2, 5}) {
    GameObject* f = GameObject::Create("f" + std::to_string(cell), floorLayer);
    mgr().AddToDynamicSortLayer(f->transform(), static_cast<int>(Type::Floor), cell);
    floors.push_back(f);
  }
  GameObject* hero = Add("hero", Type::Charactor, {0, 0, 0});
  // Its y is below the hero's, which alone would place it later; it still comes first, so the type
  // None outranks height.
  GameObject* none = Add("none", Type::None, {0, -50, 0});
  mgr().SortDisplayObjects();
  EXPECT_EQ(Order(), (std::vector<std::string>{"none", "hero", "f2", "f5", "f7"}));
  // Floors are ordered within the layer they already have, while the other objects are moved under
  // the dynamic sort layer.
  for (auto* f : floors) EXPECT_EQ(f->parent(), floorLayer);
  EXPECT_EQ(hero->parent(), scene.dynamicSort);
  EXPECT_EQ(floorLayer->GetChild(0)->name(), "f2");
  EXPECT_EQ(floorLayer->GetChild(2)->name(), "f7");
  // Floors count from 0 in their own layer: f2 is third in the whole list but has index 0, and f7
  // is fifth with index 2.
  EXPECT_EQ(mgr().sortList()[2]->lastSiblingIndex, 0);
  EXPECT_EQ(mgr().sortList()[4]->lastSiblingIndex, 2);
  EXPECT_EQ(none->GetSiblingIndex(), 0);
  EXPECT_EQ(hero->GetSiblingIndex(), 1);
}

// Standard sorting has undefined behaviour with a comparator that breaks these rules. NaN is the
// usual trap: with a plain < it ties with both 0 and 10, though those two do not tie with each
// other.
TEST_F(FightMgrTest, ComparatorIsAStrictWeakOrderOnAMixedList) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<DynamicSortDisplayObjectInfo> v;
  int id = 1;
  // Six types, three heights and two x values make 36 records, enough to try every triple.
  for (Type t : {Type::None, Type::Floor, Type::Charactor, Type::SkillEffect, Type::DropItem, Type::Other})
    for (float y : {0.f, 10.f, nan})
      for (float x : {0.f, 5.f}) {
        DynamicSortDisplayObjectInfo r;
        r.type = t;
        r.position = {x, y, 0};
        r.cellIndex = static_cast<int>(x);
        r.instanceID = id++ % 7;  // ties of instance ids too
        v.push_back(r);
      }
  auto lt = [](const auto& a, const auto& b) { return FightMgr::SortsBefore(a, b); };
  auto eq = [&](const auto& a, const auto& b) { return !lt(a, b) && !lt(b, a); };
  // Counts violations so that a broken comparator gives one failure instead of thousands.
  int failures = 0;
  for (auto& a : v) {
    // No record may sort before itself.
    if (lt(a, a)) ++failures;
    for (auto& b : v) {
      // Two records may not each sort before the other.
      if (lt(a, b) && lt(b, a)) ++failures;
      for (auto& c : v) {
        // Order must carry over from a, b and b, c to a, c.
        if (lt(a, b) && lt(b, c) && !lt(a, c)) ++failures;
        // Ties must carry over in the same way; this is the check that a plain NaN comparison
        // would fail.
        if (eq(a, b) && eq(b, c) && !eq(a, c)) ++failures;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(FightMgrTest, RegisteringTwiceKeepsOneRecordWithTheLastValues) {
  fight_test::BuiltScene::Make(mgr());
  GameObject* go = Add("drop", Type::Charactor, {0, 0, 0});
  // Registers the same transform again with another type, cell and sort height; the record must be
  // updated, not doubled.
  mgr().AddToDynamicSortLayer(go->transform(), static_cast<int>(Type::DropItem), 4, 120);
  ASSERT_EQ(mgr().sortList().size(), 1u);
  // The reference is read again after the sort, which relies on the list keeping the same record
  // object.
  const auto& r = *mgr().sortList()[0];
  EXPECT_EQ(r.type, Type::DropItem);
  EXPECT_EQ(r.cellIndex, 4);
  EXPECT_EQ(r.sortY, 120);
  // Stays 0 until a sort has handled the record.
  EXPECT_EQ(r.lastInstanceID, 0);
  mgr().SortDisplayObjects();
  // For a drop item the sort puts the sort height in place of the object's own y of 0.
  EXPECT_EQ(r.position.y, 120);
  EXPECT_EQ(r.lastInstanceID, go->transform()->GetInstanceID());
}

TEST_F(FightMgrTest, ADestroyedObjectLeavesAtTheNextSortAndForgetsItsKey) {
  fight_test::BuiltScene::Make(mgr());
  GameObject* gone = Add("gone", Type::Charactor, {0, 0, 0});
  GameObject* kept = Add("kept", Type::Charactor, {0, 1, 0});
  // Read while the object still exists, because the key is needed after its destruction.
  int goneId = gone->transform()->GetInstanceID();
  kept->SetActive(false);  // deactivated objects stay in the list
  GameObject::Destroy(gone);
  // Destroyed before its first sort: its key must still be forgotten.
  mgr().SortDisplayObjects();
  EXPECT_EQ(Order(), std::vector<std::string>{"kept"});
  EXPECT_FALSE(mgr().IsSortRegistered(goneId));
  EXPECT_TRUE(mgr().IsSortRegistered(kept->transform()->GetInstanceID()));
}

// No scene is built here, so the sort has no layer to move the child into.
TEST_F(FightMgrTest, WithoutASceneObjectsKeepTheirParentAndValuesAreKept) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent);
  mgr().AddToDynamicSortLayer(child->transform(), static_cast<int>(Type::Charactor));
  mgr().SortDisplayObjects();
  EXPECT_EQ(child->parent(), parent);
  mgr().SetScale(2);
  mgr().SetCameraPos(3, 4, true);
  EXPECT_EQ(mgr().Scale, 2);
  // The scaled position is the given one times the scale: (3, 4) at scale 2 is (6, 8).
  EXPECT_EQ(mgr().CameraPositionScaled, (Vector3{6, 8, 0}));
  EXPECT_THROW(mgr().WorldToScreenPoint({}), FightSceneError);
  EXPECT_THROW(mgr().AddToDynamicSortLayer(nullptr, 6), FightSceneError);
  mgr().Update(1 / 60.f);  // no camera: nothing to move, nothing thrown
}

// Each update covers 5% of the distance left: towards x = 200 the camera goes 0, 10, then 10 + 190
// * 0.05 = 19.5.
TEST_F(FightMgrTest, CameraEasesFivePercentPerFrameAndStops) {
  auto scene = fight_test::BuiltScene::Make(mgr());
  scene.camera->SetLocalPosition({});
  mgr().SetScale(2);
  mgr().SetCameraPos(100, 50);
  EXPECT_EQ(mgr().CameraPositionScaled, (Vector3{200, 100, 0}));
  mgr().Update(1 / 60.f);
  EXPECT_TRUE(mgr().CameraMoving);
  EXPECT_FLOAT_EQ(scene.camera->localPosition().x, 10);
  EXPECT_FLOAT_EQ(scene.camera->localPosition().y, 5);
  mgr().Update(1 / 60.f);
  EXPECT_FLOAT_EQ(scene.camera->localPosition().x, 19.5f);
  int frames = 2;
  // The cap makes a camera that never settles fail the test instead of hanging it. From about 224
  // units away, 5% a frame needs some 194 frames to come within 0.011.
  while (mgr().CameraMoving && frames < 1000) {
    mgr().Update(1 / 60.f);
    ++frames;
  }
  EXPECT_LT(frames, 1000);
  Vector3 d = scene.camera->localPosition() - Vector3{200, 100, 0};
  EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y), 0.011f);
  Vector3 before = scene.camera->localPosition();
  // Once settled, a further update must not move the camera at all.
  mgr().Update(1 / 60.f);
  EXPECT_EQ(scene.camera->localPosition(), before);
  // The scale applies to x and y; z stays 1.
  for (auto* layer : {mgr().EffectScaler.Get(), mgr().ElfScaler.Get(), mgr().DynamicSortScaler.Get()})
    EXPECT_EQ(layer->localScale(), (Vector3{2, 2, 1}));
}

TEST_F(FightMgrTest, SortRunsEveryIntervalPlusOneFrames) {
  fight_test::BuiltScene::Make(mgr());
  GameObject* a = Add("a", Type::Charactor, {0, 0, 0});
  Add("b", Type::Charactor, {0, 9, 0});
  mgr().dynamicSortEnabled = true;
  int firstSortFrame = -1;
  // Sorting puts b, at y 9, before a, at y 0, so a reaching index 1 marks the first sort. A sort
  // later than frame 8 leaves -1 and fails as well.
  for (int f = 1; f <= 8 && firstSortFrame < 0; ++f) {
    mgr().Update(1 / 60.f);
    if (a->GetSiblingIndex() == 1) firstSortFrame = f;
  }
  EXPECT_EQ(firstSortFrame, 8);
}

// Adds a camera and a panel with one component to the fight fixture. The component needs a parent
// because follow positions are set in the parent's space.
class FollowTest : public FightMgrTest {
 protected:
  void SetUp() override {
    FightMgrTest::SetUp();
    scene_ = fight_test::BuiltScene::Make(mgr());
    scene_.camera->SetLocalPosition({0, 0, -100});
    panel_ = std::make_shared<engine::ui::GComponent>();
    engine::ui::GRoot::inst()->AddChild(panel_);
    comp_ = std::make_shared<engine::ui::GComponent>();
    panel_->AddChild(comp_);
  }
  void TearDown() override {
    // The components are released before the base fixture takes the world down.
    comp_.reset();
    panel_.reset();
    FightMgrTest::TearDown();
  }
  fight_test::BuiltScene scene_;
  std::shared_ptr<engine::ui::GComponent> panel_, comp_;
};

TEST_F(FollowTest, PlacesOnWholePixelsHalvesToEven) {
  // The camera at the origin sees world (0, 0) at the screen centre; the
  // stage point of world (x, y) is (540 + x, 960 - y).
  struct Row {
    Vector2 world, uiOffset;
    bool useFloat;
    Vector2 expected;
  };
  // Halves go to the even neighbour: stage x 10 plus 0.5 gives 10.5 and becomes 10, while 3.5
  // becomes 4. With useFloat the fraction is kept.
  const Row rows[] = {
      {{-530, 940}, {0.5f, 2.5f}, false, {10, 22}},  // (10, 20) + (0.5, 2.5)
      {{-530, 940}, {0.5f, 2.5f}, true, {10.5f, 22.5f}}, {{-538, 960}, {0.5f, 0}, false, {2, 0}},  // 2.5 -> 2
      {{-543, 960}, {0.5f, 0}, false, {-2, 0}},    // -2.5 -> -2
      {{-536.5f, 956.5f}, {0, 0}, false, {4, 4}},  // 3.5 -> 4
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.world.x << "," << r.world.y);
    auto c = std::make_shared<engine::ui::GComponent>();
    panel_->AddChild(c);
    // The z of 77 is there to show that depth does not change the result.
    mgr().TryAddFairyGUIObjectFollowWorldPos(c, {r.world.x, r.world.y, 77}, {}, r.uiOffset, r.useFloat);
    mgr().UpdateFairyGUIFollows();
    EXPECT_EQ(c->x(), r.expected.x);
    EXPECT_EQ(c->y(), r.expected.y);
    c->Dispose();
    // After the disposal this update drops the follow, so the list is empty once all rows have
    // run.
    mgr().UpdateFairyGUIFollows();
  }
  EXPECT_TRUE(mgr().followList().empty());
}

TEST_F(FollowTest, ParentSpaceAndOffsetsApply) {
  panel_->SetXY(100, 50);
  panel_->SetScale(2, 2);
  GameObject* owner = GameObject::Create("owner");
  owner->SetPosition({-440, 910, 0});  // stage (100, 50) before the offset
  // The first offset is in world units and is added before the conversion. World y grows upwards
  // and stage y downwards, so -40 moves the stage point from 50 to 90. The second offset is added
  // last, in the panel's own units, and is not divided by its scale.
  mgr().TryAddFairyGUIObjectFollowTransform(comp_, owner->transform(), {20, -40, 0}, {1, 1});
  mgr().UpdateFairyGUIFollows();
  EXPECT_EQ(comp_->x(), 11);  // (120 - 100) / 2 + 1
  EXPECT_EQ(comp_->y(), 21);  // (90 - 50) / 2 + 1
  // A second request for the same component is ignored.
  mgr().TryAddFairyGUIObjectFollowWorldPos(comp_, {}, {}, {});
  EXPECT_EQ(mgr().followList().size(), 1u);
}

TEST_F(FollowTest, ADestroyedOwnerDropsTheFollowAndFreesTheComponent) {
  GameObject* owner = GameObject::Create("owner");
  mgr().TryAddFairyGUIObjectFollowTransform(comp_, owner->transform(), {}, {});
  GameObject::Destroy(owner);
  mgr().Update(1 / 60.f);
  EXPECT_TRUE(mgr().followList().empty());
  // A repeated request is ignored while a follow exists, so its being accepted here proves that
  // the dropped one released the component. World (-540, 960) is stage (0, 0).
  mgr().TryAddFairyGUIObjectFollowWorldPos(comp_, {-540, 960, 0}, {}, {});
  ASSERT_EQ(mgr().followList().size(), 1u);
  mgr().Update(1 / 60.f);
  EXPECT_EQ(comp_->x(), 0);
  // Without a parent the component is left alone but kept.
  comp_->RemoveFromParent();
  // With no parent there is no space to convert into, so this value must survive the update.
  comp_->SetXY(5, 5);
  mgr().Update(1 / 60.f);
  EXPECT_EQ(comp_->x(), 5);
  EXPECT_EQ(mgr().followList().size(), 1u);
  EXPECT_THROW(mgr().TryAddFairyGUIObjectFollowWorldPos(nullptr, {}, {}, {}), FightSceneError);
}

TEST_F(FightMgrTest, ClearTransformChildrenDestroysEveryChild) {
  GameObject* p = GameObject::Create("p");
  for (int i = 0; i < 3; ++i) GameObject::Create("c", p);
  // The cast picks the GameObject overload, which a bare nullptr would leave open; a null parent
  // must be ignored.
  mgr().ClearTransformChildren(static_cast<GameObject*>(nullptr));
  mgr().ClearTransformChildren(p);
  EXPECT_EQ(p->childCount(), 0);
}

}  // namespace
