/*
 * Unloads a scene one frame late; the by-value name survives the suspension.
 */
#include "engine/tasks/scene_unload.h"

#include "engine/core/scene.h"

namespace engine {

Task<bool> UnloadSceneAsync(std::string name) {
  co_await NextFrame();
  co_return SceneManager::UnloadScene(name);
}

}  // namespace engine
