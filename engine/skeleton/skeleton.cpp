#include "engine/skeleton/skeleton.h"

namespace engine {

const SkeletonAnimationInfo* SkeletonData::FindAnimation(const std::string& n) const {
  for (const auto& a : animations)
    if (a.name == n) return &a;
  return nullptr;
}

}  // namespace engine
