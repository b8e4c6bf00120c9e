// The first scene's behaviour: from its creation to the first view the user
// sees. It publishes the settings, waits for the SDK manager, asks for the
// Android permissions, records the device identifiers, fixes the frame
// rate, asks the hot-load switch whether the update runs hidden, scales the
// UI and shows the first view of the start package; until the next scene
// replaces it, it forwards the engine's ticks to the update registry.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"
#include "src/shell/game_settings.h"

class Boot : public engine::Behaviour {
 public:
  /// Preference holding the random device identifier.
  static constexpr const char* kUniqueIdPref = "PLAYER_UNIQUE_ID_SAVE";

  /// The running Boot, or null.
  static Boot* Inst() { return _inst.Get(); }

  std::shared_ptr<GameSettings> _gameSettings;
  engine::Handle<engine::GameObject> _reporterGameObject;
  engine::Handle<engine::GameObject> _firstScreen;
  bool _init = false;

  std::string TypeName() const override { return "Boot"; }
  void OnReference(const std::string& field, const engine::SceneReference& ref) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  /// Waits for the engine loop, then asks for permissions or runs Init.
  engine::Task<bool> AwakeAfter();
  /// True when every listed permission is granted; with `doRequest`, asks
  /// for the first missing one that may still be asked.
  bool CheckAndroidPermissionComplete(bool doRequest);
  /// The device and UI step; false when it ran before.
  engine::Task<bool> Init(bool delay);

  /// The permissions asked for, in order.
  static std::vector<std::string> Permissions(bool randomDeviceId);
  /// The hot-load switch request body.
  static std::string SwitchBody(const std::string& os, const std::string& channel, const std::string& ver);
  /// The switch answer as a 32-bit integer; throws std::invalid_argument.
  static int ParseSwitchAnswer(const std::string& text);

 private:
  static engine::Task<bool> RunAwakeAfter(engine::Handle<Boot> self);
  static engine::Task<bool> RunInit(engine::Handle<Boot> self, bool delay);
  static engine::Task<void> AskSwitch(engine::Handle<Boot> self);
  void OnPermissionAnswer();
  void StartInit(bool delay);

  static inline engine::Handle<Boot> _inst;
  std::set<std::string> deniedForGood_;
  engine::CancellationTokenSource cancel_;
};
