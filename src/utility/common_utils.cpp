/*
 * Turns an animation kind into the name stored in the configuration. The overloads chain: a file
 * record gives its AniId, the id gives a row of the SpineAniConfig table, and the row gives the
 * column for the kind. Failures are exceptions, and MissingObjectError derives from
 * std::runtime_error, so a handler for the former must stand before one for the latter.
 */
#include "src/utility/common_utils.h"

#include "src/config/config_mgr.h"

std::string CommonUtils::SpineAniTypeText(SpineAniType aniType) {
  // Indexed by the kind's numeric value, so the order must follow the enum: 3 gives "Attack",
  // while 13 is past the last entry and gives "13".
  static constexpr const char* kNames[] = {"None",   "Idle",   "Walk",    "Attack", "Death",
                                           "Damage", "Magic",  "Default", "Skill1", "Skill2",
                                           "Skill3", "Skill4", "Skill5"};
  auto v = static_cast<int32_t>(aniType);
  if (v >= 0 && v < static_cast<int32_t>(std::size(kNames))) return kNames[v];
  return std::to_string(v);
}

std::string CommonUtils::GetSpineAniName(const SpineAniConfigItem& c, SpineAniType aniType) {
  // Without a default label a compiler can warn about a kind that has no case. None and unlisted
  // values fall out of the switch to the throw.
  switch (aniType) {
    case SpineAniType::Idle:
      return std::string(c.Idle());
    case SpineAniType::Walk:
      return std::string(c.Walk());
    case SpineAniType::Attack:
      return std::string(c.Attack());
    case SpineAniType::Death:
      return std::string(c.Death());
    case SpineAniType::Damage:
      return std::string(c.Damage());
    case SpineAniType::Magic:
      return std::string(c.Magic());
    case SpineAniType::Default:
      return std::string(c.Dft());
    case SpineAniType::Skill1:
      return std::string(c.Skill1());
    case SpineAniType::Skill2:
      return std::string(c.Skill2());
    case SpineAniType::Skill3:
      return std::string(c.Skill3());
    case SpineAniType::Skill4:
      return std::string(c.Skill4());
    case SpineAniType::Skill5:
      return std::string(c.Skill5());
    case SpineAniType::None:
      break;
  }
  throw std::runtime_error(std::string(kUnknownKindError) + std::to_string(c.Id()) + " " +
                           SpineAniTypeText(aniType));
}

std::string CommonUtils::GetSpineAniName(int aniId, SpineAniType aniType) {
  const auto* table = ConfigMgr::SpineAniConfig();
  if (!table) throw MissingObjectError("the SpineAniConfig table is not loaded");
  const SpineAniConfigItem* row = table->Get(aniId, true);
  // The lookup has logged the missing key; the caller gets an error, not a null record.
  if (!row) throw MissingObjectError("no SpineAniConfig record " + std::to_string(aniId));
  return GetSpineAniName(*row, aniType);
}

std::string CommonUtils::GetSpineAniName(const SpineFileConfigItem& fileConfig, SpineAniType aniType) {
  return GetSpineAniName(fileConfig.AniId(), aniType);
}

void CommonUtils::ShowTips(const std::string& str, engine::Color colour, bool isNew) {
  (void)str, (void)colour, (void)isNew;
}
