/*
 * Tests the two frame-animation holders, the UI one drawing through an Image and the world one
 * through a SpriteRenderer. InitSF looks up a config row, loads its clip and plays it in place of
 * the controller's dft clip, so most tests await its task and then read the animator. Clip time
 * moves with Application::Step, while fades and scaling move with Tick on the updatable registry,
 * and a test that needs both calls both. The remaining tests cover failures, overtaken loads and
 * what each over option does to the pooled object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/rect_transform.h"
#include "src/holders/common_sf_holder.h"
#include "src/shell/updatable_mgr.h"
#include "tests/holders/sf_holder_fixture.h"

using namespace engine;
using GOHolder::CommonSFHolder;
using GOHolder::CommonSFHolder2;

namespace {

// Opens the shared animation content and loads its rows before each test.
class SFHolderTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    sf_test::WriteSFContent(dir_);
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
    sf_test::LoadSFRows();
  }
  void TearDown() override {
    // The rows sit in static state, so without this reset they would still be there for the next
    // test.
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }
  template <class T>
  static T Await(Task<T> t) {
    // At most 10 frames are stepped; a task that is still pending then fails the expectation
    // instead of hanging the run.
    for (int i = 0; i < 10 && !t.IsCompleted(); ++i) Application::Get().Step(1 / 60.f);
    EXPECT_TRUE(t.IsCompleted());
    return t.Result();
  }
  template <class H>
  std::shared_ptr<H> Create() {
    return Await(H::Create());
  }
  static size_t Updates() { return Updatable::UpdatableMgr::Inst()->UpdateCount(); }
  static void Tick(float dt) { Updatable::UpdatableMgr::Inst()->Update(dt); }
  content_test::ContentDir dir_;
};

TEST_F(SFHolderTest, InitSFPlaysTheRowsClipInPlaceOfDft) {
  auto h = Create<CommonSFHolder>();
  ASSERT_NE(h->GetAnimator(), nullptr);
  EXPECT_FLOAT_EQ(h->Alpha(), 1);  // no image taken yet
  EXPECT_TRUE(Await(h->InitSF(1, 1, 0, 0)));
  ASSERT_NE(h->SFAniFileConfig(), nullptr);
  EXPECT_EQ(h->SFAniFileConfig()->Id(), 1);
  Animator* anim = h->GetAnimator();
  // The state keeps its name dft, and only the clip behind it changes, so the clip name is what
  // tells the rows apart.
  EXPECT_EQ(anim->currentState(), "dft");
  EXPECT_EQ(anim->currentClip()->clipName(), "fx_a");
  // Row 1 has the offset [0,60], which is applied to the animator's object and not to the root.
  EXPECT_EQ(anim->gameObject()->localPosition(), (Vector3{0, 60, 0}));
  EXPECT_EQ(Updates(), 1u) << "the UI holder ticks once its clip started";
  EXPECT_FLOAT_EQ(h->AnimatonClipDuration(), 0.3f);
  // Kept to check that later calls swap the clip inside this controller and do not wrap it in
  // another one.
  auto over = anim->runtimeAnimatorController();

  // frames follow the clip; the image takes each frame's native size
  ASSERT_NE(h->Image(), nullptr);
  // The step moves the clip to 0.15 s, the middle of the second frame at 10 per second. The tick
  // then lets the holder fit the image to that frame.
  Application::Get().Step(0.15f);
  Tick(0.15f);
  EXPECT_EQ(h->Image()->sprite()->name(), "a1");
  EXPECT_EQ(h->Image()->rectTransform()->sizeDelta(), (Vector2{30, 12}));

  // a second InitSF reuses the pooled object's override controller
  EXPECT_TRUE(Await(h->InitSF(2, 2, 0, 0)));
  EXPECT_EQ(anim->runtimeAnimatorController(), over);
  EXPECT_EQ(anim->currentClip()->clipName(), "fx_b");
  EXPECT_FLOAT_EQ(h->Speed(), 2);
  // The duration is that of the clip itself, 2 frames / 5 = 0.4 s; the speed of 2 does not shorten
  // it.
  EXPECT_FLOAT_EQ(h->AnimatonClipDuration(), 0.4f);
  h->Recycle(false);
  EXPECT_EQ(Updates(), 0u);

  // the next holder of the same object keeps that override controller
  auto h2 = Create<CommonSFHolder>();
  EXPECT_EQ(h2->GetAnimator(), anim);
  EXPECT_TRUE(Await(h2->InitSF(1, 1, 0, 0)));
  EXPECT_EQ(anim->runtimeAnimatorController(), over);
  h2->Recycle(true);
}

TEST_F(SFHolderTest, InitSFFailuresTable) {
  LogCapture log;
  // a missing row: logged by the lookup, false after the mask is set
  auto w = Create<CommonSFHolder2>();
  // The last argument selects the mask interaction, and 2 stands for visible outside the mask.
  EXPECT_FALSE(Await(w->InitSF(99, 1, 0, 0, 2)));
  EXPECT_EQ(w->SFAniFileConfig(), nullptr);
  ASSERT_NE(w->SpriteRenderer(), nullptr);
  EXPECT_EQ(w->SpriteRenderer()->maskInteraction(), SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_EQ(w->GetAnimator()->currentState(), "") << "nothing was played";
  EXPECT_EQ(log.Count("99"), 1);
  w->SetSortOrder(3, 7);
  EXPECT_EQ(w->SpriteRenderer()->sortingOrder(), 0) << "no row, no sort order";

  // a clip that does not load: the steps run (the controller's own dft plays), false
  auto u = Create<CommonSFHolder>();
  EXPECT_FALSE(Await(u->InitSF(5, 3, 0, 0)));
  EXPECT_EQ(u->GetAnimator()->currentClip()->clipName(), "dft");
  // The speed is applied even though the row's clip is missing, and the holder is registered as
  // after a good start.
  EXPECT_FLOAT_EQ(u->Speed(), 3);
  EXPECT_EQ(Updates(), 1u);
  EXPECT_GE(log.Count("fx_gone"), 1);

  // fewer than two offset values: one line, 0 for what is missing
  auto o = Create<CommonSFHolder>();
  EXPECT_TRUE(Await(o->InitSF(4, 1, 0, 0)));
  EXPECT_EQ(log.Count("SFAniFileConfig 4 的 Offset 少于两个值"), 1);
  EXPECT_EQ(o->GetAnimator()->gameObject()->localPosition(), (Vector3{0, 0, 0}));
  EXPECT_TRUE(Await(o->InitSF(6, 1, 0, 0)));
  EXPECT_EQ(log.Count("SFAniFileConfig 6 的 Offset 少于两个值"), 1);
  // Row 6 holds [9], so x is 9 and the absent y becomes 0.
  EXPECT_EQ(o->GetAnimator()->gameObject()->localPosition(), (Vector3{9, 0, 0}));

  // a play count: the error reaches the caller after the clip started; no ticks
  auto p = Create<CommonSFHolder>();
  // Holders u and o are still registered, so the count is compared with its earlier value and not
  // with 0.
  size_t before = Updates();
  auto t = p->InitSF(1, 1, 1, 0);
  // The loop is written out because Await would call Result outside the try block, and Result is
  // what throws.
  for (int i = 0; i < 10 && !t.IsCompleted(); ++i) Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(t.IsCompleted());
  try {
    t.Result();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "未实现播放次数");
  }
  EXPECT_EQ(p->GetAnimator()->currentClip()->clipName(), "fx_a");
  EXPECT_EQ(Updates(), before);

  // recycled: nothing, false
  p->Recycle(false);
  EXPECT_FALSE(Await(p->InitSF(1, 1, 0, 0)));
  // The holders have different types, so the list needs casts to their common base.
  for (auto* h :
       {static_cast<GOHolder::SFHolderBase*>(w.get()), static_cast<GOHolder::SFHolderBase*>(u.get()),
        static_cast<GOHolder::SFHolderBase*>(o.get())})
    h->Recycle(true);
}

TEST_F(SFHolderTest, LoadOvertakenByARecycleOrANewerCall) {
  // a recycle while the clip loads: false, the parked object untouched
  auto h = Create<CommonSFHolder>();
  Animator* anim = h->GetAnimator();
  // A speed of 4 is asked for, so the animator still being at 1 afterwards proves that the late
  // load left it alone.
  auto first = h->InitSF(1, 4, 0, 0);
  ASSERT_FALSE(first.IsCompleted()) << "the load takes a frame";
  h->Recycle(false);
  EXPECT_FALSE(Await(std::move(first)));
  EXPECT_EQ(anim->currentState(), "");
  EXPECT_FLOAT_EQ(anim->speed(), 1);
  EXPECT_EQ(Updates(), 0u);

  // a newer call: the older one answers false and the newer row shows
  auto n = Create<CommonSFHolder2>();
  auto older = n->InitSF(1, 4, 0, 0, 0);
  // The second call starts while the first is still loading. Clip and speed must both come from
  // row 2, with nothing left of the first call's speed of 4.
  auto newer = n->InitSF(2, 2, 0, 0, 0);
  EXPECT_FALSE(Await(std::move(older)));
  EXPECT_TRUE(Await(std::move(newer)));
  EXPECT_EQ(n->GetAnimator()->currentClip()->clipName(), "fx_b");
  EXPECT_FLOAT_EQ(n->Speed(), 2);

  // a destruction while loading
  auto d = Create<CommonSFHolder>();
  auto gone = d->InitSF(2, 1, 0, 0);  // a clip not loaded yet
  ASSERT_FALSE(gone.IsCompleted());
  // Here the object is gone for good, so the ending load has nothing to play on and answers false.
  d->Destroy();
  EXPECT_FALSE(Await(std::move(gone)));
  n->Recycle(true);
}

TEST_F(SFHolderTest, FadeDelayFramesOfTheWorldHolder) {
  auto h = Create<CommonSFHolder2>();
  ASSERT_TRUE(Await(h->InitSF(1, 1, 0, 0, 0)));
  EXPECT_EQ(Updates(), 0u) << "InitSF does not register the world holder";
  GameObject* go = h->GameObject();
  // Waits 0.5 s, then fades and recycles, as option 1 asks. Unlike InitSF, this call registers the
  // world holder.
  h->SetDoFadeOutCD(0.5f, 1);
  EXPECT_EQ(Updates(), 1u);
  struct Frame {
    float cd;
    bool fading;
    float alpha;
    bool recycled;
  } frames[] = {
      {0.25f, false, 1.0f, false}, {0, true, 0.7f, false}, {0, true, 0.4f, false},
      {0, true, 0.1f, false},      {0, true, 0.0f, false}, {0, false, 0.0f, true},
  };
  int n = 0;
  // Ticks of 0.25 s use up the wait in two updates, and the second already starts the fade: 1 -
  // 0.3 = 0.7. From 0.1 the next step stops at 0, and one more update ends the fade and recycles.
  for (const Frame& f : frames) {
    Tick(0.25f);
    ++n;
    EXPECT_FLOAT_EQ(h->doFadeOutCD(), f.cd) << "update " << n;
    EXPECT_EQ(h->fading(), f.fading) << "update " << n;
    // Alpha is not compared in the last row, since the holder has let go of its object by then.
    if (!f.recycled) {
      EXPECT_NEAR(h->Alpha(), f.alpha, 1e-5) << "update " << n;
    }
    EXPECT_EQ(h->Recycled(), f.recycled) << "update " << n;
  }
  EXPECT_EQ(go->parent(), nullptr);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(Updates(), 0u);
}

TEST_F(SFHolderTest, OverOptionsEndTheHolderAndTheFrameStopsThere) {
  for (int option = 0; option <= 3; ++option) {
    // Both holder kinds run through all four options, because they differ in how long they stay
    // registered.
    for (bool world : {false, true}) {
      SCOPED_TRACE("option " + std::to_string(option) + (world ? " world" : " ui"));
      std::shared_ptr<GOHolder::SFHolderBase> h;
      if (world) {
        auto w = Create<CommonSFHolder2>();
        EXPECT_TRUE(Await(w->InitSF(1, 1, 0, 0, 0)));
        h = w;
      } else {
        auto u = Create<CommonSFHolder>();
        EXPECT_TRUE(Await(u->InitSF(1, 1, 0, 0)));
        h = u;
      }
      GameObject* parent = GameObject::Create("parent");
      h->SetParent(parent);
      Handle<GameObject> root(h->GameObject());
      GameObject* animObj = h->GetAnimator()->gameObject();
      // A target of 2 keeps the scale-in unfinished when the fade ends, so a holder that went on
      // after its end would change the parked object.
      h->SetScale({2, 2});
      h->DoFadeOut(option);
      h->DoScaleIn();
      Tick(1.0f);  // alpha to 0, scale to 1
      EXPECT_FLOAT_EQ(h->Alpha(), 0);
      // Remembered before the ending tick, to compare with the object after it was parked.
      Vector3 scaled = animObj->localScale();
      Tick(0.05f);  // the fade ends
      EXPECT_FALSE(h->fading());
      switch (option) {
        case 0:
          EXPECT_FALSE(h->GameObjectInvalid());
          EXPECT_EQ(animObj->localScale(), (Vector3{2, 2, 1})) << "the scale-in goes on";
          break;
        case 1:
        case 2:
          EXPECT_TRUE(h->Recycled());
          EXPECT_EQ(root->parent(), option == 1 ? parent : nullptr);
          EXPECT_EQ(animObj->localScale(), scaled) << "the parked object is not scaled";
          break;
        case 3:
          EXPECT_FALSE(root);
          break;
      }
      // the UI holder stays registered while valid; the world one leaves at the fade end
      EXPECT_EQ(Updates(), option == 0 && !world ? 1u : 0u);
      // This ends the holder that option 0 left alive, which takes the UI one off the registry.
      h->Recycle(true);
      GameObject::Destroy(parent);
      Tick(0.05f);
      EXPECT_EQ(Updates(), 0u);
    }
  }
}

TEST_F(SFHolderTest, ScaleAlphaPivotAndSortOrder) {
  auto h = Create<CommonSFHolder2>();
  GameObject* animObj = h->GetAnimator()->gameObject();
  // the scale-in without a target ends at once at (0, 0, 1)
  h->DoScaleIn();
  Tick(0.016f);
  EXPECT_EQ(animObj->localScale(), (Vector3{0, 0, 1}));
  EXPECT_FALSE(h->scaling());
  h->SetScale({2, 2});
  // The scale goes to the animator's object with z at 0, and the root stays at 1. The scale-in
  // later writes z as 1.
  EXPECT_EQ(animObj->localScale(), (Vector3{2, 2, 0}));
  EXPECT_EQ(h->GameObject()->localScale(), (Vector3{1, 1, 1}));
  h->DoScaleIn();
  // From 0, a tick of 0.1 s brings the scale to 1. Two more ticks follow, after which the target
  // of 2 is reached and the scale-in is over.
  Tick(0.1f);
  EXPECT_EQ(animObj->localScale(), (Vector3{1, 1, 1}));
  Tick(0.1f);
  Tick(0.1f);
  EXPECT_EQ(animObj->localScale(), (Vector3{2, 2, 1}));
  EXPECT_FALSE(h->scaling());

  ASSERT_TRUE(Await(h->InitSF(1, 1, 0, 0, 1)));
  h->SetAlpha(3);
  EXPECT_FLOAT_EQ(h->Alpha(), 1);
  h->SetAlpha(-1);
  EXPECT_FLOAT_EQ(h->Alpha(), 0);
  // NaN fails every comparison, so it can slip through a plain range check; alpha has to read 0
  // here.
  h->SetAlpha(std::nanf(""));
  EXPECT_FLOAT_EQ(h->Alpha(), 0);
  // The size is that of the current frame a0 in pixels, not that of the atlas.
  EXPECT_EQ(h->GetSpriteSize(), (Vector2{20, 10}));
  h->SetSortOrder(2, 11);
  EXPECT_EQ(h->SpriteRenderer()->sortingLayerID(), 2);
  EXPECT_EQ(h->SpriteRenderer()->sortingOrder(), 11);

  // the atlas texture is 100 x 50 at 100 pixels per unit
  EXPECT_TRUE(Await(h->SetPivot(0, 0)));
  // The texture measures 1 x 0.5 units, and the position is (pivot - 0.5) times that size: -0.5 x
  // 1 and -0.5 x 0.5.
  EXPECT_EQ(h->Position(), (Vector2{-0.5f, -0.25f}));
  EXPECT_TRUE(Await(h->SetPivot(0, 0)));
  EXPECT_EQ(h->Position(), (Vector2{-0.5f, -0.25f})) << "set, not added";
  EXPECT_TRUE(Await(h->SetPivot(Vector2{0.5f, 0.5f})));
  EXPECT_EQ(h->Position(), (Vector2{0, 0}));
  // a newer call overtakes an older one: only the newer one places
  auto older = h->SetPivot(1, 1);
  auto newer = h->SetPivot(0, 1);
  // The overtaken call still answers true, unlike an overtaken InitSF, so the result does not tell
  // which call placed the holder.
  EXPECT_TRUE(Await(std::move(older)));
  EXPECT_TRUE(Await(std::move(newer)));
  EXPECT_EQ(h->Position(), (Vector2{-0.5f, 0.25f}));
  h->Recycle(false);
  // After a recycle SetPivot still answers true, and the sprite size reads as zero.
  EXPECT_TRUE(Await(h->SetPivot(0, 0)));
  EXPECT_EQ(h->GetSpriteSize(), (Vector2{0, 0}));

  // without an animator: defaults
  auto u = Create<CommonSFHolder>();
  // Only the animator's object is destroyed; the holder keeps its root, so the getters must cope
  // with a missing animator by themselves.
  GameObject::Destroy(u->GetAnimator()->gameObject());
  EXPECT_FLOAT_EQ(u->Alpha(), 1);
  EXPECT_EQ(u->Scale(), (Vector2{1, 1}));
  EXPECT_FLOAT_EQ(u->Speed(), 0);
  EXPECT_FLOAT_EQ(u->AnimatonClipDuration(), 0);
  EXPECT_FALSE(Await(u->InitSF(1, 1, 0, 0)));
  u->Recycle(true);
}

}  // namespace
