// The toolkit's stage: what the current touch is over. The platform's hit
// test (or a test) sets the touch target; game code asks whether the
// pointer is over the toolkit's content.
#pragma once

#include <memory>

#include "engine/core/object.h"

namespace engine::ui {

class Stage {
 public:
  /// The object under the current touch (a toolkit object or a wrapper of
  /// a scene object), or null; held weakly, so a released one reads null.
  static std::shared_ptr<RefObject> touchTarget();
  static void SetTouchTarget(const std::shared_ptr<RefObject>& target);
  /// The pointer is over the toolkit's content (there is a touch target).
  static bool isTouchOnUI();
};

}  // namespace engine::ui
