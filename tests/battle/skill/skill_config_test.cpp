/*
 * Checks the default attack, animation and audio payloads, and that record constructors put each
 * positional argument in the right field. Both tests build plain values, with no scene or package.
 */
#include "src/battle/skill/skill_config.h"

#include <gtest/gtest.h>

using namespace GameConfig;

namespace {

TEST(SkillConfigTest, DefaultPayloads) {
  auto attack = DefaultAttackPayload();
  auto anim = DefaultAnimationPayload();
  auto audio = DefaultAudioPayload();
  // The raw pointers borrow from attack, anim and audio, which live to the end of the test.
  struct Base {
    const AbstructTimelineAction* action;
    int32_t type;
  } bases[] = {{attack.get(), 1}, {anim.get(), 5}, {audio.get(), 6}};
  for (const auto& b : bases) {
    EXPECT_EQ(b.action->type, b.type);
    EXPECT_EQ(b.action->startTime, 0.0f);
    EXPECT_EQ(b.action->duration, 1.0f);
    EXPECT_EQ(b.action->fadeIn, 0.0f);
    EXPECT_EQ(b.action->fadeOut, 0.0f);
  }
  EXPECT_EQ(attack->hitEffectId, 0);
  EXPECT_EQ(attack->hitZoneId, 0);
  EXPECT_FALSE(attack->captureTargetOnly);
  EXPECT_EQ(attack->hurtIndex, 0);
  EXPECT_FALSE(attack->usePreviouslyCapturedTarget);
  // The default is kind 3, not 0: the timeline tests see kind 0 logged as "None" instead of
  // playing.
  EXPECT_EQ(anim->animation, 3);
  EXPECT_EQ(anim->speed, 1.0f);
  EXPECT_EQ(audio->audio, 0);
  EXPECT_EQ(audio->volume, 1.0f);
  EXPECT_EQ(audio->pitch, 1.0f);
  EXPECT_EQ(audio->stereoPan, 0.0f);
  EXPECT_EQ(audio->speed, 1.0f);
}

TEST(SkillConfigTest, ConstructorsStoreInTheirOrder) {
  // The numbers all differ, so a swap that touches a checked field shows, such as effectId 11
  // against hitEffectId 13.
  SkillTrajectoryAction t(3, 0.5f, 2, 0.1f, 0.2f, 11, {1, 2}, {3, 4}, 5.5f, true, false, 6.5f, 12, 13, {7, 8},
                          {9, 10}, true, false, 14, 0.25f, 15);
  EXPECT_EQ(t.type, 3);
  EXPECT_EQ(t.fadeOut, 0.2f);
  EXPECT_EQ(t.effectId, 11);
  EXPECT_EQ(t.size, (engine::Vector2{3, 4}));
  EXPECT_EQ(t.hitTestDis, 6.5f);
  EXPECT_EQ(t.hitEffectId, 13);
  EXPECT_EQ(t.hitEffectSize, (engine::Vector2{9, 10}));
  EXPECT_EQ(t.hitSound, 14);
  EXPECT_EQ(t.hurtInterval, 0.25f);
  EXPECT_EQ(t.hurtIndex, 15);

  // Older records with their own argument orders.
  ShakeCameraAction shake(1, 2, 3, {1, 1, 1}, {2, 2, 2}, 4, 5, 6,
                          static_cast<float>(ShakeCameraType::LocalPosition));
  EXPECT_EQ(shake.num, 3);
  EXPECT_EQ(shake.decay, 6.0f);
  // The shake kind is held as a float, so LocalPosition reads back as 1.0.
  EXPECT_EQ(shake.type, 1.0f);
  SlowMotionAction slow(1, 2, 0.3f, 0.4f, 0.5f);
  EXPECT_EQ(slow.timeScale, 0.3f);
  EXPECT_EQ(slow.fadeIn, 0.4f);
  EXPECT_EQ(slow.fadeOut, 0.5f);
  PlayAudioAction play(1, 2, "hit", 0.4f, 0.5f);
  EXPECT_EQ(play.audioName, "hit");
  EXPECT_EQ(play.durTime, 2.0f);

  SkillConfig skill;
  // No comment is distinct from an empty one, and actions starts null, so readers must check both.
  EXPECT_FALSE(skill.comment.has_value());
  EXPECT_EQ(skill.actions, nullptr);
  EXPECT_EQ(skill.duration, 0.0f);
  HitZone zone;
  EXPECT_EQ(zone.size, (engine::Vector2Int{0, 0}));
}

}  // namespace
