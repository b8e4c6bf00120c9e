// The screen in pixels. The UI root and the cameras read it, so both agree
// on the size a test or the runner sets.
#pragma once

namespace engine {

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

/// Touch input switches (read by the input layer once it handles touches).
struct Touches {
  static inline bool multiTouchEnabled = true;
};

struct Screen {
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  static int width() { return width_; }
  static int height() { return height_; }
  /// Non-positive sizes are ignored.
  static void SetSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
  }
  static void Reset() {
    SetSize(kDefaultWidth, kDefaultHeight);
    sleepTimeout = SleepTimeout::SystemSetting;
  }

  /// Seconds of inactivity before the screen dims, or a SleepTimeout value.
  static inline int sleepTimeout = -2;

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace engine
