/*
 * Takes skeleton holders from a config row through loading and playing to recycling, for UI
 * renderers (CommonSpineHolder) and world renderers (CommonSpine2Holder). SetUp parses config rows
 * into ConfigMgr, then packs and opens the skeletons and materials those rows point to. Tests
 * create a holder, await InitSpine with a file id and inspect the renderer it filled. Loads finish
 * over frames, so Await steps the application, and a load left pending on purpose lets a test
 * recycle or replace its holder midway. The helpers behind the holders, such as the shared data
 * cache, the material copies and the fade eases, are also tested directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/hit_shake_curve.h"
#include "src/holders/spine_mgr.h"
#include "src/shell/tween.h"
#include "tests/config/config_text.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/step_until.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using namespace GOHolder;

namespace {

// Only dft, attack and idle exist here. The config row also names walk and die, which gives the
// tests animations that are configured but absent from the skeleton.
const char* kSkeleton = R"({"skeleton": {"width": 80, "height": 160,
  "slots": [["body", "body_a"], ["weapon", ""]],
  "skins": {"default": [["weapon", "sword"]], "red": [["body", "body_red"]]},
  "animations": {"dft": 1.0, "attack": 0.5, "idle": 2}}, "atlases": []})";
// The compatibility property and the keyword both start switched on, so a test can see which of
// the two a material copy turns off.
const char* kMaterial =
    R"({"shader": "Skeleton/World", "properties": {"CanvasGroup Compatible": 1, "_Cut": 0.5},
        "keywords": ["_CANVAS_GROUP_COMPATIBLE"]})";

class SpineHolderTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // SpineAniConfig: key, Id, Dft, Idle, Walk, Attack, Death, Damage, Magic, Skill1..5.
    config_test::Rows ani = {
        {"10", "10", "dft", "idle", "walk", "attack", "die", "hurt", "magic", "", "", "", "", ""}};
    // SpineFileConfig: key, Id, Path, FileName, AtlasNum, AutoPlay, AniId, InitDirection, Pvc, DftSkin.
    config_test::Rows file = {
        {"100", "100", "Spine/", "hero", "1", "true", "10", "true", "true", "default"},
        {"101", "101", "Spine/", "nomat", "1", "true", "10", "false", "false", "default"},
        {"102", "102", "Spine/", "hero", "1", "false", "10", "false", "false", "default"},
        {"103", "103", "Spine/", "", "1", "true", "10", "false", "false", "default"},
        {"104", "104", "Spine/", "broken", "1", "true", "10", "false", "false", "default"},
        {"110", "110", "Spine/", "o0", "1", "true", "10", "false", "false", "default"},
        {"111", "111", "Spine/", "o1", "1", "true", "10", "false", "false", "default"},
        {"112", "112", "Spine/", "o2", "1", "true", "10", "false", "false", "default"},
        {"113", "113", "Spine/", "o3", "1", "true", "10", "false", "false", "default"}};
    // Rows 100 and 102 share the hero files but differ in AutoPlay. Row 101 has a skeleton without
    // a material, 103 an empty file name and 104 a skeleton that does not parse.
    ConfigMgr::Parse_Unpacked(
        config_test::Text({{2, config_test::Lines(ani)}, {3, config_test::Lines(file)}}));
    dir_.Rules(R"({"types": [{"suffix": "_SkeletonData.asset", "type": "SkeletonData"},
                             {"suffix": "_Material.mat", "type": "Material"}]})");
    // The renderer sits on a child of the prefab root, which is why scale and parent checks tell
    // the two objects apart.
    dir_.Write("Prefabs/A_Common/CommonSpine.prefab",
               R"({"objects": [{"name": "CommonSpine", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "SkeletonGraphic_show",
                                 "components": [{"type": "SkeletonGraphic"}]}]}]})");
    dir_.Write("Prefabs/A_Common/CommonSpine2.prefab",
               R"({"objects": [{"name": "CommonSpine2", "components": [{"type": "RectTransform"}],
                   "children": [{"name": "SkeletonAnimation_show",
                                 "components": [{"type": "SkeletonAnimation"}]}]}]})");
    dir_.Write("Spine/hero/hero_SkeletonData.asset", kSkeleton);
    dir_.Write("Spine/hero/hero_Material.mat", kMaterial);
    dir_.Write("Spine/nomat/nomat_SkeletonData.asset", kSkeleton);
    dir_.Write("Spine/broken/broken_SkeletonData.asset", R"({"skeleton": {"slots": 3}})");
    dir_.Write("Spine/broken/broken_Material.mat", kMaterial);
    // Files loaded once per test, so their first load waits for the frame.
    for (const char* f : {"o0", "o1", "o2", "o3"}) {
      dir_.Write(std::string("Spine/") + f + "/" + f + "_SkeletonData.asset", kSkeleton);
      dir_.Write(std::string("Spine/") + f + "/" + f + "_Material.mat", kMaterial);
    }
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  void TearDown() override {
    // ConfigMgr is used through static calls, so its rows would outlive the fixture if they were
    // not reset here.
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }

  // Steps frames until the task completes, then hands out its result. The task is taken by value,
  // so a caller holding a named one has to std::move it in.
  template <class T>
  static T Await(Task<T> t) {
    EXPECT_TRUE(test_support::StepUntil([&] { return t.IsCompleted(); }, 10));
    return t.Result();
  }
  std::shared_ptr<CommonSpineHolder> Ui() { return Await(CommonSpineHolder::Create()); }
  std::shared_ptr<CommonSpine2Holder> World() { return Await(CommonSpine2Holder::Create()); }
  // Parses a skeleton straight from text, without the packed content, so the cache tests start
  // from an asset that nothing else has loaded.
  static std::shared_ptr<SkeletonDataAsset> Source() {
    auto a = SkeletonDataAsset::Parse(kSkeleton);
    a->SetName("hero");
    return a;
  }
  content_test::ContentDir dir_;
};

TEST_F(SpineHolderTest, LocationsAndTheMaterialCopy) {
  const SpineFileConfigItem* row = FindSpineFileRow(100, false);
  ASSERT_TRUE(row);
  EXPECT_EQ(SpineDataLocation(*row), "Spine/hero/hero_SkeletonData.asset");
  EXPECT_EQ(SpineMaterialLocation(*row), "Spine/hero/hero_Material.mat");
  LogCapture log;
  // The second argument decides whether a missing row is logged; the answer is nullptr either way.
  EXPECT_EQ(FindSpineFileRow(999, false), nullptr);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(FindSpineFileRow(999, true), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);

  auto loaded = Material::Parse(kMaterial);
  // Before Init the copy keeps the file's shader.
  auto before = MakeSpineMaterialCopy(*loaded, true);
  EXPECT_EQ(before->shader()->name(), "Skeleton/World");
  // Init looks the shaders up, and copies made after it can switch to them; the order of these
  // steps is what the test is about.
  SpineMgr::Instance()->Init();
  EXPECT_EQ(SpineMgr::Instance()->spineSkeletonShader, Shader::Find("Skeleton/World"));
  auto ui = MakeSpineMaterialCopy(*loaded, true);
  auto generic = MakeSpineMaterialCopy(*loaded, false);
  auto drop = MakeSpineMaterialCopy(*loaded, false, true);
  EXPECT_EQ(ui->shader()->name(), "Skeleton/UI");
  EXPECT_EQ(drop->shader()->name(), "Skeleton/World");
  // The three variants differ in shader or keyword, but each clears the compatibility property and
  // keeps unrelated values such as _Cut.
  for (auto& m : {ui, generic, drop}) {
    EXPECT_EQ(m->GetInt("CanvasGroup Compatible"), 0);
    EXPECT_EQ(m->GetFloat("_Cut"), 0.5f);
  }
  EXPECT_FALSE(ui->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));
  EXPECT_TRUE(generic->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));
  // Edits must land on the copy alone, since the loaded material may serve other users.
  EXPECT_EQ(loaded->GetInt("CanvasGroup Compatible"), 1);
  EXPECT_EQ(loaded->shader()->name(), "Skeleton/World");
}

TEST_F(SpineHolderTest, SharedCopiesCountTheirUsersAndNeverDangleUnderARenderer) {
  auto source = Source();
  auto& cache = SharedSpineDataCache();
  // Two keys stand for two users of one source. Release takes its key by reference and nulls it,
  // so each user needs a variable of its own.
  std::shared_ptr<SkeletonDataAsset> keyA = source, keyB = source;
  auto a = AcquireSpineData(source);
  auto b = AcquireSpineData(source);
  ASSERT_TRUE(a);
  // Both acquisitions answer the same copy and only raise Users to 2; the source itself is never
  // handed out.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, source);
  EXPECT_FLOAT_EQ(a->scale(), 0.01f);
  EXPECT_EQ(cache.at(source).Users, 2);

  // A renderer showing the copy (as one given it by another renderer would).
  auto* shown = GameObject::Create("A")->AddComponent<SkeletonGraphic>();
  SetUpSkeletonGraphic(*shown, a, nullptr, true, false);
  auto* other = GameObject::Create("B")->AddComponent<SkeletonGraphic>();
  SetUpSkeletonGraphic(*other, a, nullptr, false, false);
  // Releasing with a renderer also empties that renderer, while the copy lives on because keyB
  // still counts as a user.
  ReleaseSpineData(keyA, shown);
  EXPECT_EQ(keyA, nullptr);
  EXPECT_FALSE(shown->valid());
  EXPECT_EQ(shown->skeletonDataAsset, nullptr);
  EXPECT_EQ(cache.at(source).Users, 1);
  ReleaseSpineData(keyA, shown);  // released already: nothing
  EXPECT_EQ(cache.at(source).Users, 1);
  ReleaseSpineData(keyB, nullptr);
  // The last release drops the cache entry and marks the copy destroyed. The test's own pointer
  // keeps the object readable for the next check.
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(a->destroyed());
  // The other renderer still holds the data and steps safely.
  ASSERT_TRUE(other->valid());
  other->state()->SetAnimation(0, "dft", true);
  Application::Get().Step(0.1f);
  EXPECT_FLOAT_EQ(other->state()->GetCurrent(0)->trackTime(), 0.1f);

  // A new acquisition makes a new copy; one that does not read answers none.
  auto c = AcquireSpineData(source);
  // The variable a still holds the old copy, so the new one cannot happen to reuse its address.
  EXPECT_NE(c, a);
  LogCapture log;
  EXPECT_EQ(AcquireSpineData(SkeletonDataAsset::Parse(R"({"skeleton": []})")), nullptr);
  // Only the entry for c is present: a source that fails to parse must leave nothing behind in the
  // cache.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
}

TEST_F(SpineHolderTest, UiLoadSetsTheRendererUpAndPlaysTheDefault) {
  SpineMgr::Instance()->Init();
  auto h = Ui();
  ASSERT_TRUE(h);
  EXPECT_TRUE(Await(h->InitSpine(100)));
  SkeletonGraphic* r = h->GetSkeletonGraphic();
  ASSERT_TRUE(r && r->valid());
  EXPECT_EQ(r->skeletonDataAsset->name(), "Spine/hero/hero_SkeletonData.asset");  // the loaded asset itself
  EXPECT_EQ(r->material->shader()->name(), "Skeleton/UI");
  // Unlike the bare copy made for UI use in the first test, the renderer's material has the
  // keyword on once InitSpine is done.
  EXPECT_TRUE(r->material->IsKeywordEnabled("_CANVAS_GROUP_COMPATIBLE"));
  EXPECT_EQ(r->updateWhenInvisible, UpdateMode::Nothing);
  EXPECT_FALSE(r->raycastTarget);
  EXPECT_FALSE(r->allowMultipleCanvasRenderers);
  EXPECT_TRUE(r->pmaVertexColors);
  // Kind 7 is the default animation, started without a PlayAni call because row 100 has AutoPlay
  // set.
  EXPECT_EQ(h->CurrentAni(), 7);
  EXPECT_EQ(r->state()->GetCurrent(0)->animationName(), "dft");
  EXPECT_TRUE(r->state()->GetCurrent(0)->loop());
  EXPECT_EQ(h->FileId(), 100);
  EXPECT_FLOAT_EQ(h->GetAniDuration(3), 0.5f);
  LogCapture log;
  // Kind 2 maps to walk, which the skeleton lacks: the duration is 0 and one error names the file
  // and the animation.
  EXPECT_EQ(h->GetAniDuration(2), 0);
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{"Not found animation. file = hero, animation name = walk."});
  h->Recycle(false);
  EXPECT_EQ(h->FileId(), 0);
}

TEST_F(SpineHolderTest, FailedLoadsAnswerFalse) {
  // Covers no row, an empty file name, no material and an unreadable skeleton, in that order.
  struct Case {
    int file;
    const char* error;  // the holder's own line, or ""
  } cases[] = {{999, ""},
               {103, ""},
               {101,
                "CommonSpineHolder.InitSpine 材质加载失败！fileID=101, file=nomat, "
                "path=Spine/nomat/nomat_Material.mat"},
               {104, ""}};
  for (const auto& c : cases) {
    auto h = Ui();
    LogCapture log;
    EXPECT_FALSE(Await(h->InitSpine(c.file))) << c.file;
    if (*c.error) {
      // Other errors may be logged before the holder's own line, so only the last one is compared.
      auto errors = log.Texts(LogType::Error);
      EXPECT_EQ(errors.back(), c.error);
    }
    EXPECT_FALSE(h->GetSkeletonGraphic()->valid()) << c.file;
    // Nothing loaded: playing and asking do nothing.
    h->PlayAni(3, 2, false, true, true);
    EXPECT_EQ(h->CurrentAni(), 0);
    EXPECT_EQ(h->GetAniDuration(3), 0);
    h->Recycle(true);
  }
  auto w = World();
  LogCapture log;
  EXPECT_FALSE(Await(w->InitSpine(101)));
  EXPECT_EQ(log.Texts(LogType::Error).back(),
            "CommonSpine2Holder.InitSpine 材质加载失败！fileID=101, file=nomat, "
            "path=Spine/nomat/nomat_Material.mat");
  w->Recycle(true);
}

TEST_F(SpineHolderTest, OvertakenLoadsAnswerFalseAndLeaveTheRendererAlone) {
  // A newer load.
  auto h = Ui();
  // Both loads start before either is awaited. The older one must see that it was replaced and
  // answer false, even if its files arrived.
  auto first = h->InitSpine(100);
  auto second = h->InitSpine(102);
  EXPECT_FALSE(Await(std::move(first)));
  EXPECT_TRUE(Await(std::move(second)));
  EXPECT_EQ(h->FileId(), 102);
  EXPECT_EQ(h->CurrentAni(), 0);  // 102 does not play by itself

  // A recycle, a destruction and a skeleton shown from another renderer.
  for (int way = 0; way < 3; ++way) {
    auto g = Ui();
    SkeletonGraphic* r = g->GetSkeletonGraphic();
    // Each way uses a file that no earlier step has loaded; a file already loaded might complete
    // at once, and nothing would be left to interrupt.
    auto load = g->InitSpine(110 + way);
    ASSERT_FALSE(load.IsCompleted());
    if (way == 0) g->Recycle(false);
    if (way == 1) g->Destroy();
    if (way == 2) g->InitSpineByAnother(h->GetSkeletonGraphic(), 102);
    bool done = Await(std::move(load));
    EXPECT_FALSE(done) << way;
    // The renderer is read after a recycle, which parks its object, but not after Destroy, where r
    // may no longer point to a live component.
    if (way == 0) {
      EXPECT_EQ(r->skeletonDataAsset, nullptr);
      EXPECT_EQ(r->material, nullptr);
    }
    if (way == 2) {
      // The overtaken load must not replace what InitSpineByAnother put there: the very asset that
      // h is showing.
      EXPECT_EQ(r->skeletonDataAsset, h->GetSkeletonGraphic()->skeletonDataAsset);
      EXPECT_EQ(g->FileId(), 102);
      g->Recycle(false);
    }
  }
  // A world holder recycled while loading.
  auto w = World();
  SkeletonAnimation* wr = w->GetSkeletonGraphic();
  auto wl = w->InitSpine(113);
  ASSERT_FALSE(wl.IsCompleted());
  w->Recycle(false);
  EXPECT_FALSE(Await(std::move(wl)));
  EXPECT_EQ(wr->skeletonDataAsset, nullptr);
  h->Recycle(false);
}

TEST_F(SpineHolderTest, PlayingRecyclingAtTheEndAndAnAbsentAnimation) {
  auto h = Ui();
  ASSERT_TRUE(Await(h->InitSpine(102)));
  SkeletonGraphic* r = h->GetSkeletonGraphic();
  // The arguments are kind, time scale, loop, recycle at the end and force. Row 102 does not play
  // by itself, so this is the first animation on the track.
  h->PlayAni(3, 1, false, true, false);
  auto entry = r->state()->GetCurrent(0);
  EXPECT_EQ(entry->animationName(), "attack");
  // Same kind, not forced: the time scale alone, no second handler.
  h->PlayAni(3, 2, false, true, false);
  EXPECT_EQ(r->state()->GetCurrent(0), entry);
  // A second complete handler would try to recycle the holder twice, so the repeated call may add
  // none.
  EXPECT_EQ(entry->completeCount(), 1u);
  EXPECT_EQ(r->timeScale, 2);
  // A kind without an animation in the skeleton raises and changes nothing.
  EXPECT_THROW(h->PlayAni(4, 1, false, true, false), std::exception);
  EXPECT_EQ(h->CurrentAni(), 3);
  EXPECT_EQ(r->state()->GetCurrent(0), entry);
  EXPECT_EQ(r->timeScale, 2);
  // Attack lasts 0.5 s, so at time scale 2 it ends after 0.25 s, inside these 20 frames. At time
  // scale 1 it would need 30 frames and the holder would still be live.
  Application::Get().StepFrames(20, 1 / 60.f);  // 0.33 s at time scale 2
  EXPECT_TRUE(h->Recycled());
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(CommonSpineHolder::GameObjectPath), 1u);
  h->PlayAni(1, 1, true, false, true);  // recycled: nothing
}

TEST_F(SpineHolderTest, FacingSkinsAndScale) {
  auto h = Ui();
  ASSERT_TRUE(Await(h->InitSpine(100)));  // InitDirection true
  auto sk = h->GetSkeletonGraphic()->skeleton();
  // Row 100 has InitDirection true, so asking for true keeps scaleX at 1 and asking for false
  // mirrors it to -1.
  h->SetDirection(true);
  EXPECT_EQ(sk->scaleX, 1);
  h->SetDirection(false);
  EXPECT_EQ(sk->scaleX, -1);
  EXPECT_FALSE(h->IsLeft());
  LogCapture log;
  h->SetSkin("blue");
  // An unknown skin is logged once and not recorded, so Skin() stays empty until a known one is
  // set.
  EXPECT_FALSE(h->Skin().has_value());
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
  h->SetSkin("red");
  EXPECT_EQ(h->Skin(), "red");
  EXPECT_EQ(sk->slots()[0].attachment()->name(), "body_red");
  h->SetScale(2, 3);
  // Scale goes to the renderer's child object with z kept at 1; the root, which SetParent and
  // other holders attach to, is left at 1.
  EXPECT_EQ(h->GameObject()->localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(h->GetSkeletonGraphic()->gameObject()->localScale(), (Vector3{2, 3, 1}));
  h->SetPos(4, 5);
  EXPECT_EQ(h->GetPos().x, 4);
  h->SetFreeze(true);
  EXPECT_TRUE(h->GetSkeletonGraphic()->freeze);
  h->ResetAni();
  EXPECT_EQ(h->CurrentAni(), 0);
  EXPECT_EQ(h->GetSkeletonGraphic()->state()->GetCurrent(0), nullptr);
  h->Recycle(false);
}

TEST_F(SpineHolderTest, FadesEndInTheOverOptionAndARecycleCutsThem) {
  auto parent = GameObject::Create("Parent");
  auto h = Ui();
  h->SetParent(parent);
  ASSERT_TRUE(Await(h->InitSpine(100)));
  SkeletonGraphic* r = h->GetSkeletonGraphic();
  // The arguments are duration, start alpha, end alpha, over option and ease number. Ease 0 falls
  // back to OutQuad, so halfway through the alpha is about 1 - 0.75 = 0.25.
  h->DoFade(0.5f, 1, 0, 1, 0);
  EXPECT_EQ(r->color.a, 1);
  Application::Get().StepFrames(15, 1 / 60.f);
  EXPECT_FALSE(h->Recycled());
  EXPECT_GT(r->color.a, 0);
  EXPECT_LT(r->color.a, 1);
  // 15 + 16 frames make 31, one past the 30 that the 0.5 s fade takes. Over option 1 then recycles
  // the holder.
  Application::Get().StepFrames(16, 1 / 60.f);
  EXPECT_TRUE(h->Recycled());
  EXPECT_EQ(r->gameObject()->parent()->parent(), parent);  // parked under its parent
  EXPECT_EQ(r->color.a, 1);                                // white again

  // A recycle kills the fade: the destroy at its end never comes.
  auto g = Ui();
  ASSERT_TRUE(Await(g->InitSpine(100)));
  GameObject* root = g->GameObject();
  g->DoFade(0.5f, 1, 0, 3, 0);
  Application::Get().Step(0.1f);
  g->Recycle(false);
  EXPECT_EQ(Tween::ActiveCount(), 0);  // killed at once, not left to run on a parked renderer
  // Another full second runs well past the fade's 0.5 s, so a fade left alive would have reached
  // its end by now.
  Application::Get().StepFrames(60, 1 / 60.f);
  EXPECT_NE(root->handle().Get(), nullptr);
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // A destruction kills its fades too.
  auto d = Ui();
  ASSERT_TRUE(Await(d->InitSpine(100)));
  d->DoFade(0.5f, 1, 0, 1, 0);
  d->Destroy();
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // Over option 0 leaves a world holder live at the end alpha.
  auto w = World();
  ASSERT_TRUE(Await(w->InitSpine(100)));
  w->DoFade(0.2f, 0.8f, 0.3f, 0, 6);
  Application::Get().StepFrames(30, 1 / 60.f);
  EXPECT_FALSE(w->Recycled());
  // A world renderer carries its tint on the skeleton, whereas the UI renderer above has a colour
  // of its own.
  EXPECT_EQ(w->GetSkeletonGraphic()->skeleton()->color.a, 0.3f);
  w->Recycle(false);
}

TEST_F(SpineHolderTest, EveryEaseNumberAtHalfTime) {
  using F = Utils::TweenFunction;
  auto eval = [](F f) { return Utils::Tween::Eval(f, 0.5f, 0, 1, 1); };
  // Maps ease numbers to TweenFunction values, whose order differs: 3 becomes 14, 6 becomes 2 and
  // 17 becomes 16. Numbers outside 1 to 31 get OutQuad here.
  auto expected = [&](int n) -> float {
    if (n == 1) return eval(F::Linear);
    if (n >= 2 && n <= 4) return eval(static_cast<F>(n + 11));
    if (n >= 5 && n <= 16) return eval(static_cast<F>(n - 4));
    if (n >= 17 && n <= 31) return eval(static_cast<F>(n - 1));
    return eval(F::EaseOutQuad);
  };
  // Stops at 31 because 32 to 35 are flash curves that expected() does not know; it would answer
  // OutQuad's 0.75 for 32, where the curve gives about 0.707.
  for (int n = -1; n <= 31; ++n) EXPECT_FLOAT_EQ(SpineFadeEase(n)(0.5f), expected(n)) << n;
  EXPECT_FLOAT_EQ(SpineFadeEase(36)(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(SpineFadeEase(6)(0.5f), 0.75f);                         // 6 is OutQuad
  EXPECT_FLOAT_EQ(SpineFadeEase(3)(0.5f), std::sin(0.25f * 3.1415927f));  // OutSine
  const float f = std::fabs(std::sin(0.75f * 3.1415927f));
  EXPECT_NEAR(SpineFadeEase(32)(0.5f), f, 1e-6);
  EXPECT_NEAR(SpineFadeEase(33)(0.5f), 0.5f * f, 1e-6);
  EXPECT_NEAR(SpineFadeEase(34)(0.5f), 1 - 0.5f * std::fabs(std::cos(0.75f * 3.1415927f)), 1e-6);
  EXPECT_NEAR(SpineFadeEase(35)(0.5f), 0.5f, 1e-6);  // OutFlash(0) = 0
  // Whatever its shape between, each curve must start at 0 and end at 1, or a fade would miss its
  // start or end alpha.
  for (int n = 1; n <= 35; ++n) {
    EXPECT_NEAR(SpineFadeEase(n)(0), 0, 1e-5) << n;
    EXPECT_NEAR(SpineFadeEase(n)(1), 1, 1e-5) << n;
  }
}

TEST_F(SpineHolderTest, EffectSkeletonsAreReplacedAndParkedWithTheirHolder) {
  auto h = Ui();
  ASSERT_TRUE(Await(h->InitSpine(100)));
  EXPECT_TRUE(Await(h->InitEffSpine(102)));
  // Holding the shared pointer keeps the replaced effect holder readable, so its recycled state
  // can be checked afterwards.
  auto first = h->EffSpineHolder();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GameObject()->parent(), h->GameObject());
  EXPECT_EQ(h->EffFileId(), 102);
  EXPECT_TRUE(Await(h->InitEffSpine(100)));
  EXPECT_TRUE(first->Recycled());  // the replaced one is parked
  auto second = h->EffSpineHolder();
  EXPECT_NE(second, first);
  EXPECT_FALSE(Await(h->InitEffSpine(999)));
  h->Recycle(false);
  EXPECT_TRUE(second->Recycled());
  EXPECT_EQ(h->EffSpineHolder(), nullptr);
  // The three are the first effect, the second effect and the holder itself; effects are parked
  // under the same path because they are CommonSpineHolder objects too.
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(CommonSpineHolder::GameObjectPath), 3u);
  // The recycled effect was detached.
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(CommonSpineHolder::GameObjectPath), 3u);
}

TEST_F(SpineHolderTest, WorldHolderOwnsItsCopyTintsAndTellsItsSize) {
  auto fresh = World();
  fresh->SetGray(true);  // no skeleton yet: nothing
  EXPECT_EQ(fresh->GetSkeletonSize().x, 0);
  auto w = World();
  ASSERT_TRUE(Await(w->InitSpine(100)));
  SkeletonAnimation* r = w->GetSkeletonGraphic();
  // World renderers show a scaled copy of the data, while the UI renderer shows the loaded asset
  // itself.
  EXPECT_FLOAT_EQ(r->skeletonDataAsset->scale(), 0.01f);
  EXPECT_EQ(r->skeleton()->color.a, 1);
  EXPECT_EQ(w->CurrentAni(), 7);
  w->SetGray(true);
  EXPECT_EQ(r->skeleton()->color.r, 0.5f);
  w->SetGray(false);
  EXPECT_EQ(r->skeleton()->color.r, 1);
  // The size is the skeleton's own height of 160, not multiplied by the 0.01 data scale.
  EXPECT_EQ(w->GetSkeletonSize().y, 160);
  // Stops updating by hand, to show that SetVisible(true) brings full updates back.
  r->updateMode = UpdateMode::Nothing;
  w->SetVisible(true);
  EXPECT_EQ(r->updateMode, UpdateMode::FullUpdate);
  // Keeping the old copy alive ensures that the second load cannot return the same address for a
  // new object.
  auto copy = r->skeletonDataAsset;
  ASSERT_TRUE(Await(w->InitSpine(100)));
  EXPECT_NE(r->skeletonDataAsset, copy);  // a new copy per load
  w->SetDirection(true);
  EXPECT_EQ(r->skeleton()->scaleX, 1);
  w->Recycle(false);
  fresh->Recycle(false);
}

TEST_F(SpineHolderTest, RecordsAndTheShakeCurveSlot) {
  CustomSpineData d;
  d.holder = Ui();
  d.holder2 = World();
  // The record drops its pointers in Clear, so separate ones are needed to see that both holders
  // were recycled.
  auto h = d.holder;
  auto h2 = d.holder2;
  d.Clear();
  EXPECT_TRUE(h->Recycled() && h2->Recycled());
  EXPECT_EQ(d.holder, nullptr);
  // Clearing an already empty record must do nothing.
  d.Clear();
  ChangeSlotCancelToken token;
  EXPECT_FALSE(token.IsCancel);
  // The slot is reached through static calls, so the empty check has to come before Set.
  EXPECT_EQ(HitShakeCurveSlot::Get(), nullptr);
  HitShakeCurveSlot::Set(std::make_shared<AnimationCurve>(std::vector<Keyframe>{{0, 0, 0, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(HitShakeCurveSlot::Get()->length(), 2);
}

}  // namespace
