/*
 * Builds a fresh payload for the attack, animation and audio actions, passing the constructor
 * arguments by position.
 */
#include "src/battle/skill/skill_config.h"

#include "src/config/config_enums.h"

namespace GameConfig {

std::shared_ptr<SkillAttackAction> DefaultAttackPayload() {
  return std::make_shared<SkillAttackAction>(static_cast<int32_t>(SkillActionType::SkillAttackAction), 0.0f,
                                             1.0f, 0.0f, 0.0f, 0, 0, false, 0, false);
}

std::shared_ptr<SkillPlayAnimationAction> DefaultAnimationPayload() {
  // Both enums are cast because the record stores plain integers.
  return std::make_shared<SkillPlayAnimationAction>(
      static_cast<int32_t>(SkillActionType::SkillPlayAnimationAction), 0.0f, 1.0f, 0.0f, 0.0f,
      static_cast<int32_t>(SpineAniType::Attack), 1.0f);
}

std::shared_ptr<SkillPlayAudioAction> DefaultAudioPayload() {
  // The trailing floats are volume, pitch, stereoPan and speed; only the pan is 0.
  return std::make_shared<SkillPlayAudioAction>(static_cast<int32_t>(SkillActionType::SkillPlayAudioAction),
                                                0.0f, 1.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f);
}

}  // namespace GameConfig
