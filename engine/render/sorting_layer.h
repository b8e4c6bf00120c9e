// Sorting layers by name. "Default" is always there with id 0; a project
// defines the others, each getting the next id.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct SortingLayer {
  /// The id of the layer of that name; 0 ("Default") for an unknown name.
  static int NameToID(std::string_view name);
  /// The name of the layer of that id; "" when there is none.
  static std::string IDToName(int id);
  /// Defines a layer (a known name keeps its id) and answers its id.
  static int Define(std::string name);
  /// Whether a layer of that name is defined.
  static bool IsValid(std::string_view name);
};

}  // namespace engine
