// Rows of the configuration tables, made from the description in
// config_tables.h. Each record's fields follow the cells of its text record
// in order; the first, UniqueKey, is the table key. Text fields are views
// into the text the table keeps; a list field is absent when its cell was
// empty and an empty list for "[]".
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "src/config/config_enums.h"
#include "src/config/config_list.h"
#include "src/config/config_utility.h"
#include "src/config/config_tables.h"

#define CONFIG_ITEM_PARAM(cell, type, name) , type name
#define CONFIG_ITEM_ASSIGN(cell, type, name) name##_ = name;
#define CONFIG_ITEM_GETTER(cell, type, name) \
  const type& name() const { return name##_; }
#define CONFIG_ITEM_MEMBER(cell, type, name) type name##_{};

#define CONFIG_ITEM_CLASS(table, record, key_cell, key_type, table_key_type, FIELDS) \
  class record {                                                                     \
   public:                                                                           \
    record(key_type UniqueKey FIELDS(CONFIG_ITEM_PARAM)) : UniqueKey_(UniqueKey) {   \
      FIELDS(CONFIG_ITEM_ASSIGN)                                                     \
    }                                                                                \
    const key_type& UniqueKey() const { return UniqueKey_; }                         \
    FIELDS(CONFIG_ITEM_GETTER)                                                       \
                                                                                     \
   private:                                                                          \
    key_type UniqueKey_;                                                             \
    FIELDS(CONFIG_ITEM_MEMBER)                                                       \
  };

CONFIG_TABLES(CONFIG_ITEM_CLASS)

/// The single record of the last section: eight audio ids (AudioFileConfig keys).
class AudioConfig {
 public:
  AudioConfig(std::string ConfigName AUDIO_CONFIG_FIELDS(CONFIG_ITEM_PARAM))
      : ConfigName_(std::move(ConfigName)) {
    AUDIO_CONFIG_FIELDS(CONFIG_ITEM_ASSIGN)
  }
  const std::string& ConfigName() const { return ConfigName_; }
  AUDIO_CONFIG_FIELDS(CONFIG_ITEM_GETTER)

 private:
  std::string ConfigName_;
  AUDIO_CONFIG_FIELDS(CONFIG_ITEM_MEMBER)
};

#undef CONFIG_ITEM_CLASS
#undef CONFIG_ITEM_MEMBER
#undef CONFIG_ITEM_GETTER
#undef CONFIG_ITEM_ASSIGN
#undef CONFIG_ITEM_PARAM

/// Base of configuration objects; nothing derives from it.
class CfgObject {
 public:
  virtual ~CfgObject() = default;
  virtual int32_t GetTypeId() const = 0;
};
