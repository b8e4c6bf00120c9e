// Read access to the files shipped inside the application package (the
// streaming-assets folder). Paths are relative to that folder; a path that
// would leave it is refused.
#pragma once

#include <optional>
#include <string>

namespace engine {

class StreamingAssets {
 public:
  /// Takes the folder from Application::streamingAssetsPath(); a second
  /// call does nothing.
  static void Initialize();
  static bool initialized();
  /// The folder Initialize took ("" before).
  static const std::string& root();
  /// The file's bytes; none when missing, unreadable, outside the folder or
  /// before Initialize.
  static std::optional<std::string> ReadAllBytes(const std::string& path);
  static bool FileExists(const std::string& path);
  /// Forgets the folder (tests).
  static void Reset();
};

}  // namespace engine
