// Script bindings of the audio source (a component: held by handle, so a
// destroyed source reads as null).
#include "engine/js/bindings.h"
#include "engine/media/audio_source.h"

using engine::AudioSource;

ENGINE_JS_CLASS(AudioSource, "AudioSource") {
  c.Property(
      "clip", [](AudioSource& s) { return s.clip(); },
      [](AudioSource& s, std::shared_ptr<engine::AudioClip> clip) { s.SetClip(std::move(clip)); });
  c.Property("loop", &AudioSource::loop, &AudioSource::SetLoop);
  c.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
  c.Property("mute", &AudioSource::mute, &AudioSource::SetMute);
  c.Property("enabled", &AudioSource::enabled, &AudioSource::SetEnabled);
  c.Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
  c.Property("isPlaying", &AudioSource::isPlaying);
  c.Property("time", &AudioSource::time, &AudioSource::SetTime);
  c.Method("Play", &AudioSource::Play);
  c.Method("Stop", &AudioSource::Stop);
  c.Method("Pause", &AudioSource::Pause);
  c.Method("UnPause", &AudioSource::UnPause);
}
