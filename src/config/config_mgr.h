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
#include "src/config/config_tables.h"

/// MainKey1 -> MainKey2 -> row of the overlay table.
using SpineBoneDisplayOverlayConfigIndex =
    std::unordered_map<int32_t, std::unordered_map<int32_t, const SpineBoneDisplayOverlayConfigItem*>>;

class ConfigMgr {
 public:
  ConfigMgr() = delete;

#define CONFIG_MGR_TABLE_TYPE(table, record, key_cell, key_type, table_key_type, FIELDS) \
  using table##Table = BaseConfig<table_key_type, record>;
  CONFIG_TABLES(CONFIG_MGR_TABLE_TYPE)
#undef CONFIG_MGR_TABLE_TYPE

  /// Parses the decoded configuration text and sets every table, each as soon
  /// as its section is read. Throws a ConfigError: ConfigFormatError or
  /// ConfigOverflowError for a bad cell, ConfigMissingSectionError for fewer
  /// than thirteen sections, ConfigPartialRecordError for two or more cells
  /// that do not fill a record, ConfigAudioCellsError for fewer than eight
  /// audio cells, ConfigMissingTextError for a null text. The tables before the
  /// failing section stay set. A leading byte-order mark is skipped.
  static void Parse_Unpacked(std::optional<std::string_view> configText);
  /// As above, keeping the given text instead of a copy of it.
  static void Parse_Unpacked(std::string&& configText);

  /* TABLES: nullptr until the parse has set them */

#define CONFIG_MGR_TABLE_GET(table, record, key_cell, key_type, table_key_type, FIELDS) \
  static const table##Table* table() { return table##_.get(); }
  CONFIG_TABLES(CONFIG_MGR_TABLE_GET)
#undef CONFIG_MGR_TABLE_GET
  static const SpineBoneDisplayOverlayConfigIndex* SpineBoneDisplayOverlayConfigMap() {
    return spine_bone_display_overlay_config_map_.get();
  }
  static const ::AudioConfig* AudioConfig() { return audio_config_.get(); }

  /// Drops every table (tests).
  static void Reset();

 private:
#define CONFIG_MGR_TABLE_MEMBER(table, record, key_cell, key_type, table_key_type, FIELDS) \
  static std::shared_ptr<const table##Table> table##_;
  CONFIG_TABLES(CONFIG_MGR_TABLE_MEMBER)
#undef CONFIG_MGR_TABLE_MEMBER
  static std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex> spine_bone_display_overlay_config_map_;
  static std::shared_ptr<const ::AudioConfig> audio_config_;

  static void Parse(const std::shared_ptr<const std::string>& kept);
  static void SetOverlayIndex();
};
