// Script bindings of AudioMgr and SoundEffect. Sources and the hook cross
// as engine objects, held by handle.
#include "engine/js/bindings.h"
#include "src/content/audio/audio_mgr.h"

ENGINE_JS_CLASS(SoundEffect, "SoundEffect") {
  c.Constructor<>();
  c.Property("file", &SoundEffect::file);
  // The field is a handle, not a raw pointer, so it needs an accessor pair: each read resolves the
  // handle anew and each write stores the given source back into it.
  c.Property(
      "audioSource", [](SoundEffect& e) { return e.audioSource.Get(); },
      [](SoundEffect& e, engine::AudioSource* s) { e.audioSource = s; });
  c.Property("isLoading", &SoundEffect::isLoading);
  c.Property("duration", &SoundEffect::duration);
  c.Property("time", &SoundEffect::time);
  c.Method("IsOver", &SoundEffect::IsOver);
  c.Method("SetAudioSourceEnabled", &SoundEffect::SetAudioSourceEnabled);
}

ENGINE_JS_CLASS(AudioMgr, "AudioMgr") {
  // The one manager is AudioMgr.Instance; the script cannot make another.
  c.Constructor([]() -> AudioMgr* { return AudioMgr::Instance(); });
  // Each read from script calls Instance(), so the first read may be what sets the manager up.
  c.StaticProperty("Instance", []() { return AudioMgr::Instance(); });
  // Without a setter the script can only read this, and each read runs the lookup in hook().
  c.Property("hook", [](AudioMgr& m) { return m.hook(); });
  c.Property("mute", &AudioMgr::mute, &AudioMgr::SetMute);
  c.Property("FadeSpeed", &AudioMgr::FadeSpeed, &AudioMgr::SetFadeSpeed);
  c.Method("IsEnabled", &AudioMgr::IsEnabled);
  c.Method("SetEnabled", &AudioMgr::SetEnabled);
  c.Method("GetVolume", &AudioMgr::GetVolume);
  c.Method("SetVolume", &AudioMgr::SetVolume);
  // A member pointer doesn't carry C++ default arguments, so they are repeated here and must match
  // the header: PlayBackgroundMusic(5) runs as (5, true).
  c.Method("PlayBackgroundMusic", &AudioMgr::PlayBackgroundMusic, engine::js::Defaults(true));
  c.Method("StopBackgroundMusic", &AudioMgr::StopBackgroundMusic, engine::js::Defaults(true));
  c.Method("PlaySoundEffect", &AudioMgr::PlaySoundEffect, engine::js::Defaults(1.0f, false));
  c.Method("Update", &AudioMgr::Update);
}
