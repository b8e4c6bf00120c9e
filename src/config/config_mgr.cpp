// The parse copies the text once, into a buffer every table keeps, then makes
// one pass over it: sections and cells are views found with memchr, each
// record is built from N views in place, its text fields staying views and
// its lists going into the table's pool. A table is published as soon as its section is read, so a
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
#include <type_traits>
#include <vector>

#include "src/config/byte_scan.h"
#include "src/config/config_list.h"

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

// Scratch lists reused by every list cell of the parse; the elements are
// then copied into the table's pool, one allocation per pool block.
struct Scratch {
  std::vector<int32_t> ints;
  std::vector<float> floats;
  std::vector<ConfigText> texts;
  std::vector<ConfigSpan<float>> spans;
};

// The cells of one record, with the index of the cell being read for errors.
struct Cells {
  const std::string_view* c;
  int64_t base;
  int64_t current;
  const char* end;  // end of the section: the limit of word reads
  Scratch* scratch;
  ConfigPool* pool;
  size_t next = 1;  // the cell the next field reader takes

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

  /* FIELD READERS, by the cell kinds of config_tables.h */

  template <class T>
  T ReadInt() {
    size_t i = next++;
    return Int(i);
  }
  template <class T>
  T ReadEnum() {
    size_t i = next++;
    return static_cast<T>(Int(i));
  }
  template <class T>
  T ReadFloat() {
    size_t i = next++;
    return ConfigUtility::ParseFloat(At(i));
  }
  template <class T>
  T ReadBool() {
    size_t i = next++;
    std::string_view s = At(i);
    if (s == "true") return true;
    if (s == "false") return false;
    return ConfigUtility::ParseBool(s);
  }
  template <class T>
  T ReadText() {
    size_t i = next++;
    return At(i);
  }
  template <class T>
  T ReadInts() {
    size_t i = next++;
    std::string_view s = At(i);
    if (s.empty()) return {};
    config_detail::ScanIntListInto(s, scratch->ints);
    return T(pool->Copy(scratch->ints));
  }
  template <class T>
  T ReadStrings() {
    size_t i = next++;
    std::string_view s = At(i);
    if (s.empty()) return {};
    config_detail::StringCollector out(scratch->texts, *pool);
    config_detail::ScanStringListInto(s, out);
    return T(pool->Copy(out.elements()));
  }
  template <class T>
  T ReadFloats2() {
    size_t i = next++;
    std::string_view s = At(i);
    if (s.empty()) return {};
    scratch->spans.clear();
    config_detail::ScanFloatList2Into(
        s, scratch->floats,
        [](void* self, const std::vector<float>& inner) {
          auto* c = static_cast<Cells*>(self);
          c->scratch->spans.push_back(c->pool->Copy(inner));
        },
        this);
    return T(pool->Copy(scratch->spans));
  }

  /* KEYS: the table's key from cell 0, and the record's key field from it */

  template <class K>
  K KeyInt() {
    return Int(0);
  }
  template <class K>
  K KeyEnum() {
    return static_cast<K>(Int(0));
  }
  template <class K>
  K KeyText() {
    return K(At(0));
  }
  template <class F, class K>
  F KeyField(const K& key) {
    next = 1;
    if constexpr (std::is_same_v<F, ConfigText>) {
      return c[0];  // the cell itself, not the table's copy of the key
    } else {
      return key;
    }
  }
};

// Reads one table section into a new table named `name`.
template <class K, class V, size_t N, class Key, class Build>
std::shared_ptr<const BaseConfig<K, V>> ParseTable(int section, const char* name, std::string_view s,
                                                   const std::shared_ptr<const std::string>& text,
                                                   Scratch& scratch, Key read_key, Build build) {
  ConfigData<K, V> data;
  data.Reserve(CountByte(s, '\n') / N + 1);
  auto storage = std::make_shared<ConfigStorage>();
  storage->text = text;
  std::array<std::string_view, N> views;
  Cells cells{views.data(), 0, 0, s.data() + s.size(), &scratch, &storage->pool};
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
  return std::make_shared<const BaseConfig<K, V>>(name, std::move(data), std::move(storage));
}

struct OverlayIndexHolder {
  std::shared_ptr<const ConfigMgr::SpineBoneDisplayOverlayConfigTable> table;  // keeps the rows alive
  SpineBoneDisplayOverlayConfigIndex index;
};

}  // namespace

#define CONFIG_MGR_DEFINE(table, record, key_cell, key_type, table_key_type, FIELDS) \
  std::shared_ptr<const ConfigMgr::table##Table> ConfigMgr::table##_;
CONFIG_TABLES(CONFIG_MGR_DEFINE)
#undef CONFIG_MGR_DEFINE
std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex> ConfigMgr::spine_bone_display_overlay_config_map_;
std::shared_ptr<const ::AudioConfig> ConfigMgr::audio_config_;

void ConfigMgr::SetOverlayIndex() {
  // Two-key index of the overlay rows; for a repeated pair the row that
  // comes last in the table's order stays.
  auto holder = std::make_shared<OverlayIndexHolder>();
  holder->table = SpineBoneDisplayOverlayConfig_;
  for (const auto& [key, row] : holder->table->Data()) holder->index[row.MainKey1()][row.MainKey2()] = &row;
  spine_bone_display_overlay_config_map_ =
      std::shared_ptr<const SpineBoneDisplayOverlayConfigIndex>(holder, &holder->index);
}

void ConfigMgr::Parse_Unpacked(std::optional<std::string_view> configText) {
  if (!configText)
    throw ConfigMissingTextError(
        "Object reference not set to an instance of an object: no configuration text");
  // One copy of the text, kept by every table: text fields are views into it.
  Parse(std::make_shared<const std::string>(*configText));
}

void ConfigMgr::Parse_Unpacked(std::string&& configText) {
  Parse(std::make_shared<const std::string>(std::move(configText)));
}

void ConfigMgr::Parse(const std::shared_ptr<const std::string>& kept) {
  std::string_view text = *kept;
  // Editors that save UTF-8 with a signature put U+FEFF before the first cell.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  Scratch scratch;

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

#define CONFIG_FIELD_COUNT(cell, type, name) +1
#define CONFIG_FIELD_READ(cell, type, name) , c.template Read##cell<type>()
#define CONFIG_PARSE_TABLE(table, record, key_cell, key_type, table_key_type, FIELDS)  \
  {                                                                                    \
    int k = next_section++;                                                            \
    table##_ = ParseTable<table_key_type, record, 1 FIELDS(CONFIG_FIELD_COUNT)>(       \
        k, #table, section(k), kept, scratch,                                          \
        [](Cells& c) { return c.template Key##key_cell<table_key_type>(); },           \
        [](Cells& c, const table_key_type& key) {                                      \
          /* a braced initializer reads its cells left to right */                     \
          return record{c.template KeyField<key_type>(key) FIELDS(CONFIG_FIELD_READ)}; \
        });                                                                            \
    if (std::is_same_v<record, SpineBoneDisplayOverlayConfigItem>) SetOverlayIndex();  \
  }
  int next_section = 0;
  CONFIG_TABLES(CONFIG_PARSE_TABLE)
#undef CONFIG_PARSE_TABLE
#undef CONFIG_FIELD_READ
#undef CONFIG_FIELD_COUNT

  // Section 12: one record of eight audio ids; further cells are ignored.
  std::string_view s = section(12);
  std::array<int32_t, 8> ids{};
#define CONFIG_FIELD_COUNT(cell, type, name) +1
  static_assert(ids.size() == 0 AUDIO_CONFIG_FIELDS(CONFIG_FIELD_COUNT));
#undef CONFIG_FIELD_COUNT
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
#define CONFIG_MGR_RESET(table, record, key_cell, key_type, table_key_type, FIELDS) table##_.reset();
  CONFIG_TABLES(CONFIG_MGR_RESET)
#undef CONFIG_MGR_RESET
  spine_bone_display_overlay_config_map_.reset();
  audio_config_.reset();
}
