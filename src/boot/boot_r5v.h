// The second scene's behaviour: it finishes the start (tables, purchases,
// script host, click sound, input, skeleton shaders, opening music, cell
// sprite preload), then for the rest of the process forwards the engine's
// ticks to the update registry, reports pause and log lines to the script
// and disconnects the sockets on quit.
#pragma once

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/curve.h"
#include "engine/tasks/task.h"

class Boot_R5V : public engine::Behaviour {
 public:
  static constexpr const char* kConfigPath = "Config/Config_Unpacked.txt";
  static constexpr const char* kClickSoundPath = "UI/Public/Public_nqxb17.wav";

  /// The running behaviour, or null once gone.
  static Boot_R5V* Instance() { return _instance.Get(); }

  bool _showFPS = false;
  std::shared_ptr<const engine::AnimationCurve> _dropCurve = std::make_shared<engine::AnimationCurve>();
  std::shared_ptr<const engine::AnimationCurve> _hitShakeCurve = std::make_shared<engine::AnimationCurve>();

  int varInt = 0, varInt2 = 0;
  float varFloat = 0, varFloat2 = 0;
  bool varBool = false, varBool2 = false;
  std::string varString, varString2;
  engine::Vector3 varV3;

  const std::shared_ptr<const engine::AnimationCurve>& DropCurve() const { return _dropCurve; }
  const std::shared_ptr<const engine::AnimationCurve>& HitShakeCurve() const { return _hitShakeCurve; }
  static bool FakeDisconnect();
  /// Stores the switch; true also disconnects every socket at once.
  static void SetFakeDisconnect(bool value);
  void TryDynamicUpdate();

  std::string TypeName() const override { return "Boot_R5V"; }
  void Deserialize(const nlohmann::json& fields) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  /// The start routine (also for tests that drive one by hand).
  static engine::Task<bool> Initialize(engine::Handle<Boot_R5V> self);

 private:
  static engine::Task<void> LoadClickSound();
  static void OnLogReceived(const engine::LogEntry& entry);

  static inline engine::Handle<Boot_R5V> _instance;
  bool active_ = false;
  // The script host has been started by this behaviour's start.
  bool scriptStarted_ = false;
};
