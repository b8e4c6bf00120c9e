/*
 * Drives small concrete holders through creation, recycling and destruction, and checks what each
 * step leaves in the GameObject pool, in the object itself and in the per-frame registry. The
 * fixture packs one template and opens it offline, and Create turns a holder type into a finished
 * holder. Pool and registry are singletons shared by the holders of a test, so each count asserted
 * depends on the steps run before it.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using GOHolder::AbstractGameObjectHolder;

namespace {

constexpr const char kPath[] = "Prefabs/A_Common/TestThing.prefab";

/// A per-frame holder of a test template, as the concrete holders are built.
class TestHolder : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* GameObjectPath = kPath;
  const char* TemplatePath() const override { return GameObjectPath; }
  void ParsePropertys() override {
    ++parsed;
    // Finding Body/Head needs the instantiated object, so a non-null child shows that parsing ran
    // after the object was attached.
    child = FindTransform("Body/Head");
  }
  void Start() override { ++started; }
  void Update(float) override {
    // The holder takes itself off the registry on its next tick, which covers an object that was
    // destroyed without a call on the holder.
    if (GameObjectInvalid()) Updatable::UpdatableMgr::Inst()->TryOff(this);
  }
  int parsed = 0, started = 0;
  engine::GameObject* child = nullptr;
};

// Its path is never written to the content directory, so its template load has to fail.
class MissingHolder : public AbstractGameObjectHolder {
 public:
  static constexpr const char* GameObjectPath = "Prefabs/A_Common/Nope.prefab";
  const char* TemplatePath() const override { return GameObjectPath; }
};

class HolderTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_.Prefab(kPath, "TestThing", R"([{"name": "Body", "children": [{"name": "Head"}]}])");
    // Packing must follow the last write, and OpenOffline needs the packed output. A failed
    // assertion here also keeps the test body from running.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  template <class H>
  std::shared_ptr<H> Create() {
    auto t = GOHolder::CreateHolder<H>();
    // A template still loading gets one frame; a holder that is ready at once costs none.
    if (!t.IsCompleted()) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  static size_t Updates() { return Updatable::UpdatableMgr::Inst()->UpdateCount(); }
  content_test::ContentDir dir_;
};

TEST_F(HolderTest, LifeCycleTable) {
  auto* pool = GameObjectPool::Instance();
  LogCapture log;

  // create
  auto h = Create<TestHolder>();
  ASSERT_NE(h, nullptr);
  GameObject* go = h->GameObject();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(h->Transform(), go);
  EXPECT_FALSE(h->Recycled());
  EXPECT_FALSE(h->GameObjectInvalid());
  EXPECT_EQ(h->parsed, 1);
  EXPECT_EQ(h->started, 1);
  EXPECT_NE(h->child, nullptr);
  // Registered by hand, so that the count of 0 after the recycle shows that Recycle unregisters
  // the holder.
  Updatable::UpdatableMgr::Inst()->TryOn(h.get());

  // recycle
  h->Recycle(false);
  EXPECT_TRUE(h->Recycled());
  EXPECT_TRUE(h->GameObjectInvalid());
  EXPECT_EQ(h->GameObject(), nullptr);
  EXPECT_EQ(pool->ParkedCount(kPath), 1u);
  // The raw pointer is still good here because a recycled object is parked inactive, not
  // destroyed.
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(Updates(), 0u);

  // recycle again: nothing more is parked
  h->Recycle(true);
  EXPECT_TRUE(h->Recycled());
  EXPECT_EQ(pool->ParkedCount(kPath), 1u);

  // destroy after recycle: the parked object survives
  Handle<GameObject> parked(go);
  h->Destroy();
  EXPECT_TRUE(parked);
  EXPECT_EQ(pool->ParkedCount(kPath), 1u);

  // the next holder takes the parked object, where it was parked
  auto h2 = Create<TestHolder>();
  EXPECT_EQ(h2->GameObject(), go);
  // Creation does not reset the position of a reused object, so whoever takes a holder has to
  // place it.
  EXPECT_EQ(h2->LocalPosition(), (Vector3{99999, 99999, 0}));

  // destroy
  Updatable::UpdatableMgr::Inst()->TryOn(h2.get());
  h2->Destroy();
  EXPECT_FALSE(parked);
  EXPECT_TRUE(h2->GameObjectInvalid());
  // Destroyed and recycled are separate states: the later Recycle only sets the flag, and with no
  // object left it parks nothing.
  EXPECT_FALSE(h2->Recycled());
  EXPECT_EQ(Updates(), 0u);
  h2->Recycle(false);
  EXPECT_TRUE(h2->Recycled());
  EXPECT_EQ(pool->ParkedCount(kPath), 0u);

  // destroyed from outside (its parent went)
  auto h3 = Create<TestHolder>();
  GameObject* parent = GameObject::Create("parent");
  h3->SetParent(parent);
  Updatable::UpdatableMgr::Inst()->TryOn(h3.get());
  // Destroying the parent takes the child along. The holder reads as invalid at once but stays
  // registered until its own Update runs.
  GameObject::Destroy(parent);
  EXPECT_TRUE(h3->GameObjectInvalid());
  Application::Get().Step(1 / 60.f);
  Updatable::UpdatableMgr::Inst()->Update(1 / 60.f);
  EXPECT_EQ(Updates(), 0u) << "an invalid per-frame holder leaves the registry";
  h3->Recycle(true);
  EXPECT_TRUE(h3->Recycled());
  EXPECT_EQ(pool->ParkedCount(kPath), 0u);
  h3->Destroy();
  EXPECT_TRUE(log.Texts(LogType::Error).empty());
  EXPECT_TRUE(log.Texts(LogType::Warning).empty());
}

TEST_F(HolderTest, RecycledHolderLeavesTheNextOwnerAlone) {
  auto old = Create<TestHolder>();
  // The parked object goes to the next holder, so both holders have now dealt with the same
  // GameObject.
  old->Recycle(true);
  auto now = Create<TestHolder>();
  GameObject* go = now->GameObject();
  ASSERT_NE(go, nullptr);
  now->SetName("mine");
  now->SetLocalPosition({1, 2, 3});
  now->SetLayer("UI", true);

  // Every value written through the old holder differs from what the new owner set, so a write
  // that got through would show below.
  old->SetActive(false);
  old->SetName("stolen");
  old->SetLocalPosition({9, 9, 9});
  old->SetLocalScale_V2({5, 5});
  old->SetLayer("Water", true);
  old->SetParent(GameObject::Create("elsewhere"));
  old->Destroy();
  // Without an object the getters answer defaults: empty name, inactive, null parent, zero
  // position.
  EXPECT_EQ(old->Name(), "");
  EXPECT_FALSE(old->Active());
  EXPECT_EQ(old->Parent(), nullptr);
  EXPECT_EQ(old->LocalPosition(), Vector3{});
  EXPECT_EQ(old->FindTransform("Body"), nullptr);

  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(go->name(), "mine");
  EXPECT_EQ(go->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(go->localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(go->layer(), 5);
  EXPECT_EQ(go->parent(), nullptr);
}

TEST_F(HolderTest, SetLayerAndTransformAccessors) {
  auto h = Create<TestHolder>();
  GameObject* root = h->GameObject();
  GameObject* body = root->FindChild("Body");
  GameObject* head = root->FindChild("Body/Head");
  h->SetLayer("UI", false);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(body->layer(), 0);
  h->SetLayer("Water", true);
  EXPECT_EQ(root->layer(), 4);
  // With true the layer goes down the whole tree, here two levels to Head; with false only the
  // root changed.
  EXPECT_EQ(body->layer(), 4);
  EXPECT_EQ(head->layer(), 4);
  LogCapture log;
  h->SetLayer("NoSuchLayer", true);
  EXPECT_EQ(root->layer(), 4);
  EXPECT_EQ(head->layer(), 4);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);

  // The two-value setters write 0 to z, for the scale as well as for the position.
  h->SetLocalScale_V2({2, 3});
  EXPECT_EQ(h->LocalScale(), (Vector3{2, 3, 0}));
  h->SetLocalPosition_V2({4, 5});
  EXPECT_EQ(h->LocalPosition(), (Vector3{4, 5, 0}));
  EXPECT_EQ(h->Position_V2(), (Vector2{4, 5}));
  GameObject* parent = GameObject::Create("p");
  parent->SetLocalPosition({10, 0, 0});
  h->SetParent(parent);
  EXPECT_EQ(h->Parent(), parent);
  // The parent stands at x 10, so the local x has to become 4 - 10 = -6 for the world x to stay 4.
  EXPECT_EQ(h->Position(), (Vector3{4, 5, 0})) << "re-parenting keeps the world position";
  h->SetActive(false);
  EXPECT_FALSE(h->Active());
  EXPECT_FALSE(h->ActiveInHierarchy());
  EXPECT_EQ(h->FindComponent<Behaviour>("Body"), nullptr);
}

TEST_F(HolderTest, CreateWithoutTemplateAnswersNull) {
  LogCapture log;
  auto h = Create<MissingHolder>();
  // A missing template gives a null result and not an exception, so callers must test the pointer.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(log.Count("Prefabs/A_Common/Nope.prefab"), 2) << "the load error, then the creation error";
}

TEST(GOHolderOverOptionTest, ValuesAndPaths) {
  // The numbers are pinned because callers hand the option over as a plain int, as in
  // DoFadeOut(option).
  EXPECT_EQ(static_cast<int>(GOHolder::GOHolderOverOption::None), 0);
  EXPECT_EQ(static_cast<int>(GOHolder::GOHolderOverOption::Recycle), 1);
  EXPECT_EQ(static_cast<int>(GOHolder::GOHolderOverOption::RecycleAndRemoveFromParent), 2);
  EXPECT_EQ(static_cast<int>(GOHolder::GOHolderOverOption::Destory), 3);
  EXPECT_STREQ(GOHolder::GameObjectPath::Character, "Prefabs/A_Common/Character.prefab");
}

}  // namespace
