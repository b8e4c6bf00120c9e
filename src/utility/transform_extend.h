// Path texts of scene object hierarchies ("a/b/c").
#pragma once

#include <string>

#include "engine/core/scene.h"

struct TransformExtend {
  /// The names of `child` and its ancestors below `root`, top down; when
  /// `child` is not below `root` the walk ends at the top of the hierarchy.
  /// "" for `child` == `root` or no child.
  static std::string GetChildPath(const engine::Transform* root, const engine::Transform* child);
  /// The names from the top of the hierarchy down to `root`.
  static std::string GetPath(const engine::Transform* root);
};
