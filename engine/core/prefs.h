// Persistent key-value preferences: int, float and string values in one JSON
// file ("prefs.json") in the persistent data folder. Saved atomically
// (temporary file, fsync, rename) so a crash keeps the previous values. A
// file that does not parse is logged and moved aside, never silently lost.
#pragma once

#include <string>

namespace engine {

class PlayerPrefs {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int def = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float def = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the file now (also done on application quit).
  static bool Save();
  /// Path of the preferences file.
  static std::string FilePath();
  /// Forgets the loaded values; the next access reads the file again (tests).
  static void Unload();
};

/// Writes `data` to `path` atomically; answers false (and logs) on failure.
bool WriteFileAtomic(const std::string& path, const std::string& data);

}  // namespace engine
