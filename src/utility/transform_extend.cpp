/*
 * Builds a path by climbing parent links, then joining the gathered names in reverse.
 */
#include "src/utility/transform_extend.h"

#include <vector>

namespace {
std::string Join(const engine::GameObject* from, const engine::GameObject* stop) {
  std::vector<const std::string*> names;
  // A null stop climbs to the top; starting at stop gathers nothing.
  for (const engine::GameObject* g = from; g && g != stop; g = g->parent()) names.push_back(&g->name());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) out += "/";
    out += **it;
  }
  return out;
}
// Lets a null transform act as no object, which gives an empty path or no stop.
const engine::GameObject* ObjectOf(const engine::Transform* t) { return t ? t->gameObject() : nullptr; }
}  // namespace

std::string TransformExtend::GetChildPath(const engine::Transform* root, const engine::Transform* child) {
  return Join(ObjectOf(child), ObjectOf(root));
}

std::string TransformExtend::GetPath(const engine::Transform* root) { return Join(ObjectOf(root), nullptr); }
