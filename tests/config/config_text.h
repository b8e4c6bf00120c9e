// Builders of configuration texts and a full dump of the parsed tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "src/config/config_mgr.h"
#include "tests/config/show.h"

namespace config_test {

using Rows = std::vector<std::vector<std::string>>;

/// Cells per record of the twelve table sections.
constexpr int kCellsPerRecord[12] = {2, 2, 14, 10, 5, 3, 6, 4, 9, 9, 5, 5};

/// The cells of the rows, each line ending in CR LF.
inline std::string Lines(const Rows& rows) {
  // Even the last cell gets its CR LF, so the parser sees one empty cell after the rows. Tests
  // that need an exact cell count cut the last two characters off.
  std::string s;
  for (const auto& row : rows)
    for (const auto& cell : row) s += cell + "\r\n";
  return s;
}

// Eight different ids in field order, so two swapped fields would show in a dump.
inline std::string AudioSection() { return Lines({{"1", "2", "3", "4", "5", "6", "7", "8"}}); }

/// `count` sections joined by '#': the given ones, empty tables elsewhere and
/// the eight audio ids in section 12.
inline std::string Text(const std::map<int, std::string>& sections, int count = 13) {
  std::string s;
  // A smaller count drops sections from the end, the audio section first. Entries of the map at or
  // beyond count are not used.
  for (int k = 0; k < count; ++k) {
    // Written between sections, never after the last, since a trailing '#' would open one more
    // section: 13 sections carry 12 marks.
    if (k) s += "#";
    auto it = sections.find(k);
    // A given section wins even when it is empty, so passing "" for 12 suppresses the default
    // audio ids.
    if (it != sections.end()) {
      s += it->second;
    } else if (k == 12) {
      s += AudioSection();
    }
  }
  return s;
}

/// Two rows for every table, then the audio record.
inline std::vector<Rows> FullRows() {
  // Twelve entries, one per table, at the index of their section; FullText adds the audio section
  // itself. The spellings are mixed on purpose for the dump: "True" and "FALSE" come back in lower
  // case, an empty list cell comes back as null, and "[]" stays an empty list.
  return {
      {{"1", "5"}, {"2", "6"}},
      {{"1", "3"}, {"2", ""}},
      {{"10", "10", "idle", "idle", "walk", "attack", "die", "hurt", "magic", "s1", "s2", "", "", ""},
       {"11", "11", "stand", "stand", "run", "hit", "dead", "hurt", "", "", "", "", "", ""}},
      {{"100", "100", "Spine/Role", "warrior", "1", "true", "10", "false", "True", "default"},
       {"101", "101", "Spine/Role", "mage", "2", "FALSE", "11", "true", "false", "skin_a"}},
      {{"1", "1", "[101,301]", "100", "[\"hat_1\",\"coat_1\"]"}, {"2", "2", "", "101", ""}},
      {{"101", "101", "head"}, {"301", "301", "body"}},
      {{"1_1", "1", "1", "101", "1", "[2,3]"}, {"1_2", "1", "2", "301", "2", "[]"}},
      {{"1", "1", "fx_hit", "[0,-20]"}, {"2", "2", "fx_buff", ""}},
      {{"1", "1", "7", "1.5", "1.5", "true", "0.5", "false", "true"},
       {"2", "2", "8", "1", "2", "false", "1", "true", "false"}},
      {{"1", "1", "1", "floor_01", "map_floor", "1", "1", "0", "true"},
       {"2", "2", "3", "monster_01", "", "2", "2", "40", "false"}},
      {{"1", "1", "icon_gold", "[\"badge\"]", "[[10,10]]"}, {"2", "2", "icon_gem", "", ""}},
      {{"1", "1", "1", "1", "0.8"}, {"2", "2", "2", "2", "1"}},
  };
}

inline std::string FullText(bool finalCrLf) {
  std::map<int, std::string> sections;
  auto rows = FullRows();
  for (int k = 0; k < 12; ++k) {
    std::string s = Lines(rows[k]);
    // Removes one CR LF only. When the last cell is empty, the line end before it remains and
    // still marks that cell. The rows are never empty here, so the subtraction cannot wrap below
    // zero.
    if (!finalCrLf) s.resize(s.size() - 2);
    sections[k] = s;
  }
  std::string audio = AudioSection();
  if (!finalCrLf) audio.resize(audio.size() - 2);
  sections[12] = audio;
  return Text(sections);
}

inline std::string I(int32_t v) { return std::to_string(v); }
// Enums print as their number, which lets a dump be compared with the cell text directly.
template <class E>
std::string E_(E v) {
  return std::to_string(static_cast<int32_t>(v));
}

/// Every table and field, in table order; "null" for a table not set.
inline std::string Dump() {
  using M = ConfigMgr;
  std::string s;
  // Takes the table by pointer and a function that formats one row, so one body serves twelve
  // different row types. An unset table still prints a line, which keeps it distinct from an empty
  // one.
  auto table = [&](const auto* t, auto row) {
    if (!t) {
      s += "null\n";
      return;
    }
    s += t->ConfigName() + ":";
    // Rows appear in the order Data() yields them, so the dump also pins row order: a repeated key
    // shows at its first place with its later values.
    for (const auto& [key, r] : t->Data()) s += " {" + row(r) + "}";
    s += "\n";
  };
  // The row functions list fields in cell order, key first, so a dumped row reads like its source
  // line.
  table(M::ChargeConfig(), [](auto& r) { return I(r.UniqueKey()) + "," + I(r.Id()); });
  table(M::GameLevelConfig(), [](auto& r) { return I(r.UniqueKey()) + "," + I(r.RepeatX()); });
  // Text fields are printed bare, so an empty cell shows as two commas in a row, or as a trailing
  // comma at the end.
  table(M::SpineAniConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + r.Dft() + "," + r.Idle() + "," + r.Walk() + "," +
           r.Attack() + "," + r.Death() + "," + r.Damage() + "," + r.Magic() + "," + r.Skill1() + "," +
           r.Skill2() + "," + r.Skill3() + "," + r.Skill4() + "," + r.Skill5();
  });
  table(M::SpineFileConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + r.Path() + "," + r.FileName() + "," + I(r.AtlasNum()) +
           "," + Show(r.AutoPlay()) + "," + I(r.AniId()) + "," + Show(r.InitDirection()) + "," +
           Show(r.Pvc()) + "," + r.DftSkin();
  });
  // Lists go through Show, which quotes string elements and prints null for a missing list but []
  // for an empty one.
  table(M::SpineClipConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + Show(r.PartType()) + "," + I(r.File()) + "," +
           Show(r.ResName());
  });
  table(M::SpineBoneConfig(),
        [](auto& r) { return E_(r.UniqueKey()) + "," + E_(r.BoneType()) + "," + r.Name(); });
  table(M::SpineBoneDisplayOverlayConfig(), [](auto& r) {
    return r.UniqueKey() + "," + I(r.MainKey1()) + "," + I(r.MainKey2()) + "," + E_(r.BoneType()) + "," +
           E_(r.Job()) + "," + Show(r.Overlays());
  });
  table(M::SFAniFileConfig(),
        [](auto& r) { return I(r.UniqueKey()) + "," + I(r.Id()) + "," + r.File() + "," + Show(r.Offset()); });
  // Floats are printed in their shortest exact form, so a cell of 1.5 reads 1.5 and a cell of 1
  // reads 1, with no padding zeros.
  table(M::EffectAniConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + I(r.File()) + "," + Show(r.SizeX()) + "," +
           Show(r.SizeY()) + "," + Show(r.IsTop()) + "," + Show(r.Speed()) + "," + Show(r.Loop()) + "," +
           Show(r.VerticalFlipEnabled());
  });
  table(M::EditorBaseConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + E_(r.Type()) + "," + r.Icon() + "," + r.Atlas() + "," +
           I(r.CellCountX()) + "," + I(r.CellCountY()) + "," + I(r.BubbleOffset()) + "," + Show(r.IsImg());
  });
  table(M::GameAssetConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + r.Icon() + "," + Show(r.OverlayIcon()) + "," +
           Show(r.OverlayPos());
  });
  table(M::AudioFileConfig(), [](auto& r) {
    return I(r.UniqueKey()) + "," + I(r.Id()) + "," + E_(r.Type()) + "," + I(r.File()) + "," +
           Show(r.DefaultVolume());
  });
  // The audio result is a single record without keys, so it has no Data() to walk and is written
  // without braces.
  if (const auto* a = M::AudioConfig()) {
    s += a->ConfigName() + ": " + I(a->Opening()) + "," + I(a->MainCityView()) + "," + I(a->OpenBox()) + "," +
         I(a->Portal()) + "," + I(a->PickUp()) + "," + I(a->Walk()) + "," + I(a->Succeed()) + "," +
         I(a->Fail()) + "\n";
  } else {
    s += "null\n";
  }
  return s;
}

}  // namespace config_test
