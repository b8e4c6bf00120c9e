// Music and sound effects. Sounds are named by audio id (a row of the audio
// file table); the row gives the file number and a default volume, and the
// clip is loaded from "Sounds/<File>.ogg". One volume and one switch per
// audio type live in the preferences. Every audio source sits on the scene
// object "AudioHook"; effect sources are reused once their effect is over.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/media/audio_source.h"
#include "engine/tasks/task.h"
#include "src/config/config_enums.h"
#include "src/shell/singleton.h"
#include "src/shell/updatable_mgr.h"

/// An audio type other than music, effect or voice.
class AudioTypeKeyError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

/// No scene object named "AudioHook" to carry the sources.
class AudioHookMissingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An audio id without a row in the audio file table.
class AudioFileRowMissingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One playing or finished effect; the script may read and write its fields.
class SoundEffect : public engine::RefObject {
 public:
  int file = 0;
  /// None once another effect took the source over.
  engine::Handle<engine::AudioSource> audioSource;
  bool isLoading = false;
  float duration = 0.0f;
  /// Seconds played so far (unscaled time).
  float time = 0.0f;

  bool IsOver() const;
  /// Off: not loading, time at the end, the source stopped without a clip
  /// or loop. Then the source is enabled or disabled as `flag` says.
  void SetAudioSourceEnabled(bool flag);
  std::string ToString() const override { return "SoundEffect"; }
};

class AudioMgr : public Singleton<AudioMgr>, public Updatable::IUpdatable {
 public:
  static constexpr const char* kHookName = "AudioHook";
  static constexpr const char* kVolumeKeyFormat = "GameSoundVolume_";
  static constexpr const char* kEnabledKeyFormat = "GameSoundEnabled_";
  static constexpr float kDefaultFadeSpeed = 0.023333f;
  static constexpr float kMinFadeSpeed = 0.001f;
  /// Where a sound of the audio file table lives: "Sounds/<File>.ogg".
  static std::string SoundLocation(int fileNo) { return "Sounds/" + std::to_string(fileNo) + ".ogg"; }

  /// The manager; on first use reads the preferences and registers with the
  /// update registry.
  static AudioMgr* Instance() { return Inst(); }
  void InitInst() override;
  void DestroyInst() override;

  /// The "AudioHook" object, found again whenever the cached one is gone.
  engine::GameObject* hook();

  bool mute() const { return _mute; }
  void SetMute(bool mute);
  float FadeSpeed() const { return _fadeSpeed; }
  void SetFadeSpeed(float speed);

  /// Types 1 to 3 only; anything else raises AudioTypeKeyError.
  bool IsEnabled(int type) const;
  void SetEnabled(int type, bool value);
  float GetVolume(int type) const;
  /// Clamped to 0..1; NaN changes nothing. Written only when it changes.
  void SetVolume(int type, float value);

  /// Fire and forget: with fade while music plays, the current music fades
  /// out first and `file` starts afterwards.
  void PlayBackgroundMusic(int file, bool fade = true);
  void StopBackgroundMusic(bool fade = true);
  /// The effect once its clip plays, or none (effects off, no clip, taken
  /// over meanwhile). Raises AudioHookMissingError, AudioFileRowMissingError
  /// or the load's error.
  engine::Task<std::shared_ptr<SoundEffect>> PlaySoundEffect(int file, float timeScale = 1.0f,
                                                             bool loop = false);

  void Update(float deltaTime) override;

  /* STATE (tests) */

  engine::AudioSource* backgroundMusic() const { return _backgroundMusic.Get(); }
  const std::vector<std::shared_ptr<SoundEffect>>& soundEffects() const { return _soundEffects; }
  bool fading() const { return _fading; }
  int waitFadeDoneFile() const { return _waitFadeDoneFile; }
  bool checkingSoundEffects() const { return _checkSoundEffectEnabled; }

 private:
  static AudioType TypeOf(int type);
  static const char* TypeName(AudioType type);
  engine::AudioSource* AddSource();
  engine::Task<void> LoadMusic(uint64_t generation, int fileNo, float defaultVolume);

  engine::Handle<engine::GameObject> _hook;
  engine::Handle<engine::AudioSource> _backgroundMusic;
  std::vector<std::shared_ptr<SoundEffect>> _soundEffects;
  bool _mute = false;
  bool _fading = false;
  int _waitFadeDoneFile = 0;
  float _fadeSpeed = kDefaultFadeSpeed;
  bool _checkSoundEffectEnabled = false;
  std::map<AudioType, float> _volumeDict;
  std::map<AudioType, bool> _enabledDict;
  std::map<AudioType, std::string> _volumeKeys, _enabledKeys;
  // Each play or stop of the music moves this on; a clip load applies only
  // when nothing came after it.
  uint64_t _musicGeneration = 0;
};
