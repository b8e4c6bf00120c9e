// Built-in resources: text assets that ship with the application itself,
// outside any content package (the runner points at their folder). They are
// found by name: "<folder>/<name>", else the name with ".json", ".txt" or
// ".bytes" appended. A name that is not a plain file name finds nothing.
#pragma once

#include <optional>
#include <string>

namespace engine {

class BuiltinResources {
 public:
  /// The folder of the built-in resources; "" (the default) holds none.
  static void SetRoot(std::string folder);
  static const std::string& Root();
  /// The text of the asset `name`, or none when it does not exist.
  static std::optional<std::string> LoadText(const std::string& name);
};

}  // namespace engine
