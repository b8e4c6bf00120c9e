// Scene-graph internals shared with the frame loop.
#pragma once

#include <vector>

#include "engine/core/scene.h"

namespace engine::detail {

/// Behaviours in creation order (ids; stale entries are skipped and pruned).
std::vector<ObjectId>& BehaviourList();
/// Calls Start on every awoken, active and enabled behaviour not yet started.
void StartPendingBehaviours();
/// Frees objects destroyed while a behaviour call-back was running.
void FreeDeferred();
/// Depth of behaviour call-backs on the stack (delete is deferred while > 0).
int& CallbackDepth();
/// Destroys every object, kept ones too (tests, shutdown).
void DestroyAllObjects();

struct CallbackScope {
  CallbackScope() { ++CallbackDepth(); }
  ~CallbackScope() { --CallbackDepth(); }
};

}  // namespace engine::detail
