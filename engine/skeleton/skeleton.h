// Skeletal animation, the least of it: skeleton data with its animations'
// names, and the world-space renderer with its sprite-mask interaction.
// Nothing is posed or drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

struct SkeletonAnimationInfo {
  std::string name;
  float duration = 0;
};

class SkeletonData : public RefObject {
 public:
  std::string name;
  std::vector<SkeletonAnimationInfo> animations;
  /// The animation of that name, or null.
  const SkeletonAnimationInfo* FindAnimation(const std::string& n) const;
};

/// How sprite masks affect a renderer.
enum class SpriteMaskInteraction : int { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

/// The world-space skeleton renderer.
class SkeletonAnimation : public Behaviour {
 public:
  std::string TypeName() const override { return "SkeletonAnimation"; }
  std::shared_ptr<SkeletonData> skeletonData;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
};

}  // namespace engine
