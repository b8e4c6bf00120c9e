// Raw input turned into what the script handles: one finger on the battle
// map gives cell events (press, release, long press); Escape gives a key
// event; PenetrateCom decides which touches scene objects inside the UI
// toolkit's views catch.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/raycast_filter.h"
#include "src/shell/singleton.h"
#include "src/shell/updatable_mgr.h"

class FightInputMgr : public Singleton<FightInputMgr>, public Updatable::IUpdatable {
 public:
  float LongTapDuration = 0.6f;
  float LongTapPalmRejectionDis = 10;

  /// Starts the per-frame handling (once); the touch state starts afresh.
  void RegisterEvents();
  void UnregisterEvents();
  bool eventsRegistered() const { return _eventsRegistered; }

  void Update(float deltaTime) override;

  /// The cell under screen point `_tapPosition`, or -1 without a map,
  /// camera or cell container.
  int CalcTapCellIndex();

  /* INSPECTION (tests) */
  bool isDowning() const { return _isDowning; }
  float longTapTime() const { return _longTapTime; }
  engine::Vector2 convertedPosition() const { return _convertedPosition; }

 private:
  void ResetTouchState();

  bool _eventsRegistered = false;
  engine::Touch _touch;
  engine::Vector3 _tapPosition;
  bool _isDown = false;
  bool _isDowning = false;
  bool _isUp = false;
  engine::Vector2 _convertedPosition;
  float _longTapTime = 0;
  bool _longTapInvalid = false;
  bool _nextUpInvalid = false;
};

class InputMgr : public Singleton<InputMgr>, public Updatable::IUpdatable {
 public:
  static constexpr const char* kEscapeEvent = "ON_KEY_UP_ESCAPE";
  /// Starts the per-frame key check.
  void Init();
  void Update(float deltaTime) override;
};

/// The raycast filter of an engine UI object shown inside the toolkit: it
/// catches a touch when the toolkit has no touch target, or when the target
/// is the wrapper of this very object.
class PenetrateCom : public engine::Behaviour, public engine::ICanvasRaycastFilter {
 public:
  std::string TypeName() const override { return "PenetrateCom"; }
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;
};
