// Awaitable unload of a scene loaded beside others.
#pragma once

#include <string>

#include "engine/tasks/task.h"

namespace engine {

/// Unloads the scene at the next frame (as a platform's asynchronous unload
/// would finish) and answers whether a scene of that name was loaded.
Task<bool> UnloadSceneAsync(std::string name);

}  // namespace engine
