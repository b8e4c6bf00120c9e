// The one description of the configuration tables: section order, names,
// key and fields. The records (config_items.h), the parse (config_mgr.cpp)
// and tools/make_config.py are all derived from it, so keep one F(...) or
// T(...) entry per line: the tool reads this file.
//
// CONFIG_TABLES(T): T(Table, Record, key cell, key field type, table key type, FIELDS)
// in section order; the key is cell 0 of each record, field UniqueKey.
// <TABLE>_FIELDS(F): F(cell, field type, Name) for cells 1.. in order.
// Cells: Int, Float, Bool, Enum (the Int rule, as the enumeration), Text (the
// cell unchanged), Ints (ParseIntList), Strings (ParseStringList), Floats2
// (ParseFloatList2).
#pragma once

// clang-format off
#define CONFIG_TABLES(T) \
  T(ChargeConfig, ChargeConfigItem, Int, int32_t, int32_t, CHARGE_CONFIG_FIELDS) \
  T(GameLevelConfig, GameLevelConfigItem, Int, int32_t, int32_t, GAME_LEVEL_CONFIG_FIELDS) \
  T(SpineAniConfig, SpineAniConfigItem, Int, int32_t, int32_t, SPINE_ANI_CONFIG_FIELDS) \
  T(SpineFileConfig, SpineFileConfigItem, Int, int32_t, int32_t, SPINE_FILE_CONFIG_FIELDS) \
  T(SpineClipConfig, SpineClipConfigItem, Int, int32_t, int32_t, SPINE_CLIP_CONFIG_FIELDS) \
  T(SpineBoneConfig, SpineBoneConfigItem, Enum, SpineBoneType, SpineBoneType, SPINE_BONE_CONFIG_FIELDS) \
  T(SpineBoneDisplayOverlayConfig, SpineBoneDisplayOverlayConfigItem, Text, ConfigText, std::string, SPINE_BONE_DISPLAY_OVERLAY_CONFIG_FIELDS) \
  T(SFAniFileConfig, SFAniFileConfigItem, Int, int32_t, int32_t, SF_ANI_FILE_CONFIG_FIELDS) \
  T(EffectAniConfig, EffectAniConfigItem, Int, int32_t, int32_t, EFFECT_ANI_CONFIG_FIELDS) \
  T(EditorBaseConfig, EditorBaseConfigItem, Int, int32_t, int32_t, EDITOR_BASE_CONFIG_FIELDS) \
  T(GameAssetConfig, GameAssetConfigItem, Int, int32_t, int32_t, GAME_ASSET_CONFIG_FIELDS) \
  T(AudioFileConfig, AudioFileConfigItem, Int, int32_t, int32_t, AUDIO_FILE_CONFIG_FIELDS)

// Store product of a purchasable item.
#define CHARGE_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id)

#define GAME_LEVEL_CONFIG_FIELDS(F) \
  F(Int, int32_t, RepeatX)

// The animation of each SpineAniType for one skeleton (Dft serves Default).
#define SPINE_ANI_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Text, ConfigText, Dft) \
  F(Text, ConfigText, Idle) \
  F(Text, ConfigText, Walk) \
  F(Text, ConfigText, Attack) \
  F(Text, ConfigText, Death) \
  F(Text, ConfigText, Damage) \
  F(Text, ConfigText, Magic) \
  F(Text, ConfigText, Skill1) \
  F(Text, ConfigText, Skill2) \
  F(Text, ConfigText, Skill3) \
  F(Text, ConfigText, Skill4) \
  F(Text, ConfigText, Skill5)

// Where a skeleton's assets are and how it is shown.
#define SPINE_FILE_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Text, ConfigText, Path) \
  F(Text, ConfigText, FileName) \
  F(Int, int32_t, AtlasNum) \
  F(Bool, bool, AutoPlay) \
  F(Int, int32_t, AniId) \
  F(Bool, bool, InitDirection) \
  F(Bool, bool, Pvc) \
  F(Text, ConfigText, DftSkin)

// One outfit piece set; PartType (SpineBoneType values) runs parallel to
// ResName (attachment names).
#define SPINE_CLIP_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Ints, ConfigList<int32_t>, PartType) \
  F(Int, int32_t, File) \
  F(Strings, ConfigList<ConfigText>, ResName)

// The skeleton slot of an outfit part.
#define SPINE_BONE_CONFIG_FIELDS(F) \
  F(Enum, SpineBoneType, BoneType) \
  F(Text, ConfigText, Name)

#define SPINE_BONE_DISPLAY_OVERLAY_CONFIG_FIELDS(F) \
  F(Int, int32_t, MainKey1) \
  F(Int, int32_t, MainKey2) \
  F(Enum, SpineBoneType, BoneType) \
  F(Enum, RoleJobType, Job) \
  F(Ints, ConfigList<int32_t>, Overlays)

// A frame-animation clip and its local offset (x, y).
#define SF_ANI_FILE_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Text, ConfigText, File) \
  F(Ints, ConfigList<int32_t>, Offset)

#define EFFECT_ANI_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Int, int32_t, File) \
  F(Float, float, SizeX) \
  F(Float, float, SizeY) \
  F(Bool, bool, IsTop) \
  F(Float, float, Speed) \
  F(Bool, bool, Loop) \
  F(Bool, bool, VerticalFlipEnabled)

// One map cell content type; Atlas is empty when the sprite is a file of its own.
#define EDITOR_BASE_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Enum, EditorCellType, Type) \
  F(Text, ConfigText, Icon) \
  F(Text, ConfigText, Atlas) \
  F(Int, int32_t, CellCountX) \
  F(Int, int32_t, CellCountY) \
  F(Int, int32_t, BubbleOffset) \
  F(Bool, bool, IsImg)

// An item icon with overlay icons and their positions.
#define GAME_ASSET_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Text, ConfigText, Icon) \
  F(Strings, ConfigList<ConfigText>, OverlayIcon) \
  F(Floats2, ConfigList<ConfigSpan<float>>, OverlayPos)

// A sound by its audio id.
#define AUDIO_FILE_CONFIG_FIELDS(F) \
  F(Int, int32_t, Id) \
  F(Enum, AudioType, Type) \
  F(Int, int32_t, File) \
  F(Float, float, DefaultVolume)

// The single record of the last section: eight audio ids (AudioFileConfig
// keys), each by the Int rule, after its ConfigName.
#define AUDIO_CONFIG_FIELDS(F) \
  F(Int, int32_t, Opening) \
  F(Int, int32_t, MainCityView) \
  F(Int, int32_t, OpenBox) \
  F(Int, int32_t, Portal) \
  F(Int, int32_t, PickUp) \
  F(Int, int32_t, Walk) \
  F(Int, int32_t, Succeed) \
  F(Int, int32_t, Fail)
// clang-format on
