// Errors raised by the cell parsers and the configuration parse. Every kind of
// failure has its own type; all derive from ConfigError so start-up can catch
// them together. The parse adds the section and cell where the error happened.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class ConfigError : public std::exception {
 public:
  explicit ConfigError(std::string message) : message_(std::move(message)) { Compose(); }

  const char* what() const noexcept override { return text_.c_str(); }
  /// The error without its location.
  const std::string& Message() const { return message_; }
  /// Section of the configuration text (0-based), or -1 outside a parse.
  int Section() const { return section_; }
  /// Cell within the section (0-based), or -1 when not tied to one cell.
  int64_t Cell() const { return cell_; }

  /// Records where in the configuration text the error happened.
  void SetLocation(int section, int64_t cell) {
    section_ = section;
    cell_ = cell;
    Compose();
  }

 private:
  void Compose() {
    text_ = message_;
    if (section_ >= 0) {
      text_ += " (section " + std::to_string(section_);
      if (cell_ >= 0) text_ += ", cell " + std::to_string(cell_);
      text_ += ")";
    }
  }

  std::string message_;
  std::string text_;
  int section_ = -1;
  int64_t cell_ = -1;
};

/// A numeric or boolean cell, a list element or a Base64 text that does not parse.
class ConfigFormatError : public ConfigError {
 public:
  using ConfigError::ConfigError;
};

/// An integer outside the 32-bit signed range.
class ConfigOverflowError : public ConfigError {
 public:
  using ConfigError::ConfigError;
};

/// A cell or section that the layout needs is not there.
class ConfigIndexError : public ConfigError {
 public:
  using ConfigError::ConfigError;
};

/// The text has fewer than thirteen sections.
class ConfigMissingSectionError : public ConfigIndexError {
 public:
  using ConfigIndexError::ConfigIndexError;
};

/// Two or more cells after the last full record that do not fill a record.
class ConfigPartialRecordError : public ConfigIndexError {
 public:
  using ConfigIndexError::ConfigIndexError;
};

/// The audio section holds fewer than eight cells.
class ConfigAudioCellsError : public ConfigIndexError {
 public:
  using ConfigIndexError::ConfigIndexError;
};

/// The configuration text itself is missing.
class ConfigMissingTextError : public ConfigError {
 public:
  using ConfigError::ConfigError;
};

/// A missing argument (a null source text to encode, a null string key).
class ConfigArgumentError : public ConfigError {
 public:
  using ConfigError::ConfigError;
};
