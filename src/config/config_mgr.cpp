// The parse is one pass over the text with no copy of it: sections and cells
// are views found with memchr, each record is built from N views and moved
// into its table. A table is published as soon as its section is read, so a
// failure later in the text leaves the earlier tables set.
//
// Record bound: with C cells in a section, records start at j = 0, N, 2N ...
// while j < C - 1, and each needs cells j .. j + N - 1. So the empty cell after
// a final CR LF never starts a record, one stray cell is ignored, and two or
// more cells short of a record are an error (in the two-cell tables two extra
// cells are simply one more record).
#include "src/config/config_mgr.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "src/config/byte_scan.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t npos = std::string_view::npos;

// Position of the next CR LF at or after p, or npos. Cells are a few bytes
// long, so a plain loop beats a memchr call per cell.
inline size_t FindCrLf(std::string_view s, size_t p) {
  const char* d = s.data();
  for (size_t n = s.size(); p + 1 < n; ++p) {
    if (d[p] == '\r' && d[p + 1] == '\n') return p;
  }
  return npos;
}

using config_detail::CountByte;

// The CR LF separators of one section, in order, found 64 positions at a
// time. Separators never overlap ("\r\n" cannot start inside another), so
// each one found starts at or after the end of the one before.
class CrLfScanner {
 public:
  explicit CrLfScanner(std::string_view s) : s_(s) {}

  // Position of the next CR LF, or npos.
  size_t Next() {
    while (mask_ == 0) {
      if (next_ >= s_.size()) return npos;
      block_ = next_;
      next_ += 64;
      mask_ = config_detail::CrLfMask64(s_.data() + block_, s_.size() - block_);
    }
    size_t q = block_ + static_cast<size_t>(__builtin_ctzll(mask_));
    mask_ &= mask_ - 1;
    return q;
  }

 private:
  std::string_view s_;
  size_t block_ = 0, next_ = 0;
  uint64_t mask_ = 0;
};

// Value of the n (1..8) bytes at p when all are ASCII digits, else -1; eight
// bytes at p must be readable. One word, no loop: the digits are moved to
// the high end of a little-endian word, '0's fill the rest, and three
// multiplications gather the value.
inline int64_t PlainDigits8(const char* p, size_t n) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if (n < 8) {
    size_t pad = (8 - n) * 8;
    w = (w << pad) | (0x3030303030303030ull >> (64 - pad));
  }
  w -= 0x3030303030303030ull;
  // A byte outside '0'..'9' (or a borrow it causes) shows in a high bit.
  if (((w + 0x7676767676767676ull) | w) & 0x8080808080808080ull) return -1;
  w = (w * 2561) >> 8;
  w = ((w & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return static_cast<int64_t>(((w & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

// The cells of one record, with the index of the cell being read for errors.
struct Cells {
  const std::string_view* c;
  int64_t base;
  int64_t current;
  const char* end;  // end of the section: the limit of word reads

  std::string_view At(size_t i) {
    current = base + static_cast<int64_t>(i);
    return c[i];
  }
  // Plain digits and the two words are read here; anything else by the
  // full rules.
  int32_t Int(size_t i) {
    std::string_view s = At(i);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (s.size() - 1 < 8 && end - s.data() >= 8) {
      int64_t v = PlainDigits8(s.data(), s.size());
      if (v >= 0) return static_cast<int32_t>(v);
      return ConfigUtility::ParseInt(s);
    }
#endif
    if (int32_t v; config_detail::PlainDigits9(s, &v)) return v;
    return ConfigUtility::ParseInt(s);
  }
  float Float(size_t i) { return ConfigUtility::ParseFloat(At(i)); }
  bool Bool(size_t i) {
    std::string_view s = At(i);
    if (s == "true") return true;
    if (s == "false") return false;
    return ConfigUtility::ParseBool(s);
  }
  std::string Text(size_t i) { return std::string(At(i)); }
  std::optional<IntList> Ints(size_t i) { return ConfigUtility::ParseIntList(At(i)); }
  std::optional<StringList> Strings(size_t i) { return ConfigUtility::ParseStringList(At(i)); }
  std::optional<FloatList2> Floats2(size_t i) { return ConfigUtility::ParseFloatList2(At(i)); }
  template <class E>
  E Enum(size_t i) {
    return static_cast<E>(Int(i));
  }
};

/* ROW BUILDERS, one per table: the key (cell 0) first, then the row from
   the key and the other cells in field order */

int32_t IntKey(Cells& c) { return c.Int(0); }
SpineBoneType BoneKey(Cells& c) { return c.Enum<SpineBoneType>(0); }
std::string TextKey(Cells& c) { return c.Text(0); }

// The cells of a braced initializer are read left to right, so each field
// goes straight into the record's constructor.
ChargeConfigItem BuildCharge(Cells& c, int32_t key) { return {key, c.Int(1)}; }
GameLevelConfigItem BuildGameLevel(Cells& c, int32_t key) { return {key, c.Int(1)}; }
SpineAniConfigItem BuildSpineAni(Cells& c, int32_t key) {
  return {key,       c.Int(1),  c.Text(2), c.Text(3),  c.Text(4),  c.Text(5),  c.Text(6),
          c.Text(7), c.Text(8), c.Text(9), c.Text(10), c.Text(11), c.Text(12), c.Text(13)};
}
SpineFileConfigItem BuildSpineFile(Cells& c, int32_t key) {
  return {key,       c.Int(1), c.Text(2), c.Text(3), c.Int(4),
          c.Bool(5), c.Int(6), c.Bool(7), c.Bool(8), c.Text(9)};
}
SpineClipConfigItem BuildSpineClip(Cells& c, int32_t key) {
  return {key, c.Int(1), c.Ints(2), c.Int(3), c.Strings(4)};
}
SpineBoneConfigItem BuildSpineBone(Cells& c, SpineBoneType key) {
  return {key, c.Enum<SpineBoneType>(1), c.Text(2)};
}
SpineBoneDisplayOverlayConfigItem BuildOverlay(Cells& c, const std::string& key) {
  return {key, c.Int(1), c.Int(2), c.Enum<SpineBoneType>(3), c.Enum<RoleJobType>(4), c.Ints(5)};
}
SFAniFileConfigItem BuildSFAniFile(Cells& c, int32_t key) { return {key, c.Int(1), c.Text(2), c.Ints(3)}; }
EffectAniConfigItem BuildEffectAni(Cells& c, int32_t key) {
  return {key, c.Int(1), c.Int(2), c.Float(3), c.Float(4), c.Bool(5), c.Float(6), c.Bool(7), c.Bool(8)};
}
EditorBaseConfigItem BuildEditorBase(Cells& c, int32_t key) {
  return {key,      c.Int(1), c.Enum<EditorCellType>(2), c.Text(3), c.Text(4), c.Int(5), c.Int(6),
          c.Int(7), c.Bool(8)};
}
GameAssetConfigItem BuildGameAsset(Cells& c, int32_t key) {
  return {key, c.Int(1), c.Text(2), c.Strings(3), c.Floats2(4)};
}
AudioFileConfigItem BuildAudioFile(Cells& c, int32_t key) {
  return {key, c.Int(1), c.Enum<AudioType>(2), c.Int(3), c.Float(4)};
}

// Reads one table section into a new table named `name`.
template <class K, class V, size_t N, class Key, class Build>
std::shared_ptr<const BaseConfig<K, V>> ParseTable(int section, const char* name, std::string_view s,
                                                   Key read_key, Build build) {
  ConfigData<K, V> data;
  data.Reserve(CountByte(s, '\n') / N + 1);
  std::array<std::string_view, N> views;
  Cells cells{views.data(), 0, 0, s.data() + s.size()};
  size_t p = 0;
  int64_t j = 0;
  try {
    // A record starts only when at least two cells remain: a CR LF follows.
    CrLfScanner scan(s);
    for (size_t next = scan.Next(); next != npos; next = scan.Next()) {
      for (size_t i = 0; i < N; ++i) {
        size_t e = i == 0 ? next : scan.Next();
        if (e == npos) {
          if (i + 1 < N) {
            cells.current = j + static_cast<int64_t>(i) + 1;
            throw ConfigPartialRecordError("Index was outside the bounds of the array: record of " +
                                           std::to_string(N) + " cells cut short in " + name);
          }
          views[i] = std::string_view(s.data() + p, s.size() - p);
          p = s.size();
        } else {
          views[i] = std::string_view(s.data() + p, e - p);
          p = e + kCrLf.size();
        }
      }
      cells.base = j;
      K key = read_key(cells);
      data.SetWith(key, [&] { return build(cells, key); });
      j += static_cast<int64_t>(N);
    }
  } catch (ConfigError& e) {
    if (e.Section() < 0) e.SetLocation(section, cells.current);
    throw;
  }
  return std::make_shared<const BaseConfig<K, V>>(name, std::move(data));
}

struct OverlayIndexHolder {
  std::shared_ptr<const ConfigMgr::SpineBoneDisplayOverlayConfigTable> table;  // keeps the rows alive
  SpineBoneDisplayOverlayConfigIndex index;
};

}  // namespace

std::shared_ptr<const ConfigMgr::ChargeConfigTable> ConfigMgr::charge_config_;
std::shared_ptr<const ConfigMgr::GameLevelConfigTable> ConfigMgr::game_level_config_;
std::shared_ptr<const ConfigMgr::SpineAniConfigTable> ConfigMgr::spine_ani_config_;
std::shared_ptr<const ConfigMgr::SpineFileConfigTable> ConfigMgr::spine_file_config_;
std::shared_ptr<const ConfigMgr::SpineClipConfigTable> ConfigMgr::spine_clip_config_;
std::shared_ptr<const ConfigMgr::SpineBoneConfigTable> ConfigMgr::spine_bone_config_;
std::shared_ptr<const ConfigMgr::SpineBoneDisplayOverlayConfigTable>
    ConfigMgr::spine_bone_display_overlay_config_;
std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex> ConfigMgr::spine_bone_display_overlay_config_map_;
std::shared_ptr<const ConfigMgr::SFAniFileConfigTable> ConfigMgr::sf_ani_file_config_;
std::shared_ptr<const ConfigMgr::EffectAniConfigTable> ConfigMgr::effect_ani_config_;
std::shared_ptr<const ConfigMgr::EditorBaseConfigTable> ConfigMgr::editor_base_config_;
std::shared_ptr<const ConfigMgr::GameAssetConfigTable> ConfigMgr::game_asset_config_;
std::shared_ptr<const ConfigMgr::AudioFileConfigTable> ConfigMgr::audio_file_config_;
std::shared_ptr<const ::AudioConfig> ConfigMgr::audio_config_;

void ConfigMgr::Parse_Unpacked(std::optional<std::string_view> configText) {
  if (!configText)
    throw ConfigMissingTextError(
        "Object reference not set to an instance of an object: no configuration text");
  std::string_view text = *configText;
  // Editors that save UTF-8 with a signature put U+FEFF before the first cell.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

  size_t pos = 0;
  bool more = true;
  auto section = [&](int k) {
    if (!more) {
      ConfigMissingSectionError e(
          "Index was outside the bounds of the array: the configuration text has only " + std::to_string(k) +
          " sections, 13 needed");
      e.SetLocation(k, -1);
      throw e;
    }
    size_t e = text.find('#', pos);
    std::string_view s;
    if (e == npos) {
      s = text.substr(pos);
      more = false;
    } else {
      s = text.substr(pos, e - pos);
      pos = e + 1;
    }
    return s;
  };

  charge_config_ =
      ParseTable<int32_t, ChargeConfigItem, 2>(0, "ChargeConfig", section(0), IntKey, BuildCharge);
  game_level_config_ =
      ParseTable<int32_t, GameLevelConfigItem, 2>(1, "GameLevelConfig", section(1), IntKey, BuildGameLevel);
  spine_ani_config_ =
      ParseTable<int32_t, SpineAniConfigItem, 14>(2, "SpineAniConfig", section(2), IntKey, BuildSpineAni);
  spine_file_config_ =
      ParseTable<int32_t, SpineFileConfigItem, 10>(3, "SpineFileConfig", section(3), IntKey, BuildSpineFile);
  spine_clip_config_ =
      ParseTable<int32_t, SpineClipConfigItem, 5>(4, "SpineClipConfig", section(4), IntKey, BuildSpineClip);
  spine_bone_config_ = ParseTable<SpineBoneType, SpineBoneConfigItem, 3>(5, "SpineBoneConfig", section(5),
                                                                         BoneKey, BuildSpineBone);
  spine_bone_display_overlay_config_ = ParseTable<std::string, SpineBoneDisplayOverlayConfigItem, 6>(
      6, "SpineBoneDisplayOverlayConfig", section(6), TextKey, BuildOverlay);
  {
    // Two-key index of the overlay rows; for a repeated pair the row that
    // comes last in the table's order stays.
    auto holder = std::make_shared<OverlayIndexHolder>();
    holder->table = spine_bone_display_overlay_config_;
    for (const auto& [key, row] : holder->table->Data()) holder->index[row.MainKey1()][row.MainKey2()] = &row;
    spine_bone_display_overlay_config_map_ =
        std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex>(holder, &holder->index);
  }
  sf_ani_file_config_ =
      ParseTable<int32_t, SFAniFileConfigItem, 4>(7, "SFAniFileConfig", section(7), IntKey, BuildSFAniFile);
  effect_ani_config_ =
      ParseTable<int32_t, EffectAniConfigItem, 9>(8, "EffectAniConfig", section(8), IntKey, BuildEffectAni);
  editor_base_config_ = ParseTable<int32_t, EditorBaseConfigItem, 9>(9, "EditorBaseConfig", section(9),
                                                                     IntKey, BuildEditorBase);
  game_asset_config_ =
      ParseTable<int32_t, GameAssetConfigItem, 5>(10, "GameAssetConfig", section(10), IntKey, BuildGameAsset);
  audio_file_config_ =
      ParseTable<int32_t, AudioFileConfigItem, 5>(11, "AudioFileConfig", section(11), IntKey, BuildAudioFile);

  // Section 12: one record of eight audio ids; further cells are ignored.
  std::string_view s = section(12);
  std::array<int32_t, 8> ids{};
  size_t p = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    size_t e = FindCrLf(s, p);
    std::string_view cell;
    if (e == npos) {
      if (i + 1 < ids.size()) {
        ConfigAudioCellsError err("Index was outside the bounds of the array: the audio section has " +
                                  std::to_string(i + 1) + " cells, 8 needed");
        err.SetLocation(12, static_cast<int64_t>(i) + 1);
        throw err;
      }
      cell = s.substr(p);
      p = s.size();
    } else {
      cell = s.substr(p, e - p);
      p = e + kCrLf.size();
    }
    try {
      ids[i] = ConfigUtility::ParseInt(cell);
    } catch (ConfigError& err) {
      err.SetLocation(12, static_cast<int64_t>(i));
      throw;
    }
  }
  audio_config_ = std::make_shared<const ::AudioConfig>("AudioConfig", ids[0], ids[1], ids[2], ids[3], ids[4],
                                                        ids[5], ids[6], ids[7]);
}

void ConfigMgr::Reset() {
  charge_config_.reset();
  game_level_config_.reset();
  spine_ani_config_.reset();
  spine_file_config_.reset();
  spine_clip_config_.reset();
  spine_bone_config_.reset();
  spine_bone_display_overlay_config_.reset();
  spine_bone_display_overlay_config_map_.reset();
  sf_ani_file_config_.reset();
  effect_ani_config_.reset();
  editor_base_config_.reset();
  game_asset_config_.reset();
  audio_file_config_.reset();
  audio_config_.reset();
}
