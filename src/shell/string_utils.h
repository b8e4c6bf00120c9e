// Text helpers for the script: Chinese numerals and the expansion of the
// language placeholders "UI@key@" and "UII@key@" through the script's look-ups.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

/// Raised by `GetUILang` for an unclosed placeholder or a runaway expansion.
class UITextFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Raised when a language look-up the script should have installed is missing.
class MissingDelegateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StringUtils {
 public:
  /// Most placeholder replacements one `GetUILang` call makes; an answer that
  /// holds its own placeholder would otherwise expand for ever.
  static constexpr int kMaxLangReplacements = 1024;

  /// An int in Chinese numerals; "零" for 0, the empty text for a negative number.
  static std::string NumberToChinese(int32_t num);

  /// The text with every "UI@key@" replaced by CallTS.GetUILang(key), then
  /// every "UII@key@" by CallTS.GetLang(key), one key at a time. Throws
  /// UITextFormatError for a placeholder without its closing "@" (or after
  /// kMaxLangReplacements replacements) and MissingDelegateError when a
  /// look-up is not installed.
  static std::string GetUILang(std::string str);

 private:
  static std::string SectionToChinese(int32_t section);
};
