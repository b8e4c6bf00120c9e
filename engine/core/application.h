// The frame loop and time values. One frame:
//   posted work and queued log lines, new behaviours' Start, due tasks,
//   as many fixed steps (0.02 s) as elapsed time asks, Update, LateUpdate,
//   end-of-frame work.
// Tests drive a manual clock (Step(dt)); the client uses a real-time clock
// at a target frame rate. Time is read from engine::Time; modules that can
// take time as an argument should.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

/// Time values of the current frame (valid on the main thread).
struct Time {
  static float deltaTime;  // scaled, clamped to maximumDeltaTime
  static float unscaledDeltaTime;
  static float time;  // scaled seconds since start
  static float unscaledTime;
  static float timeScale;         // 1 by default
  static float fixedDeltaTime;    // 0.02
  static float fixedTime;         // time of the current or last fixed step
  static float maximumDeltaTime;  // 1/3 s
  static int frameCount;          // frames begun
  static bool inFixedTimeStep;
  /// Unscaled seconds as double, for long-running clocks.
  static double realtimeSinceStartup;
};

enum class FramePhase {
  FrameStart,   // after posted work, before tasks
  Tasks,        // due tasks resume here
  FixedUpdate,  // once per fixed step, after behaviours' FixedUpdate
  Update,       // after behaviours' Update
  LateUpdate,   // after behaviours' LateUpdate
  EndOfFrame,
};

class Application {
 public:
  static Application& Get();

  /* CLOCK */

  /// Runs one frame of `dt` seconds (manual clock).
  void Step(float dt);
  /// Runs `frames` frames of `dt` each.
  void StepFrames(int frames, float dt = 1.0f / 60.0f);
  /// Runs the real-time loop at targetFrameRate until Quit or maxFrames (-1: no limit).
  void RunRealTime(int maxFrames = -1);
  /// Runs the manual clock at 1/targetFrameRate per frame until Quit or maxFrames.
  void RunManual(int maxFrames);

  /// Whether the loop keeps running while the application is paused (in
  /// the background); set by the start-up.
  bool runInBackground() const { return run_in_background_; }
  void SetRunInBackground(bool on) { run_in_background_ = on; }
  int targetFrameRate() const { return target_frame_rate_; }
  void SetTargetFrameRate(int fps) { target_frame_rate_ = fps; }

  /* LIFE CYCLE */

  /// Asks the loop to end after the current frame; behaviours get OnApplicationQuit.
  void Quit();
  bool quitRequested() const { return quit_requested_; }
  /// Sends OnApplicationPause(paused) to every behaviour and the pause hooks.
  void SetPaused(bool paused);
  bool isPaused() const { return paused_; }

  /* HOOKS (persist across Reset) */

  int AddPhaseHook(FramePhase phase, std::function<void()> fn);
  void RemovePhaseHook(int id);
  /// Called by Reset, for modules with global state of their own.
  static void AddResetHook(std::function<void()> fn);
  int AddQuitHook(std::function<void()> fn);
  int AddPauseHook(std::function<void(bool)> fn);

  /* PATHS */

  const std::string& persistentDataPath() const { return persistent_data_path_; }
  void SetPersistentDataPath(std::string p);
  const std::string& streamingAssetsPath() const { return streaming_assets_path_; }
  void SetStreamingAssetsPath(std::string p) { streaming_assets_path_ = std::move(p); }

  /// Destroys every scene object, resets time and runs the reset hooks (tests).
  void Reset();

  bool inFrame() const { return in_frame_; }

 private:
  Application();
  void RunPhase(FramePhase phase);
  void Frame(float unscaled_dt);
  void SendQuit();

  int target_frame_rate_ = 60;
  bool run_in_background_ = false;
  bool quit_requested_ = false;
  bool quit_sent_ = false;
  bool paused_ = false;
  bool in_frame_ = false;
  std::string persistent_data_path_;
  std::string streaming_assets_path_;
};

}  // namespace engine
