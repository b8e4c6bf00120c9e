/*
 * Checks sprite animation from clip parsing and frame lookup up to animators that drive a drawing
 * component. The first three tests need no world: they build clips and controllers directly and
 * query them. The last one runs in the world fixture, where Play shows a frame at once and each
 * Step of the application moves the animators on. Sprites are compared by pointer, so a test keeps
 * the list it gave to the clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/anim.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Cuts one 64 by 64 texture into 8 by 8 sprites laid side by side and named f0, f1 and so on.
// Eight fit into its width, so an n above 8 would place rectangles past the right edge.
std::vector<std::shared_ptr<Sprite>> Frames(int n) {
  auto tex = Sprite::CreateTexture(64, 64, {1, 1, 1, 1});
  std::vector<std::shared_ptr<Sprite>> out;
  for (int i = 0; i < n; ++i) {
    auto s = Sprite::Create(tex, {float(i * 8), 0, 8, 8}, {0.5f, 0.5f});
    s->SetName("f" + std::to_string(i));
    out.push_back(s);
  }
  return out;
}

class AnimTest : public test_support::WorldFixture {};

TEST(AnimClip, ParseAndLength) {
  auto clip = AnimationClip::Parse(R"({"atlas": "A/x.atlas.json", "frameRate": 8, "loop": true,
                                       "frames": ["a", "b", "c", "d"]})",
                                   AnimationClip::StemOf("SF/Anim/fx_coin.anim"));
  // StemOf drops the folder and the extension; the JSON itself carries no name.
  EXPECT_EQ(clip->clipName(), "fx_coin");
  // 4 frames at 8 a second last 4 / 8 = 0.5 s.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_TRUE(clip->isLooping());
  EXPECT_EQ(clip->frameCount(), 4);
  // a rate not above 0 or not finite is no clip
  for (const char* bad : {R"({"frameRate": 0, "frames": []})", R"({"frameRate": -3})", R"({"frames": []})",
                          R"({"frameRate": 1e999})", R"({"frameRate": 5, "frames": [1]})", "[1]", "{"})
    EXPECT_THROW(AnimationClip::Parse(bad, "x"), std::runtime_error) << bad;
  // Starts after the parse cases, so the one warning counted comes from Make, which answers null
  // for a bad rate where Parse throws.
  LogCapture log;
  EXPECT_EQ(AnimationClip::Make("x", std::numeric_limits<float>::quiet_NaN(), true, Frames(1)), nullptr);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);
}

TEST(AnimClip, FrameAtWrapsOrHolds) {
  auto loop = AnimationClip::Make("l", 10, true, Frames(4));
  auto held = AnimationClip::Make("h", 10, false, Frames(4));
  // Four frames at 10 a second make a cycle of 0.4 s. 1.25 s is frame 12, which wraps to 12 mod 4
  // = 0 and holds at 3. -0.05 s is frame -1, which wraps to 3 and holds at 0.
  struct Case {
    double t;
    int loop, held;
  } cases[] = {{0, 0, 0},     {0.099, 0, 0},  {0.1, 1, 1},
               {0.39, 3, 3},  {0.4, 0, 3},    {1.25, 0, 3},
               {-0.05, 3, 0}, {1e300, -2, 3}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}};
  for (const Case& c : cases) {
    // The -2 marks a result the table leaves open: at 1e300 the remainder hangs on rounding, so
    // only the range 0 to 3 is checked, after the loop.
    if (c.loop >= 0) {
      EXPECT_EQ(loop->FrameAt(c.t), c.loop) << c.t;
    }
    EXPECT_EQ(held->FrameAt(c.t), c.held) << c.t;
  }
  EXPECT_GE(loop->FrameAt(1e300), 0);
  EXPECT_LT(loop->FrameAt(1e300), 4);
}

TEST(AnimController, ClipListsAndOverrides) {
  auto a = AnimationClip::Make("dft", 10, true, Frames(2));
  auto b = AnimationClip::Make("walk", 10, true, Frames(3));
  auto base = AnimatorController::Make({{"dft", a}, {"again", a}, {"walk", b}});
  // Clip a serves two states yet is listed once.
  EXPECT_EQ(base->animationClips(), (std::vector<std::shared_ptr<AnimationClip>>{a, b}));
  auto parsed = AnimatorController::Parse(R"({"states": [["dft", "SF/x.anim"]]})");
  EXPECT_TRUE(parsed->HasState("dft"));
  EXPECT_THROW(AnimatorController::Parse(R"({"states": [["dft"]]})"), std::runtime_error);

  auto over = std::make_shared<AnimatorOverrideController>(base);
  auto c = AnimationClip::Make("coin", 5, false, Frames(1));
  // An override goes by the clip's name, not the state's: "again" plays the clip named dft too, so
  // it changes along with the state "dft".
  over->SetOverride("dft", c);
  EXPECT_EQ(over->StateClip("dft"), c);
  EXPECT_EQ(over->StateClip("again"), c);
  EXPECT_EQ(over->StateClip("walk"), b);
  EXPECT_EQ(over->animationClips(), (std::vector<std::shared_ptr<AnimationClip>>{c, b}));
  over->SetOverride("dft", nullptr);  // none: the original plays
  EXPECT_EQ(over->StateClip("dft"), a);
}

TEST_F(AnimTest, AnimatorAdvancesAfterUpdateOnItsDrawing) {
  auto frames = Frames(4);
  auto clip = AnimationClip::Make("dft", 10, true, frames);
  auto held = AnimationClip::Make("once", 10, false, frames);
  auto ctrl = AnimatorController::Make({{"dft", clip}, {"once", held}});

  GameObject* ui = GameObject::Create("ui");
  auto* image = ui->AddComponent<Image>();
  auto* anim = ui->AddComponent<Animator>();
  anim->SetRuntimeAnimatorController(ctrl);
  GameObject* world = GameObject::Create("world");
  auto* renderer = world->AddComponent<SpriteRenderer>();
  auto* anim2 = world->AddComponent<Animator>();
  anim2->SetRuntimeAnimatorController(ctrl);

  // The start is a fraction of the clip: 0.5 of 0.4 s is 0.2 s, hence frame 2.
  anim->Play("dft", 0, 0.5f);  // shown at once
  EXPECT_EQ(image->sprite(), frames[2]);
  anim2->Play("once", -1, 0);
  anim2->SetSpeed(2);
  EXPECT_EQ(renderer->sprite(), frames[0]);

  Application::Get().Step(0.1f);  // 0.3 s -> frame 3; 0.2 s -> frame 2
  EXPECT_EQ(image->sprite(), frames[3]);
  EXPECT_EQ(renderer->sprite(), frames[2]);
  Application::Get().Step(0.1f);  // wraps to 0; held at 3
  EXPECT_EQ(image->sprite(), frames[0]);
  EXPECT_EQ(renderer->sprite(), frames[3]);

  // disabled or inactive: no advance
  anim->SetEnabled(false);
  // The second animator stays enabled and is stopped through its object. Its time keeps the 0.4 s
  // it gained in two steps of 0.1 s at speed 2.
  world->SetActive(false);
  Application::Get().Step(0.1f);
  EXPECT_EQ(image->sprite(), frames[0]);
  EXPECT_NEAR(anim2->time(), 0.4, 1e-6);

  // unknown state or layer: logged, nothing changes
  LogCapture log;
  anim->Play("nope", 0, 0);
  anim->Play("dft", 1, 0);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 2u);
  EXPECT_EQ(anim->currentState(), "dft");
  GameObject::Destroy(ui);
  GameObject::Destroy(world);
  Application::Get().Step(0.1f);  // no dangling animator is advanced
}

}  // namespace
