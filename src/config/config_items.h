// Rows of the configuration tables. Each record's fields follow the cells of
// its text record in order; the first, UniqueKey, is the table key. A list
// field is nullopt when its cell was empty and an empty list for "[]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "src/config/config_enums.h"
#include "src/config/config_utility.h"

/// Table ChargeConfig: store product of a purchasable item.
class ChargeConfigItem {
 public:
  ChargeConfigItem(int32_t UniqueKey, int32_t Id) : unique_key_(UniqueKey), id_(Id) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }

 private:
  int32_t unique_key_;
  int32_t id_;
};

/// Table GameLevelConfig.
class GameLevelConfigItem {
 public:
  GameLevelConfigItem(int32_t UniqueKey, int32_t RepeatX) : unique_key_(UniqueKey), repeat_x_(RepeatX) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t RepeatX() const { return repeat_x_; }

 private:
  int32_t unique_key_;
  int32_t repeat_x_;
};

/// Table SpineAniConfig: the animation of each SpineAniType for one skeleton
/// (Dft serves Default).
class SpineAniConfigItem {
 public:
  SpineAniConfigItem(int32_t UniqueKey, int32_t Id, std::string Dft, std::string Idle, std::string Walk,
                     std::string Attack, std::string Death, std::string Damage, std::string Magic,
                     std::string Skill1, std::string Skill2, std::string Skill3, std::string Skill4,
                     std::string Skill5)
      : unique_key_(UniqueKey),
        id_(Id),
        dft_(std::move(Dft)),
        idle_(std::move(Idle)),
        walk_(std::move(Walk)),
        attack_(std::move(Attack)),
        death_(std::move(Death)),
        damage_(std::move(Damage)),
        magic_(std::move(Magic)),
        skill1_(std::move(Skill1)),
        skill2_(std::move(Skill2)),
        skill3_(std::move(Skill3)),
        skill4_(std::move(Skill4)),
        skill5_(std::move(Skill5)) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  const std::string& Dft() const { return dft_; }
  const std::string& Idle() const { return idle_; }
  const std::string& Walk() const { return walk_; }
  const std::string& Attack() const { return attack_; }
  const std::string& Death() const { return death_; }
  const std::string& Damage() const { return damage_; }
  const std::string& Magic() const { return magic_; }
  const std::string& Skill1() const { return skill1_; }
  const std::string& Skill2() const { return skill2_; }
  const std::string& Skill3() const { return skill3_; }
  const std::string& Skill4() const { return skill4_; }
  const std::string& Skill5() const { return skill5_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  std::string dft_, idle_, walk_, attack_, death_, damage_, magic_;
  std::string skill1_, skill2_, skill3_, skill4_, skill5_;
};

/// Table SpineFileConfig: where a skeleton's assets are and how it is shown.
class SpineFileConfigItem {
 public:
  SpineFileConfigItem(int32_t UniqueKey, int32_t Id, std::string Path, std::string FileName, int32_t AtlasNum,
                      bool AutoPlay, int32_t AniId, bool InitDirection, bool Pvc, std::string DftSkin)
      : unique_key_(UniqueKey),
        id_(Id),
        path_(std::move(Path)),
        file_name_(std::move(FileName)),
        atlas_num_(AtlasNum),
        auto_play_(AutoPlay),
        ani_id_(AniId),
        init_direction_(InitDirection),
        pvc_(Pvc),
        dft_skin_(std::move(DftSkin)) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  const std::string& Path() const { return path_; }
  const std::string& FileName() const { return file_name_; }
  int32_t AtlasNum() const { return atlas_num_; }
  bool AutoPlay() const { return auto_play_; }
  int32_t AniId() const { return ani_id_; }
  bool InitDirection() const { return init_direction_; }
  bool Pvc() const { return pvc_; }
  const std::string& DftSkin() const { return dft_skin_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  std::string path_;
  std::string file_name_;
  int32_t atlas_num_;
  bool auto_play_;
  int32_t ani_id_;
  bool init_direction_;
  bool pvc_;
  std::string dft_skin_;
};

/// Table SpineClipConfig: one outfit piece set; PartType (SpineBoneType
/// values) runs parallel to ResName (attachment names).
class SpineClipConfigItem {
 public:
  SpineClipConfigItem(int32_t UniqueKey, int32_t Id, std::optional<IntList> PartType, int32_t File,
                      std::optional<StringList> ResName)
      : unique_key_(UniqueKey),
        id_(Id),
        part_type_(std::move(PartType)),
        file_(File),
        res_name_(std::move(ResName)) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  const std::optional<IntList>& PartType() const { return part_type_; }
  int32_t File() const { return file_; }
  const std::optional<StringList>& ResName() const { return res_name_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  std::optional<IntList> part_type_;
  int32_t file_;
  std::optional<StringList> res_name_;
};

/// Table SpineBoneConfig: the skeleton slot of an outfit part.
class SpineBoneConfigItem {
 public:
  SpineBoneConfigItem(SpineBoneType UniqueKey, SpineBoneType BoneType, std::string Name)
      : unique_key_(UniqueKey), bone_type_(BoneType), name_(std::move(Name)) {}
  SpineBoneType UniqueKey() const { return unique_key_; }
  SpineBoneType BoneType() const { return bone_type_; }
  const std::string& Name() const { return name_; }

 private:
  SpineBoneType unique_key_;
  SpineBoneType bone_type_;
  std::string name_;
};

/// Table SpineBoneDisplayOverlayConfig (string keys).
class SpineBoneDisplayOverlayConfigItem {
 public:
  SpineBoneDisplayOverlayConfigItem(std::string UniqueKey, int32_t MainKey1, int32_t MainKey2,
                                    SpineBoneType BoneType, RoleJobType Job, std::optional<IntList> Overlays)
      : unique_key_(std::move(UniqueKey)),
        main_key1_(MainKey1),
        main_key2_(MainKey2),
        bone_type_(BoneType),
        job_(Job),
        overlays_(std::move(Overlays)) {}
  const std::string& UniqueKey() const { return unique_key_; }
  int32_t MainKey1() const { return main_key1_; }
  int32_t MainKey2() const { return main_key2_; }
  SpineBoneType BoneType() const { return bone_type_; }
  RoleJobType Job() const { return job_; }
  const std::optional<IntList>& Overlays() const { return overlays_; }

 private:
  std::string unique_key_;
  int32_t main_key1_;
  int32_t main_key2_;
  SpineBoneType bone_type_;
  RoleJobType job_;
  std::optional<IntList> overlays_;
};

/// Table SFAniFileConfig: a frame-animation clip and its local offset (x, y).
class SFAniFileConfigItem {
 public:
  SFAniFileConfigItem(int32_t UniqueKey, int32_t Id, std::string File, std::optional<IntList> Offset)
      : unique_key_(UniqueKey), id_(Id), file_(std::move(File)), offset_(std::move(Offset)) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  const std::string& File() const { return file_; }
  const std::optional<IntList>& Offset() const { return offset_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  std::string file_;
  std::optional<IntList> offset_;
};

/// Table EffectAniConfig.
class EffectAniConfigItem {
 public:
  EffectAniConfigItem(int32_t UniqueKey, int32_t Id, int32_t File, float SizeX, float SizeY, bool IsTop,
                      float Speed, bool Loop, bool VerticalFlipEnabled)
      : unique_key_(UniqueKey),
        id_(Id),
        file_(File),
        size_x_(SizeX),
        size_y_(SizeY),
        is_top_(IsTop),
        speed_(Speed),
        loop_(Loop),
        vertical_flip_enabled_(VerticalFlipEnabled) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  int32_t File() const { return file_; }
  float SizeX() const { return size_x_; }
  float SizeY() const { return size_y_; }
  bool IsTop() const { return is_top_; }
  float Speed() const { return speed_; }
  bool Loop() const { return loop_; }
  bool VerticalFlipEnabled() const { return vertical_flip_enabled_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  int32_t file_;
  float size_x_;
  float size_y_;
  bool is_top_;
  float speed_;
  bool loop_;
  bool vertical_flip_enabled_;
};

/// Table EditorBaseConfig: one map cell content type.
class EditorBaseConfigItem {
 public:
  EditorBaseConfigItem(int32_t UniqueKey, int32_t Id, EditorCellType Type, std::string Icon,
                       std::string Atlas, int32_t CellCountX, int32_t CellCountY, int32_t BubbleOffset,
                       bool IsImg)
      : unique_key_(UniqueKey),
        id_(Id),
        type_(Type),
        icon_(std::move(Icon)),
        atlas_(std::move(Atlas)),
        cell_count_x_(CellCountX),
        cell_count_y_(CellCountY),
        bubble_offset_(BubbleOffset),
        is_img_(IsImg) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  EditorCellType Type() const { return type_; }
  const std::string& Icon() const { return icon_; }
  /// Empty when the sprite is a file of its own.
  const std::string& Atlas() const { return atlas_; }
  int32_t CellCountX() const { return cell_count_x_; }
  int32_t CellCountY() const { return cell_count_y_; }
  int32_t BubbleOffset() const { return bubble_offset_; }
  bool IsImg() const { return is_img_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  EditorCellType type_;
  std::string icon_;
  std::string atlas_;
  int32_t cell_count_x_;
  int32_t cell_count_y_;
  int32_t bubble_offset_;
  bool is_img_;
};

/// Table GameAssetConfig: an item icon with overlay icons and their positions.
class GameAssetConfigItem {
 public:
  GameAssetConfigItem(int32_t UniqueKey, int32_t Id, std::string Icon, std::optional<StringList> OverlayIcon,
                      std::optional<FloatList2> OverlayPos)
      : unique_key_(UniqueKey),
        id_(Id),
        icon_(std::move(Icon)),
        overlay_icon_(std::move(OverlayIcon)),
        overlay_pos_(std::move(OverlayPos)) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  const std::string& Icon() const { return icon_; }
  const std::optional<StringList>& OverlayIcon() const { return overlay_icon_; }
  const std::optional<FloatList2>& OverlayPos() const { return overlay_pos_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  std::string icon_;
  std::optional<StringList> overlay_icon_;
  std::optional<FloatList2> overlay_pos_;
};

/// Table AudioFileConfig: a sound by its audio id.
class AudioFileConfigItem {
 public:
  AudioFileConfigItem(int32_t UniqueKey, int32_t Id, AudioType Type, int32_t File, float DefaultVolume)
      : unique_key_(UniqueKey), id_(Id), type_(Type), file_(File), default_volume_(DefaultVolume) {}
  int32_t UniqueKey() const { return unique_key_; }
  int32_t Id() const { return id_; }
  AudioType Type() const { return type_; }
  int32_t File() const { return file_; }
  float DefaultVolume() const { return default_volume_; }

 private:
  int32_t unique_key_;
  int32_t id_;
  AudioType type_;
  int32_t file_;
  float default_volume_;
};

/// The single record of the last section: eight audio ids (AudioFileConfig keys).
class AudioConfig {
 public:
  AudioConfig(std::string ConfigName, int32_t Opening, int32_t MainCityView, int32_t OpenBox, int32_t Portal,
              int32_t PickUp, int32_t Walk, int32_t Succeed, int32_t Fail)
      : config_name_(std::move(ConfigName)),
        opening_(Opening),
        main_city_view_(MainCityView),
        open_box_(OpenBox),
        portal_(Portal),
        pick_up_(PickUp),
        walk_(Walk),
        succeed_(Succeed),
        fail_(Fail) {}
  const std::string& ConfigName() const { return config_name_; }
  int32_t Opening() const { return opening_; }
  int32_t MainCityView() const { return main_city_view_; }
  int32_t OpenBox() const { return open_box_; }
  int32_t Portal() const { return portal_; }
  int32_t PickUp() const { return pick_up_; }
  int32_t Walk() const { return walk_; }
  int32_t Succeed() const { return succeed_; }
  int32_t Fail() const { return fail_; }

 private:
  std::string config_name_;
  int32_t opening_, main_city_view_, open_box_, portal_, pick_up_, walk_, succeed_, fail_;
};

/// Base of configuration objects; nothing derives from it.
class CfgObject {
 public:
  virtual ~CfgObject() = default;
  virtual int32_t GetTypeId() const = 0;
};
