// Enumerations of the configuration records. They cross the script boundary
// as 32-bit integers; a table cell may hold any integer, so values outside the
// named members are kept as they are.
#pragma once

#include <cstdint>
#include <string>

/// Kinds of sound.
enum class AudioType : int32_t { None = 0, BackgroundMusic = 1, SoundEffect = 2, Voice = 3 };

/// Content kinds of a map cell.
enum class EditorCellType : int32_t {
  None = 0,
  Floor = 1,
  Ornament = 2,
  Monster = 3,
  Npc = 4,
  Trap = 5,
  Carpet = 6,
  Mist = 7,
};

/// Animations a skeleton row names.
enum class SpineAniType : int32_t {
  None = 0,
  Idle = 1,
  Walk = 2,
  Attack = 3,
  Death = 4,
  Damage = 5,
  Magic = 6,
  Default = 7,
  Skill1 = 8,
  Skill2 = 9,
  Skill3 = 10,
  Skill4 = 11,
  Skill5 = 12,
};

enum class RoleJobType : int32_t { None = 0, Warrior = 1, Master = 2, Shooter = 3, Pet = 4, Mushi = 5 };

/// Outfit parts of a character skeleton, numbered in hundreds by region. The
/// member names are those the content uses, spelling included.
enum class SpineBoneType : int32_t {
  None = 0,
  wuqi = 1,
  maozi = 2,
  Head = 101,
  Hair = 102,
  HairBack = 103,
  HairTop = 104,
  zuoshou = 201,
  youshou = 202,
  RightArm2 = 203,
  zuooshou = 204,
  youxiaobi = 205,
  Clothes = 301,
  shenti = 302,
  Armor = 303,
  kua = 304,
  zuobi = 305,
  youbi = 306,
  zuoxiaotui = 307,
  youxiaotui = 308,
  xiabai = 309,
  xiabai2 = 310,
  xiabai3 = 311,
  xiabaiyou = 312,
  xiabaizuo = 313,
  youxiabai = 314,
  zuoxiabai = 315,
  zhuangshji = 316,
  weijing = 317,
  Legs = 401,
  zuodatui = 402,
  youdatui = 403,
  zuotui = 404,
  youtui = 405,
  zuojiao = 406,
  youjiao = 407,
};

/// Member name of the value, or nullptr when no member has it.
const char* SpineBoneTypeName(SpineBoneType value);
/// The member name, or the number for a value no member has.
std::string ToString(SpineBoneType value);
/// Text form of a SpineBoneType key in the lookup's log line.
inline std::string ConfigKeyText(SpineBoneType key) { return ToString(key); }
