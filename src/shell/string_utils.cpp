/*
 * Writes integers as Chinese numerals and fills language placeholders in UI texts. NumberToChinese
 * splits a number into groups of four digits, lets SectionToChinese word each group and adds the
 * group's unit. GetUILang calls ExpandFirst until no placeholder is left; the CallTS lookups must
 * be set before a text that needs them arrives.
 */
#include "src/shell/string_utils.h"

#include <array>
#include <string_view>
#include <vector>

#include "src/shell/call_ts.h"

namespace {

const std::array<const char*, 10> chnNumChar = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const std::array<const char*, 5> chnUnitSection = {"", "万", "亿", "万亿", "亿亿"};
// Indexed by digit place, so a section must stay below 10000.
const std::array<const char*, 4> chnUnitChar = {"", "十", "百", "千"};
constexpr std::string_view UILangPlaceholder = "UI@";
constexpr std::string_view UIILangPlaceholder = "UII@";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  size_t pos = 0;
  // The search resumes after each match in the old text, so inserted text is not scanned again. An
  // empty from would never advance.
  for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

// Expands the first placeholder of one kind; false when there is none.
bool ExpandFirst(std::string& str, std::string_view mark, const CallTS::LangFunc& lookup,
                 const char* lookup_name) {
  size_t start = str.find(mark);
  if (start == std::string::npos) return false;
  size_t key_start = start + mark.size();
  size_t end = str.find('@', key_start);
  if (end == std::string::npos) throw UITextFormatError("UI text format error. -> " + str);
  std::string key = str.substr(key_start, end - key_start);
  if (!lookup) throw MissingDelegateError(std::string(lookup_name) + " is not set");
  std::string answer = lookup(key, {});
  // Replaces every occurrence of this key at once, so "UI@ok@ UI@ok@" costs one lookup.
  ReplaceAll(str, std::string(mark) + key + "@", answer);
  return true;
}

}  // namespace

std::string StringUtils::SectionToChinese(int32_t section) {
  std::string chnStr;
  bool zero = true;  // the digit below was zero (or there is none yet)
  for (int unitPos = 0; section > 0; ++unitPos, section /= 10) {
    int v = section % 10;
    if (v == 0) {
      // A run of zeros yields one 零 and trailing zeros none: 1005 becomes 一千零五, 1050 becomes
      // 一千零五十.
      if (!zero) chnStr = std::string(chnNumChar[0]) + chnStr;
      zero = true;
    } else {
      zero = false;
      chnStr = std::string(chnNumChar[v]) + chnUnitChar[unitPos] + chnStr;
    }
  }
  return chnStr;
}

std::string StringUtils::NumberToChinese(int32_t num) {
  if (num == 0) return chnNumChar[0];
  if (num < 0) return "";
  std::string chnStr;
  bool needZero = false;
  for (int unitPos = 0; num > 0; ++unitPos, num /= 10000) {
    int32_t section = num % 10000;
    if (needZero) chnStr = std::string(chnNumChar[0]) + chnStr;
    std::string strIns = SectionToChinese(section);
    // An empty group gets no unit, so 100000000 is 一亿 without a stray 万.
    strIns += section != 0 ? chnUnitSection[unitPos] : chnUnitSection[0];
    chnStr = strIns + chnStr;
    // A group with leading zeros needs a 零 before it once a higher group follows: 20005 splits
    // into 5 and 2 and becomes 二万零五.
    needZero = section > 0 && section < 1000;
  }
  return chnStr;
}

std::string StringUtils::GetUILang(std::string str) {
  // Only a bounded number of replacements: an answer that holds its own
  // placeholder would otherwise expand for ever.
  for (int done = 0;; ++done) {
    bool replaced = ExpandFirst(str, UILangPlaceholder, CallTS::GetUILang, "CallTS.GetUILang") ||
                    ExpandFirst(str, UIILangPlaceholder, CallTS::GetLang, "CallTS.GetLang");
    if (!replaced) return str;
    // Throws only if a mark remains after the last allowed replacement; a text completed by
    // exactly that one is returned in the next round.
    if (done + 1 >= kMaxLangReplacements && (str.find(UILangPlaceholder) != std::string::npos ||
                                             str.find(UIILangPlaceholder) != std::string::npos))
      throw UITextFormatError("UI text format error. -> " + str);
  }
}
