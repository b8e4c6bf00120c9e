/*
 * Keeps a playback clock for each source instead of producing sound. The first source constructed
 * registers one frame-start hook, which passes the frame's unscaled delta to Advance on every
 * playing source. Play, Pause, UnPause and Stop only change the flags and position that Advance
 * reads. Disabling a source rewinds it, so enabling it again begins from zero.
 */
#include "engine/media/audio_source.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/application.h"

namespace engine {
namespace {

// Live sources, in creation order; the frame hook walks them. Sources are
// made and destroyed on the main thread only.
std::vector<AudioSource*>& Live() {
  static std::vector<AudioSource*> live;
  return live;
}

void InstallFrameHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Before behaviours' Update, so what they read this frame is current.
  Application::Get().AddPhaseHook(FramePhase::FrameStart, [] {
    const float dt = Time::unscaledDeltaTime;
    for (AudioSource* s : Live())
      if (s->isPlaying()) s->Advance(dt);
  });
}

}  // namespace

AudioSource::AudioSource() {
  InstallFrameHook();
  Live().push_back(this);
}

AudioSource::~AudioSource() { std::erase(Live(), this); }

void AudioSource::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (!fields.is_object()) return;
  // A missing or wrongly typed key leaves the current setting unchanged.
  if (auto it = fields.find("loop"); it != fields.end() && it->is_boolean()) loop_ = it->get<bool>();
  if (auto it = fields.find("mute"); it != fields.end() && it->is_boolean()) mute_ = it->get<bool>();
  if (auto it = fields.find("playOnAwake"); it != fields.end() && it->is_boolean())
    play_on_awake_ = it->get<bool>();
  if (auto it = fields.find("volume"); it != fields.end() && it->is_number()) SetVolume(it->get<float>());
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again must not interrupt or rewind playback.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetTime(float seconds) {
  if (std::isnan(seconds)) return;
  // Without a clip the range is 0..0, so any time becomes 0.
  const float length = clip_ ? clip_->length() : 0.0f;
  time_ = std::clamp(seconds, 0.0f, length);
}

void AudioSource::Play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  // A source at its end starts over, as from Stop.
  if (time_ >= clip_->length()) time_ = 0.0f;
  playing_ = true;
  paused_ = false;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  // Keeps UnPause from starting a source that was stopped or never paused.
  if (!paused_) return;
  paused_ = false;
  Play();
}

void AudioSource::Advance(float seconds) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
  if (!playing_ || !clip_ || !(seconds > 0.0f) || !isActiveAndEnabled()) return;
  const double length = clip_->length();
  double t = static_cast<double>(time_) + seconds;
  // Must come before the looping branch: fmod by zero gives NaN, which would stick in time_.
  if (length <= 0.0) {
    Stop();
    return;
  }
  if (t < length) {
    time_ = static_cast<float>(t);
  } else if (loop_) {
    // Handles steps longer than the clip: length 2, time 1.5 and step 5 give 6.5, which wraps to
    // 0.5.
    time_ = static_cast<float>(std::fmod(t, length));
  } else {
    Stop();
  }
}

void AudioSource::OnEnable() {
  if (play_on_awake_ && clip_ && !playing_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
