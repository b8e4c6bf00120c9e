/*
 * Holds one process-wide weak reference to the object under the touch; setting, reading and the
 * on-UI test share it, and an application reset empties it.
 */
#include "engine/ui/stage.h"

#include "engine/core/application.h"

namespace engine::ui {
namespace {

std::weak_ptr<RefObject>& Target() {
  static auto* t = [] {
    engine::Application::AddResetHook([] { Target().reset(); });
    return new std::weak_ptr<RefObject>();
  }();
  return *t;
}

}  // namespace

std::shared_ptr<RefObject> Stage::touchTarget() { return Target().lock(); }
void Stage::SetTouchTarget(const std::shared_ptr<RefObject>& target) { Target() = target; }
bool Stage::isTouchOnUI() { return Target().lock() != nullptr; }

}  // namespace engine::ui
