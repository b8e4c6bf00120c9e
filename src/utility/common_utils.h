// Native helpers: animation names of the skeleton configuration by kind.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/mathf.h"
#include "src/config/config_enums.h"
#include "src/config/config_items.h"

/// A record or object the caller counted on is not there.
class MissingObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommonUtils {
 public:
  /// The error text's start for a kind with no animation column.
  static constexpr const char* kUnknownKindError = "不清楚你想要播放的动作是哪个。-> ";

  /// The animation name column of the record for the kind; any other kind
  /// throws std::runtime_error naming the record's Id and the kind.
  static std::string GetSpineAniName(const SpineAniConfigItem& aniConfig, SpineAniType aniType);
  /// The same for the SpineAniConfig record of key `aniId`. A missing record
  /// is logged by the lookup, then throws MissingObjectError.
  static std::string GetSpineAniName(int aniId, SpineAniType aniType);
  /// The same for the record of key fileConfig.AniId.
  static std::string GetSpineAniName(const SpineFileConfigItem& fileConfig, SpineAniType aniType);

  /// Does nothing.
  static void ShowTips(const std::string& str, engine::Color colour, bool isNew);

  /// The kind's member name, or its number for a value with none.
  static std::string SpineAniTypeText(SpineAniType aniType);
};
