// The configuration tables of the client, parsed once at start from the
// decoded text of "Config/Config_Unpacked.txt" and read-only afterwards.
//
// Text layout: thirteen sections in a fixed order separated by '#' (later
// sections are ignored); cells separated by CR LF exactly; records of a fixed
// number of cells per table, no header; cell 0 is the key. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "src/config/base_config.h"
#include "src/config/config_errors.h"
#include "src/config/config_items.h"

/// MainKey1 -> MainKey2 -> row of the overlay table.
using SpineBoneDisplayOverlayConfigIndex =
    std::unordered_map<int32_t, std::unordered_map<int32_t, const SpineBoneDisplayOverlayConfigItem*>>;

class ConfigMgr {
 public:
  ConfigMgr() = delete;

  using ChargeConfigTable = BaseConfig<int32_t, ChargeConfigItem>;
  using GameLevelConfigTable = BaseConfig<int32_t, GameLevelConfigItem>;
  using SpineAniConfigTable = BaseConfig<int32_t, SpineAniConfigItem>;
  using SpineFileConfigTable = BaseConfig<int32_t, SpineFileConfigItem>;
  using SpineClipConfigTable = BaseConfig<int32_t, SpineClipConfigItem>;
  using SpineBoneConfigTable = BaseConfig<SpineBoneType, SpineBoneConfigItem>;
  using SpineBoneDisplayOverlayConfigTable = BaseConfig<std::string, SpineBoneDisplayOverlayConfigItem>;
  using SFAniFileConfigTable = BaseConfig<int32_t, SFAniFileConfigItem>;
  using EffectAniConfigTable = BaseConfig<int32_t, EffectAniConfigItem>;
  using EditorBaseConfigTable = BaseConfig<int32_t, EditorBaseConfigItem>;
  using GameAssetConfigTable = BaseConfig<int32_t, GameAssetConfigItem>;
  using AudioFileConfigTable = BaseConfig<int32_t, AudioFileConfigItem>;

  /// Parses the decoded configuration text and sets every table, each as soon
  /// as its section is read. Throws a ConfigError: ConfigFormatError or
  /// ConfigOverflowError for a bad cell, ConfigMissingSectionError for fewer
  /// than thirteen sections, ConfigPartialRecordError for two or more cells
  /// that do not fill a record, ConfigAudioCellsError for fewer than eight
  /// audio cells, ConfigMissingTextError for a null text. The tables before the
  /// failing section stay set. A leading byte-order mark is skipped.
  static void Parse_Unpacked(std::optional<std::string_view> configText);

  /* TABLES: nullptr until the parse has set them */

  static const ChargeConfigTable* ChargeConfig() { return charge_config_.get(); }
  static const GameLevelConfigTable* GameLevelConfig() { return game_level_config_.get(); }
  static const SpineAniConfigTable* SpineAniConfig() { return spine_ani_config_.get(); }
  static const SpineFileConfigTable* SpineFileConfig() { return spine_file_config_.get(); }
  static const SpineClipConfigTable* SpineClipConfig() { return spine_clip_config_.get(); }
  static const SpineBoneConfigTable* SpineBoneConfig() { return spine_bone_config_.get(); }
  static const SpineBoneDisplayOverlayConfigTable* SpineBoneDisplayOverlayConfig() {
    return spine_bone_display_overlay_config_.get();
  }
  static const SpineBoneDisplayOverlayConfigIndex* SpineBoneDisplayOverlayConfigMap() {
    return spine_bone_display_overlay_config_map_.get();
  }
  static const SFAniFileConfigTable* SFAniFileConfig() { return sf_ani_file_config_.get(); }
  static const EffectAniConfigTable* EffectAniConfig() { return effect_ani_config_.get(); }
  static const EditorBaseConfigTable* EditorBaseConfig() { return editor_base_config_.get(); }
  static const GameAssetConfigTable* GameAssetConfig() { return game_asset_config_.get(); }
  static const AudioFileConfigTable* AudioFileConfig() { return audio_file_config_.get(); }
  static const ::AudioConfig* AudioConfig() { return audio_config_.get(); }

  /// Drops every table (tests).
  static void Reset();

 private:
  static std::shared_ptr<const ChargeConfigTable> charge_config_;
  static std::shared_ptr<const GameLevelConfigTable> game_level_config_;
  static std::shared_ptr<const SpineAniConfigTable> spine_ani_config_;
  static std::shared_ptr<const SpineFileConfigTable> spine_file_config_;
  static std::shared_ptr<const SpineClipConfigTable> spine_clip_config_;
  static std::shared_ptr<const SpineBoneConfigTable> spine_bone_config_;
  static std::shared_ptr<const SpineBoneDisplayOverlayConfigTable> spine_bone_display_overlay_config_;
  static std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex> spine_bone_display_overlay_config_map_;
  static std::shared_ptr<const SFAniFileConfigTable> sf_ani_file_config_;
  static std::shared_ptr<const EffectAniConfigTable> effect_ani_config_;
  static std::shared_ptr<const EditorBaseConfigTable> editor_base_config_;
  static std::shared_ptr<const GameAssetConfigTable> game_asset_config_;
  static std::shared_ptr<const AudioFileConfigTable> audio_file_config_;
  static std::shared_ptr<const ::AudioConfig> audio_config_;
};
