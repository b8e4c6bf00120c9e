/*
 * Plays background music on one audio source and sound effects on a pool of sources, all carried
 * by a named scene object. InitInst must run first: it reads volumes and switches from the
 * preferences and registers for Update. Play calls look up the clip's row, load it through
 * AssetMgr and check after the wait whether the result is still wanted, by a generation number for
 * music and by the source's enabled state for effects. Update then steps fades and retires
 * finished effects so that their sources can be reused.
 */
#include "src/content/audio/audio_mgr.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"

namespace {

std::string SoundPath(int fileNo) { return AudioMgr::SoundLocation(fileNo); }

// The row's fields, copied: the tables may be replaced while a clip loads.
struct Row {
  int file;
  float defaultVolume;
};
// False both when the table is absent and when the row is; out is then left untouched.
bool FindRow(int id, Row& out) {
  const auto* table = ConfigMgr::AudioFileConfig();
  const AudioFileConfigItem* row = table ? table->Get(id) : nullptr;
  if (!row) return false;
  out = {row->File(), row->DefaultVolume()};
  return true;
}

std::string HookMissingText() {
  return std::string("AudioMgr: no scene object named \"") + AudioMgr::kHookName +
         "\" to carry audio sources";
}

}  // namespace

/* SOUND EFFECT */

bool SoundEffect::IsOver() const {
  // The order of the tests matters. A vanished source is over even during a load; a loading effect
  // is not over although it is silent, or its source would be given away; a looping one ends only
  // by being disabled.
  engine::AudioSource* s = audioSource.Get();
  if (!s) return true;
  if (isLoading) return false;
  if (!s->enabled()) return true;
  if (s->loop()) return false;
  return !s->isPlaying();
}

void SoundEffect::SetAudioSourceEnabled(bool flag) {
  engine::AudioSource* s = audioSource.Get();
  if (!flag) {
    // Leaves the record finished: no load pending, time at its end, and neither clip nor loop on
    // the source. The record's own fields are settled even when the source is gone.
    isLoading = false;
    time = duration;
    if (s) {
      s->Stop();
      s->SetClip(nullptr);
      s->SetLoop(false);
    }
  }
  if (s) s->SetEnabled(flag);
}

/* MANAGER */

AudioType AudioMgr::TypeOf(int type) {
  // Admits 1 to 3 only, so a checked type has an entry in each of the dictionaries InitInst fills.
  // 0 is reported as 'None' and 7 as '7'.
  if (type < 1 || type > 3) {
    // The wording of a dictionary's missing key: the name for a known type.
    std::string key = type == 0 ? "None" : std::to_string(type);
    throw AudioTypeKeyError("The given key '" + key + "' was not present in the dictionary.");
  }
  return static_cast<AudioType>(type);
}

const char* AudioMgr::TypeName(AudioType type) {
  switch (type) {
    case AudioType::BackgroundMusic:
      return "BackgroundMusic";
    case AudioType::SoundEffect:
      return "SoundEffect";
    case AudioType::Voice:
      return "Voice";
    default:
      return "None";
  }
}

void AudioMgr::InitInst() {
  // Fills the dictionaries for the three types, which the at() lookups of IsEnabled and GetVolume
  // rely on. A type with no stored preference starts at full volume and enabled.
  for (AudioType t : {AudioType::BackgroundMusic, AudioType::SoundEffect, AudioType::Voice}) {
    _volumeKeys[t] = std::string(kVolumeKeyFormat) + TypeName(t);
    _enabledKeys[t] = std::string(kEnabledKeyFormat) + TypeName(t);
    float v = engine::PlayerPrefs::GetFloat(_volumeKeys[t], 1.0f);
    _volumeDict[t] = std::isnan(v) ? 1.0f : v;
    _enabledDict[t] = engine::PlayerPrefs::GetInt(_enabledKeys[t], 1) != 0;
  }
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void AudioMgr::DestroyInst() {
  // HasInst is asked first, so that teardown does not call Inst() when there is no update manager.
  if (Updatable::UpdatableMgr::HasInst()) Updatable::UpdatableMgr::Inst()->TryOff(this);
}

engine::GameObject* AudioMgr::hook() {
  // Searched again whenever the handle is empty, so a hook that went away with its scene is
  // replaced by the next object of that name.
  if (!_hook) _hook = engine::Handle<engine::GameObject>(engine::GameObject::Find(kHookName));
  return _hook.Get();
}

void AudioMgr::SetMute(bool mute) {
  if (mute == _mute) return;
  _mute = mute;
  // Reaches the sources that exist now; a clip that finishes loading later takes _mute when it is
  // applied.
  if (auto* m = _backgroundMusic.Get()) m->SetMute(mute);
  for (auto& e : _soundEffects)
    if (auto* s = e->audioSource.Get()) s->SetMute(mute);
}

// The speed is the volume taken off at each Update call, not per second.
void AudioMgr::SetFadeSpeed(float speed) {
  // NaN would never end a fade.
  _fadeSpeed = std::isnan(speed) || speed < kMinFadeSpeed ? kMinFadeSpeed : speed;
}

bool AudioMgr::IsEnabled(int type) const { return _enabledDict.at(TypeOf(type)); }

float AudioMgr::GetVolume(int type) const { return _volumeDict.at(TypeOf(type)); }

void AudioMgr::SetEnabled(int type, bool value) {
  AudioType t = TypeOf(type);
  if (_enabledDict[t] == value) return;
  _enabledDict[t] = value;
  engine::PlayerPrefs::SetInt(_enabledKeys[t], value ? 1 : 0);
  if (t == AudioType::BackgroundMusic) {
    // Switching music off leaves its clip and generation alone, whereas switching effects off ends
    // each of them. Switching effects on again revives none.
    if (auto* m = _backgroundMusic.Get()) m->SetEnabled(value);
  } else if (t == AudioType::SoundEffect && !value) {
    for (auto& e : _soundEffects) e->SetAudioSourceEnabled(false);
  }
}

void AudioMgr::SetVolume(int type, float value) {
  AudioType t = TypeOf(type);
  // The preferences file cannot hold NaN.
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  // An unchanged value returns before the preference is written; since clamping comes first, 1.4
  // counts as unchanged when the volume is already 1.
  if (_volumeDict[t] == value) return;
  _volumeDict[t] = value;
  engine::PlayerPrefs::SetFloat(_volumeKeys[t], value);
  if (t == AudioType::BackgroundMusic) {
    if (auto* m = _backgroundMusic.Get()) m->SetVolume(value);
  } else if (t == AudioType::SoundEffect) {
    for (auto& e : _soundEffects) {
      if (e->IsOver()) continue;
      // The script may have written a file that has no row.
      Row row;
      if (!FindRow(e->file, row)) continue;
      // The audible level is the type's volume times the row's default: 0.5 with a default of 0.8
      // gives 0.4.
      if (auto* s = e->audioSource.Get()) s->SetVolume(value * row.defaultVolume);
    }
  }
}

engine::AudioSource* AudioMgr::AddSource() {
  engine::GameObject* h = hook();
  // PlayBackgroundMusic catches this and logs it; in PlaySoundEffect it ends the task.
  if (!h) throw AudioHookMissingError(HookMissingText());
  return h->AddComponent<engine::AudioSource>();
}

void AudioMgr::PlayBackgroundMusic(int file, bool fade) {
  // Raised before anything else, so a music load still in flight is outdated at once. If the first
  // play took 4 and this one takes 5, the first finds 5 after its wait and drops its clip.
  const uint64_t generation = ++_musicGeneration;
  engine::AudioSource* music = _backgroundMusic.Get();
  if (fade && music && music->isPlaying()) {
    // Only notes the file; Update starts it once the volume has run down. A second fading call in
    // the meantime replaces the waiting file.
    _fading = true;
    _waitFadeDoneFile = file;
    return;
  }
  if (!music) {
    try {
      music = AddSource();
    } catch (const AudioHookMissingError& e) {
      engine::LogError(e.what());
      return;
    }
    _backgroundMusic = music;
    music->SetVolume(_volumeDict[AudioType::BackgroundMusic]);
  } else if (music->isPlaying()) {
    music->Stop();
  }
  Row row;
  // With no row the old music has already been stopped, and nothing follows it.
  if (!FindRow(file, row)) return;
  engine::Spawn(LoadMusic(generation, row.file, row.defaultVolume));
}

engine::Task<void> AudioMgr::LoadMusic(uint64_t generation, int fileNo, float defaultVolume) {
  // Held weakly across the wait, so the load does not keep a dropped manager alive; after the wait
  // members are reached through me.
  std::weak_ptr<AudioMgr> self = engine::SingletonSlot<AudioMgr>::Shared();
  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = co_await AssetMgr::Inst()->LoadAssetAsync<engine::AudioClip>(SoundPath(fileNo));
  } catch (const std::exception& e) {
    // Execution goes on with a null clip, which then replaces the earlier one on the source.
    engine::LogError(SoundPath(fileNo) + ": " + e.what());
  }
  auto me = self.lock();
  // A later play or stop, or the source gone with its hook: nothing to apply.
  if (!me || me->_musicGeneration != generation) co_return;
  engine::AudioSource* music = me->_backgroundMusic.Get();
  if (!music) co_return;
  music->SetEnabled(me->_enabledDict[AudioType::BackgroundMusic]);
  music->SetClip(std::move(clip));
  music->SetLoop(true);
  // Set afresh with each clip, since a fade has left the source at a low volume.
  music->SetVolume(me->_volumeDict[AudioType::BackgroundMusic] * defaultVolume);
  music->SetMute(me->_mute);
  music->Play();
}

void AudioMgr::StopBackgroundMusic(bool fade) {
  // Raised even when nothing is playing, so music that is still loading does not start after the
  // stop.
  ++_musicGeneration;
  engine::AudioSource* music = _backgroundMusic.Get();
  if (!music || !music->isPlaying()) return;
  if (fade)
    _fading = true;
  else
    music->Stop();
}

engine::Task<std::shared_ptr<SoundEffect>> AudioMgr::PlaySoundEffect(int file, float timeScale, bool loop) {
  (void)timeScale;
  // Everything up to the load runs at once, in the caller's frame.
  if (!_enabledDict[AudioType::SoundEffect]) co_return nullptr;
  auto effect = std::make_shared<SoundEffect>();
  bool reused = false;
  // Looks for a finished effect whose source still exists. Its slot and source go to the new
  // record, and the old record loses its source, so a caller still holding it sees it as over and
  // cannot disturb the new sound.
  for (size_t i = _soundEffects.size(); i-- > 0;) {
    auto& old = _soundEffects[i];
    if (!old->isLoading && old->IsOver() && old->audioSource) {
      effect->audioSource = old->audioSource;
      old->audioSource = nullptr;
      old = effect;
      reused = true;
      break;
    }
  }
  if (!reused) {
    effect->audioSource = AddSource();
    _soundEffects.push_back(effect);
  }
  effect->time = 0;
  effect->file = file;
  // Keeps the source from being reused during the wait and makes Update count the effect as busy.
  effect->isLoading = true;
  {
    engine::AudioSource* s = effect->audioSource.Get();
    s->Stop();
    s->SetClip(nullptr);
    s->SetPlayOnAwake(false);
    // A retired source was disabled. Being enabled also serves as the sign, after the load, that
    // nobody has ended the effect in the meantime.
    s->SetEnabled(true);
  }
  _checkSoundEffectEnabled = true;

  std::weak_ptr<AudioMgr> self = engine::SingletonSlot<AudioMgr>::Shared();
  Row row;
  std::shared_ptr<engine::AudioClip> clip;
  try {
    // Thrown inside the try, so a missing row also releases the source before the exception
    // reaches the awaiting caller.
    if (!FindRow(file, row))
      throw AudioFileRowMissingError("AudioMgr: no row " + std::to_string(file) + " in AudioFileConfig");
    clip = co_await AssetMgr::Inst()->LoadAssetAsync<engine::AudioClip>(SoundPath(row.file));
  } catch (...) {
    effect->SetAudioSourceEnabled(false);
    throw;
  }
  // The manager may have been dropped meanwhile (tests): no member access then.
  auto me = self.lock();
  engine::AudioSource* s = effect->audioSource.Get();
  // Switching effects off during the load disables the source, and this test fails even if they
  // are on again by now. If the source went to another effect, s is null.
  if (me && s && s->enabled() && me->_enabledDict[AudioType::SoundEffect]) {
    if (clip) {
      // From here to Play there is no wait, so Update cannot find the effect neither loading nor
      // playing and retire it.
      effect->isLoading = false;
      effect->duration = clip->length();
      s->SetClip(std::move(clip));
      s->SetVolume(me->_volumeDict[AudioType::SoundEffect] * row.defaultVolume);
      s->SetMute(me->_mute);
      s->SetLoop(loop);
      s->Play();
      me->_checkSoundEffectEnabled = true;
      co_return effect;
    }
    engine::LogError("未找到音效文件：" + SoundPath(row.file));
  }
  // Reached by a cancelled effect and by a missing clip. When the source was handed on, only this
  // record's fields change, not the new owner's sound.
  effect->SetAudioSourceEnabled(false);
  co_return nullptr;
}

void AudioMgr::Update(float deltaTime) {
  (void)deltaTime;
  if (_fading) {
    engine::AudioSource* music = _backgroundMusic.Get();
    // A source gone with its hook ends the fade as a finished one.
    float v = music ? music->volume() : 0.0f;
    // With volume 0.5 and speed 0.2 the calls give 0.3, then 0.1; the next would fall below zero,
    // so the fade ends there.
    if (music && v - _fadeSpeed > 0) {
      music->SetVolume(v - _fadeSpeed);
    } else {
      _fading = false;
      if (_waitFadeDoneFile >= 1) {
        int next = _waitFadeDoneFile;
        // Cleared before playing; if it stayed, a later fade meant only to stop the music would
        // start this file again.
        _waitFadeDoneFile = 0;
        PlayBackgroundMusic(next, false);
      } else {
        StopBackgroundMusic(false);
      }
    }
  }
  if (_checkSoundEffectEnabled) {
    bool busy = false;
    // Unscaled, so the game's time scale does not affect the effect's time.
    const float dt = engine::Time::unscaledDeltaTime;
    for (size_t i = _soundEffects.size(); i-- > 0;) {
      SoundEffect& e = *_soundEffects[i];
      if (e.isLoading) {
        busy = true;
        continue;
      }
      engine::AudioSource* s = e.audioSource.Get();
      if (!s || !s->enabled()) continue;
      if (e.IsOver()) {
        // Disabling makes later sweeps skip the entry. It stays in the list as a source for
        // PlaySoundEffect to reuse.
        e.SetAudioSourceEnabled(false);
      } else {
        e.time += dt;
        busy = true;
      }
    }
    // The sweep rests once nothing loads or plays; PlaySoundEffect switches it on again.
    if (!busy) _checkSoundEffectEnabled = false;
  }
}
