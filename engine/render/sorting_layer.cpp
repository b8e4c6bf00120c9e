/*
 * Keeps the names in one process-wide list in which a name's index is its id. Names are only
 * appended, so an id stays good until an application reset shrinks the list back to "Default".
 */
#include "engine/render/sorting_layer.h"

#include <vector>

#include "engine/core/application.h"

namespace engine {

namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  static const bool hooked = [] {
    Application::AddResetHook([] { Names() = {"Default"}; });
    return true;
  }();
  (void)hooked;
  return names;
}
}  // namespace

int SortingLayer::NameToID(std::string_view name) {
  const auto& n = Names();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  // An unknown name and "Default" both give 0; IsValid tells them apart.
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  const auto& n = Names();
  return id >= 0 && static_cast<size_t>(id) < n.size() ? n[static_cast<size_t>(id)] : std::string();
}

// With only "Default" present, defining "UI" gives 1, and defining it again still gives 1.
int SortingLayer::Define(std::string name) {
  auto& n = Names();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  n.push_back(std::move(name));
  return static_cast<int>(n.size() - 1);
}

bool SortingLayer::IsValid(std::string_view name) {
  for (const auto& s : Names())
    if (s == name) return true;
  return false;
}

}  // namespace engine
