// Audio sources: a clip played on a scene object. Nothing is decoded or
// heard (there is no audio device); a source keeps the state and timing a
// listener would observe. Every live source advances once per frame,
// before Update, by the frame's unscaled time.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/assets/asset.h"
#include "engine/core/scene.h"

namespace engine {

/// A named output a source routes to; only the name is kept (nothing is
/// mixed without an audio device).
class AudioMixerGroup {
 public:
  explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;
  std::string TypeName() const override { return "AudioSource"; }
  /// Fields "loop", "volume", "mute", "playOnAwake" (a scene document).
  void Deserialize(const nlohmann::json& fields) override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// A new clip stops the source and rewinds it.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  /// 0..1; values outside are clamped and NaN is ignored.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  /// On when added: enabling such a source (with a clip) starts it.
  bool playOnAwake() const { return play_on_awake_; }
  void SetPlayOnAwake(bool on) { play_on_awake_ = on; }

  /// The output group, or null (none).
  const std::shared_ptr<const AudioMixerGroup>& outputAudioMixerGroup() const { return output_; }
  void SetOutputAudioMixerGroup(std::shared_ptr<const AudioMixerGroup> group) { output_ = std::move(group); }

  bool isPlaying() const { return playing_; }
  /// Seconds into the clip (0..length); NaN is ignored.
  float time() const { return time_; }
  void SetTime(float seconds);

  /// Starts from the current time; nothing without a clip or while disabled.
  void Play();
  /// Stops and rewinds.
  void Stop();
  /// Stops where it is; Play or UnPause goes on from there.
  void Pause();
  void UnPause();
  bool isPaused() const { return paused_; }

  /// Moves a playing source on by `seconds`: it stops at the clip's end or
  /// wraps when looping. Called by the frame loop; tests may call it.
  void Advance(float seconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<const AudioMixerGroup> output_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool play_on_awake_ = true;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
};

}  // namespace engine
