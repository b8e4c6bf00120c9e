// Touches and keys. What the platform reports during a frame is queued and
// becomes visible at the start of the next frame, so every reader in a
// frame sees the same state. Tests and the runner inject through the same
// queue the platform would use.
#pragma once

#include <vector>

#include "engine/core/mathf.h"

namespace engine {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
};

class Input {
 public:
  /* READING (state of the current frame) */

  static int touchCount();
  /// The touch at `index`; a default touch outside 0..touchCount-1.
  static Touch GetTouch(int index);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  /// The pointer: follows the first touch, stays where it was last.
  static Vector3 mousePosition();

  /* INJECTION (seen from the next frame start) */

  static void InjectTouchDown(int fingerId, Vector2 position);
  static void InjectTouchMove(int fingerId, Vector2 position);
  /// Ends (or with cancelled, cancels) the touch of `fingerId`.
  static void InjectTouchUp(int fingerId, bool cancelled = false);
  static void InjectKeyDown(KeyCode key);
  static void InjectKeyUp(KeyCode key);

  /// Applies the queued reports; the frame loop calls it at frame start.
  static void BeginFrame();
  /// Forgets every touch, key and queued report (Application::Reset does it).
  static void Reset();
};

}  // namespace engine
