#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tween/tween.h"
#include "tests/support/world_fixture.h"

namespace {

using namespace engine;
using SkeletonTest = test_support::WorldFixture;

const char* kAsset = R"({"skeleton": {"width": 120, "height": 240,
  "slots": [["body", "body_a"], ["hat", ""], ["weapon", "sword"]],
  "skins": {"default": [["hat", "cap"], ["weapon", "sword"]],
            "red": [["body", "body_red"], ["weapon", "axe"], ["weapon", "spear"]]},
  "animations": {"idle": 1.0, "hit": 0.5, "pose": 0}}, "atlases": ["a.atlas"]})";

std::shared_ptr<SkeletonDataAsset> Asset() {
  auto a = SkeletonDataAsset::Parse(kAsset);
  a->SetName("hero");
  return a;
}

TEST_F(SkeletonTest, DataReadsSlotsSkinsAndAnimationsAndARuntimeCopySharesIt) {
  auto a = Asset();
  auto d = a->GetSkeletonData(false);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width, 120);
  ASSERT_EQ(d->slots.size(), 3u);
  EXPECT_EQ(d->slots[2].index, 2);
  EXPECT_EQ(d->FindSkin("red")->entries[2].attachmentName, "spear");
  EXPECT_EQ(d->FindAnimation("hit")->duration, 0.5f);
  EXPECT_EQ(a->GetSkeletonData(true), d);  // read once

  auto copy = SkeletonDataAsset::CreateRuntimeInstance(*a, 0.01f, false);
  EXPECT_EQ(copy->skeletonJson(), a->skeletonJson());
  EXPECT_FLOAT_EQ(copy->scale(), 0.01f);
  EXPECT_EQ(copy->GetSkeletonData(true)->width, 120);  // sizes unscaled
  copy->Destroy();
  EXPECT_EQ(copy->GetSkeletonData(true), nullptr);
}

TEST_F(SkeletonTest, MalformedSkeletonsReadAsNoneWithAnErrorUnlessQuiet) {
  const char* bad[] = {
      R"({"skeleton": {"slots": [["a"]]}})",
      R"({"skeleton": {"slots": [["a", ""]], "skins": {"s": [["b", "x"]]}}})",
      R"({"skeleton": {"animations": {"x": -1}}})",
      R"({"skeleton": {"animations": {"x": "1"}}})",
      R"({"skeleton": {"width": "w"}})",
      R"({"skeleton": 3})",
      R"({"atlases": []})",
  };
  for (const char* text : bad) {
    LogCapture log;
    auto a = SkeletonDataAsset::Parse(text);
    EXPECT_EQ(a->GetSkeletonData(true), nullptr) << text;
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(a->GetSkeletonData(false), nullptr) << text;
    EXPECT_EQ(log.Texts(LogType::Error).size(), 1u) << text;
  }
  EXPECT_THROW(SkeletonDataAsset::Parse("[1]"), std::runtime_error);
  EXPECT_THROW(SkeletonDataAsset::Parse("{"), std::runtime_error);
}

TEST_F(SkeletonTest, SkinsAndTheSetupPose) {
  Skeleton s(Asset()->GetSkeletonData(false));
  auto names = [&] {
    std::vector<std::string> v;
    for (auto& slot : s.slots()) v.push_back(slot.attachment() ? slot.attachment()->name() : "");
    return v;
  };
  // No skin: the "default" skin, else the setup attachment.
  EXPECT_EQ(names(), (std::vector<std::string>{"body_a", "cap", "sword"}));
  EXPECT_THROW(s.SetSkin("blue"), SkeletonNameError);
  EXPECT_EQ(s.skin(), nullptr);
  s.SetSkin("red");
  EXPECT_EQ(names(), (std::vector<std::string>{"body_a", "cap", "sword"}));  // not posed yet
  s.SetSlotsToSetupPose();
  EXPECT_EQ(names(), (std::vector<std::string>{"body_red", "cap", "axe"}));
  EXPECT_EQ(s.GetAttachment(2, "spear")->name(), "spear");
  EXPECT_EQ(s.GetAttachment(1, "cap")->name(), "cap");  // from "default"
  EXPECT_EQ(s.GetAttachment(1, "spear"), nullptr);
  auto a = s.GetAttachment(2, "spear");
  auto c = a->Copy();
  EXPECT_NE(c, a);
  EXPECT_EQ(c->name(), "spear");
  EXPECT_EQ(s.FindSlot("hat")->index(), 1);
  EXPECT_EQ(s.FindSlot("cape"), nullptr);
}

TEST_F(SkeletonTest, CompleteFiresOnReachingTheDurationAndOnEachLoop) {
  struct Case {
    const char* anim;
    bool loop;
    std::vector<float> steps;
    std::vector<int> firesAfter;  // fire count after each step
  };
  const Case cases[] = {
      {"hit", false, {0.25f, 0.25f, 0.25f, 1.0f}, {0, 1, 1, 1}},
      {"hit", true, {0.25f, 0.25f, 0.3f, 0.2f, 2.0f}, {0, 1, 1, 2, 3}},
      {"pose", false, {0.1f, 0.1f}, {1, 1}},
      {"pose", true, {0.1f, 0.1f}, {1, 1}},
      {"hit", false, {std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.5f}, {0, 0, 1}},
  };
  auto data = Asset()->GetSkeletonData(false);
  for (const auto& c : cases) {
    AnimationState st(data);
    int fired = 0;
    st.SetAnimation(0, c.anim, c.loop)->AddComplete([&](TrackEntry&) { ++fired; });
    for (size_t i = 0; i < c.steps.size(); ++i) {
      st.Update(c.steps[i]);
      EXPECT_EQ(fired, c.firesAfter[i]) << c.anim << " loop " << c.loop << " step " << i;
    }
  }
}

TEST_F(SkeletonTest, ReplacingAndClearingFireNothingAndAnAbsentNameKeepsTheTrack) {
  AnimationState st(Asset()->GetSkeletonData(false));
  int fired = 0;
  auto e = st.SetAnimation(0, "hit", false);
  e->AddComplete([&](TrackEntry&) { ++fired; });
  EXPECT_THROW(st.SetAnimation(0, "fly", true), SkeletonNameError);
  EXPECT_EQ(st.GetCurrent(0), e);
  st.SetAnimation(0, "idle", true);
  st.Update(2);
  EXPECT_EQ(fired, 0);
  st.SetAnimation(1, "hit", false)->AddComplete([&](TrackEntry&) { ++fired; });
  st.ClearTrack(1);
  st.Update(2);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(st.GetCurrent(1), nullptr);
  st.ClearTracks();
  EXPECT_EQ(st.GetCurrent(0), nullptr);
}

TEST_F(SkeletonTest, RenderersStepInTheFrameAndACallBackMayDestroyAnything) {
  auto asset = Asset();
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* ra = a->AddComponent<SkeletonGraphic>();
  auto* rb = b->AddComponent<SkeletonAnimation>();
  ra->skeletonDataAsset = asset;
  rb->skeletonDataAsset = asset;
  ra->Initialize(true);
  rb->Initialize(true);
  ASSERT_TRUE(ra->valid() && rb->valid());
  ra->timeScale = 2;
  // A's completion destroys both objects in the middle of the frame.
  ra->state()->SetAnimation(0, "hit", false)->AddComplete([&](TrackEntry&) {
    GameObject::Destroy(b);
    GameObject::Destroy(a);
  });
  auto eb = rb->state()->SetAnimation(0, "idle", true);
  Application::Get().Step(0.125f);
  EXPECT_FLOAT_EQ(ra->state()->GetCurrent(0)->trackTime(), 0.25f);
  EXPECT_FLOAT_EQ(eb->trackTime(), 0.125f);
  Application::Get().Step(0.125f);
  EXPECT_EQ(GameObject::LiveCount(), 0u);
}

TEST_F(SkeletonTest, FrozenDisabledAndInactiveRenderersDoNotStep) {
  auto asset = Asset();
  std::vector<std::shared_ptr<TrackEntry>> entries;
  for (int i = 0; i < 4; ++i) {
    auto* r = GameObject::Create("R")->AddComponent<SkeletonGraphic>();
    r->skeletonDataAsset = asset;
    r->Initialize(false);
    entries.push_back(r->state()->SetAnimation(0, "idle", true));
    if (i == 1) r->freeze = true;
    if (i == 2) r->SetEnabled(false);
    if (i == 3) r->gameObject()->SetActive(false);
  }
  Application::Get().Step(0.1f);
  EXPECT_FLOAT_EQ(entries[0]->trackTime(), 0.1f);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(entries[i]->trackTime(), 0) << i;
}

TEST_F(SkeletonTest, InitialiseReplacesAndAnUnreadableAssetLeavesNone) {
  auto* r = GameObject::Create("R")->AddComponent<SkeletonAnimation>();
  r->Initialize(true);
  EXPECT_FALSE(r->valid());
  r->skeletonDataAsset = Asset();
  r->Initialize(false);
  auto first = r->skeleton();
  r->state()->SetAnimation(0, "idle", true);
  r->Initialize(false);  // valid: kept
  EXPECT_EQ(r->skeleton(), first);
  r->Initialize(true);
  EXPECT_NE(r->skeleton(), first);
  EXPECT_EQ(r->state()->GetCurrent(0), nullptr);
  LogCapture log;
  r->skeletonDataAsset = SkeletonDataAsset::Parse(R"({"skeleton": {"slots": 1}})");
  r->Initialize(true);
  EXPECT_FALSE(r->valid());
  EXPECT_EQ(r->state(), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
  r->skeletonDataAsset = Asset();
  r->Initialize(true);
  r->Clear();
  EXPECT_FALSE(r->valid());
}

TEST_F(SkeletonTest, TweensStepAfterTheSkeletonsAndEndExactly) {
  auto asset = Asset();
  auto* r = GameObject::Create("R")->AddComponent<SkeletonGraphic>();
  r->skeletonDataAsset = asset;
  r->Initialize(true);
  std::vector<std::string> order;
  r->state()->SetAnimation(0, "pose", false)->AddComplete([&](TrackEntry&) { order.push_back("skeleton"); });
  int completions = 0;
  auto t = Tween::To(
      r, [&] { return r->color.a; }, [&](float v) { r->color.a = v; }, 0.25f, 0.3f);
  ASSERT_TRUE(t);
  t->SetEase([](float p) { return p * p; }).OnComplete([&] {
    order.push_back("tween");
    ++completions;
  });
  Application::Get().Step(0.1f);
  EXPECT_NEAR(r->color.a, 1 - 0.75f / 9, 1e-5);
  Application::Get().Step(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"skeleton"}));
  Application::Get().Step(0.15f);
  EXPECT_EQ(r->color.a, 0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"skeleton", "tween"}));
  EXPECT_EQ(completions, 1);
}

TEST_F(SkeletonTest, TweensOfGoneTargetsEndSilentlyAndKillByIdSkipsTheCompletion) {
  int completions = 0;
  float v = 0;
  auto owner = std::make_shared<int>(1);
  auto t1 = Tween::To(
      std::weak_ptr<const void>(owner), [&] { return v; }, [&](float x) { v = x; }, 1, 1);
  t1->OnComplete([&] { ++completions; });
  auto* r = GameObject::Create("R")->AddComponent<SkeletonGraphic>();
  auto t2 = Tween::To(
      r, [&] { return v; }, [&](float x) { v = x; }, 1, 1);
  t2->OnComplete([&] { ++completions; });
  float w = 0;
  auto t3 = Tween::To(
      std::weak_ptr<const void>(owner), [&] { return w; }, [&](float x) { w = x; }, 5,
      std::numeric_limits<float>::quiet_NaN());
  Application::Get().Step(0.1f);
  EXPECT_EQ(w, 5);  // NaN duration: ends at the first step
  owner.reset();
  GameObject::Destroy(r->gameObject());
  float before = v;
  Application::Get().Step(2);
  EXPECT_EQ(v, before);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t1->active() || t2->active());

  auto keep = std::make_shared<int>(2);
  auto t4 = Tween::To(
      std::weak_ptr<const void>(keep), [&] { return v; }, [&](float x) { v = x; }, 9, 1);
  t4->OnComplete([&] { ++completions; });
  EXPECT_TRUE(Tween::Kill(t4->id()));
  EXPECT_FALSE(Tween::Kill(t4->id()));
  Application::Get().Step(2);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
