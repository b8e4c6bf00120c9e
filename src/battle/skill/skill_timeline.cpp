/*
 * Runs the skill clips and audio tracks of a sequence: each fills its fields from the sequence
 * data, then reacts as the playhead enters, moves through and leaves it. An audio track obtains a
 * sound source when entered and gives it up when left; the sound clips on it reach that source
 * through their parent track and never store it. A sound clip therefore stays silent until its
 * track has been entered. The animation clip needs no such track: it sets its animation anew at
 * the requested time on each update. Factories registered during static initialisation let the
 * sequencer build these objects by name.
 */
#include "src/battle/skill/skill_timeline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/audio/audio_mgr.h"
#include "src/utility/common_utils.h"

namespace R5VTimelineEditor {

/* KINDS */

void RegisterTimelineKinds() {
  // A function-local static is initialised once, even when several threads call at the same time,
  // so repeated calls register nothing.
  static const bool done = [] {
    using R = seq::KindRegistry;
    // These strings have to equal the kind names found in sequence data, so they must stay as they
    // are even if a class is renamed.
    R::RegisterClip("R5VTimelineEditor.DoAttackActionClip",
                    [] { return std::make_unique<DoAttackActionClip>(); });
    R::RegisterClip("R5VTimelineEditor.PlayAnimationActionClip",
                    [] { return std::make_unique<PlayAnimationActionClip>(); });
    R::RegisterClip("R5VTimelineEditor.PlayAudioActionClip",
                    [] { return std::make_unique<PlayAudioActionClip>(); });
    R::RegisterTrack("R5VTimelineEditor.AudioTrackYmr", [] { return std::make_unique<AudioTrackYmr>(); });
    R::RegisterTrack("R5VTimelineEditor.ActorAudioTrackYmr",
                     [] { return std::make_unique<ActorAudioTrackYmr>(); });
    R::RegisterTrack("R5VTimelineEditor.CameraRadialBlurTrackYmr",
                     [] { return std::make_unique<CameraRadialBlurTrackYmr>(); });
    R::RegisterTrack("R5VTimelineEditor.SlowMotionTrackYmr",
                     [] { return std::make_unique<SlowMotionTrackYmr>(); });
    return true;
  }();
  (void)done;
}

namespace {
// Registers the kinds during static initialisation, without an explicit call; the comma operator
// turns the void result into a value the constant can hold.
const bool kKindsRegistered = (RegisterTimelineKinds(), true);
}  // namespace

/* PAYLOADS: "data": {"timelineAction": {member: value}}, missing members keep the defaults */

namespace {

void ReadBase(seq::Fields& f, AbstructTimelineAction& a) {
  f.Read("type", a.type);
  f.Read("startTime", a.startTime);
  f.Read("duration", a.duration);
  f.Read("fadeIn", a.fadeIn);
  f.Read("fadeOut", a.fadeOut);
}

// Opens the two nested objects, lets the caller read the inner one, then closes them innermost
// first, the reverse of the opening order. The shared wrapper keeps the nesting in one place for
// the three clip kinds.
template <class Read>
void ReadPayload(seq::Fields& f, Read&& read) {
  seq::Fields data = f.Child("data");
  seq::Fields action = data.Child("timelineAction");
  read(action);
  data.Done(action);
  f.Done(data);
}

}  // namespace

/* ATTACK */

void DoAttackActionClip::ReadFields(seq::Fields& f) {
  f.Read("_length", _length);
  // The payload made with the clip is filled in place rather than replaced, so it must not be null
  // here.
  auto& a = *data->timelineAction;
  ReadPayload(f, [&](seq::Fields& p) {
    ReadBase(p, a);
    p.Read("hitEffectId", a.hitEffectId);
    p.Read("hitZoneId", a.hitZoneId);
    p.Read("captureTargetOnly", a.captureTargetOnly);
    p.Read("hurtIndex", a.hurtIndex);
    p.Read("usePreviouslyCapturedTarget", a.usePreviouslyCapturedTarget);
  });
}

/* ANIMATION */

void PlayAnimationActionClip::ReadFields(seq::Fields& f) {
  f.Read("_length", _length);
  f.Read("sourcePosition", sourcePosition);
  f.Read("addPosition", addPosition);
  auto& a = *data->timelineAction;
  ReadPayload(f, [&](seq::Fields& p) {
    ReadBase(p, a);
    p.Read("animation", a.animation);
    p.Read("speed", a.speed);
  });
}

// Checks the remembered entry against what the skeleton plays now on the same track index. The
// weak pointer alone is not enough: an entry may still be alive after another has taken its place.
std::shared_ptr<engine::TrackEntry> PlayAnimationActionClip::trackEntry() const {
  auto entry = _trackEntry.lock();
  auto* renderer = _skeletonGraphic.Get();
  if (!entry || !renderer || !renderer->state()) return nullptr;
  return renderer->state()->GetCurrent(entry->trackIndex()) == entry ? entry : nullptr;
}

// Makes the pose depend on the given time alone: track 0 is cleared, the animation set again and
// its clock moved to that time. Forward play, jumps and backward scrubbing thus share one path,
// and previousTime is not needed.
void PlayAnimationActionClip::Update(float time, float previousTime) {
  (void)previousTime;
  const auto& action = data->timelineAction;
  // The renderer is looked up again once the cached one is gone.
  if (!_skeletonGraphic) {
    engine::GameObject* go = seq::Clip::actor();
    _skeletonGraphic =
        engine::Handle<engine::SkeletonGraphic>(go ? go->GetComponent<engine::SkeletonGraphic>() : nullptr);
  }
  engine::SkeletonGraphic* renderer = _skeletonGraphic.Get();
  if (!renderer || !action) return;
  std::shared_ptr<engine::AnimationState> state = renderer->state();
  if (!state) return;
  state->ClearTrack(0);
  std::string name = CommonUtils::GetSpineAniName(1, static_cast<SpineAniType>(action->animation));
  auto entry = state->SetAnimation(0, name, true);
  _trackEntry = entry;
  if (!entry) return;
  // The entry was created just above, so its time has to be set on each update, not only on the
  // first.
  entry->SetTrackTime(time);
  _lastSetAnimationTime = time;
  renderer->SetEnabled(false);
  renderer->SetEnabled(true);
}

// Drops only the clip's own bookkeeping; the animation stays on the skeleton's track 0 until
// something else replaces or clears it.
void PlayAnimationActionClip::Exit() {
  _trackEntry.reset();
  _lastSetAnimationTime = -1;
}

/* AUDIO CLIP */

void PlayAudioActionClip::ReadFields(seq::Fields& f) {
  f.Read("_length", _length);
  f.Read("_blendIn", _blendIn);
  f.Read("_blendOut", _blendOut);
  f.Read("clipOffset", clipOffset);
  auto& a = *data->timelineAction;
  ReadPayload(f, [&](seq::Fields& p) {
    ReadBase(p, a);
    p.Read("audio", a.audio);
    p.Read("volume", a.volume);
    p.Read("pitch", a.pitch);
    p.Read("stereoPan", a.stereoPan);
    p.Read("speed", a.speed);
  });
}

AudioTrackYmr* PlayAudioActionClip::track() const { return dynamic_cast<AudioTrackYmr*>(seq::Clip::track()); }

engine::AudioSource* PlayAudioActionClip::source() const {
  auto* t = track();
  return t ? t->source() : nullptr;
}

namespace {

// Finds the config row for the payload's sound, or null when the table or the payload is absent.
// The table owns the row.
const AudioFileConfigItem* AudioRow(const std::shared_ptr<SkillPlayAudioAction>& action) {
  const auto* table = ConfigMgr::AudioFileConfig();
  if (!table || !action) return nullptr;
  return table->Get(action->audio, true);
}

}  // namespace

// Only a successful load is cached: with no row or no sound, the next call tries again.
std::shared_ptr<engine::AudioClip> PlayAudioActionClip::audioClip() {
  if (_audioClip) return _audioClip;
  const auto* row = AudioRow(data->timelineAction);
  if (!row) return nullptr;
  // Timeline calls cannot wait: the sound loads at once, then stays cached.
  _audioClip = AssetMgr::Inst()->LoadAssetSync<engine::AudioClip>(AudioMgr::SoundLocation(row->File()));
  return _audioClip;
}

// If no sound can be loaded, the source keeps whatever clip it had.
void PlayAudioActionClip::ApplySound() {
  auto* s = source();
  if (!s) return;
  if (auto clip = audioClip()) s->SetClip(std::move(clip));
}

void PlayAudioActionClip::Enter() {
  // Dropping the cached sound makes each entry look it up from the payload again, so a changed
  // audio id takes effect the next time the clip is entered.
  _audioClip.reset();
  ApplySound();
}

void PlayAudioActionClip::ReverseEnter() {
  _audioClip.reset();
  ApplySound();
}

void PlayAudioActionClip::Exit() {
  // Only the source is emptied; the clip's cached sound remains until the next entry. If the track
  // has already given up its source, nothing happens.
  if (auto* s = source()) s->SetClip(nullptr);
}

void PlayAudioActionClip::Reverse() {
  if (auto* s = source()) s->SetClip(nullptr);
}

// Samples the sound at the clip's time with settings built from three places: the config row and
// the payload give the volume, the payload gives pitch and pan, and the track gives the spatial
// blend and the two flags.
void PlayAudioActionClip::Update(float time, float previousTime) {
  auto* t = track();
  auto* s = t ? t->source() : nullptr;
  if (!s) return;
  const auto& action = data->timelineAction;
  const auto* row = AudioRow(action);
  if (!row) return;
  auto clip = audioClip();
  if (!clip) return;
  seq::SampleSettings settings;
  // The payload scales the row's volume: a default of 0.5 with a payload volume of 0.5 gives 0.25.
  settings.volume = row->DefaultVolume() * action->volume;
  settings.pitch = action->pitch;
  settings.stereoPan = action->stereoPan;
  settings.spatialBlend = t->sampleSettings().spatialBlend;
  settings.ignoreTimeScale = t->sampleSettings().ignoreTimeScale;
  settings.bypassReverb = t->sampleSettings().bypassReverb;
  // Both times are shifted by the same offset, so the step between them is unchanged: with
  // clipOffset 0.25, time 1.0 samples at 0.75.
  if (auto* sampler = t->sampler())
    sampler->Sample(s, std::move(clip), time - clipOffset, previousTime - clipOffset, settings);
}

/* AUDIO TRACKS */

AudioTrackYmr::~AudioTrackYmr() = default;

void AudioTrackYmr::ReadFields(seq::Fields& f) {
  f.Read("_outputMixer", _outputMixer);
  f.Read("_masterVolume", _masterVolume);
  f.Read("_masterPitch", _masterPitch);
  f.Read("_masterStereoPan", _masterStereoPan);
  f.Read("_masterSpatialBlend", _masterSpatialBlend);
  f.Read("_ignoreTimeScale", _ignoreTimeScale);
  f.Read("_bypassReverb", _bypassReverb);
}

void ActorAudioTrackYmr::ReadFields(seq::Fields& f) {
  AudioTrackYmr::ReadFields(f);
  f.Read("_useAudioSourceOnActor", _useAudioSourceOnActor);
}

void AudioTrackYmr::Enable() {
  // The actor's own source comes first when the track asks for it.
  if (useAudioSourceOnActor()) {
    if (auto* go = actor())
      source_ = engine::Handle<engine::AudioSource>(go->GetComponent<engine::AudioSource>());
  }
  // An actor track without an actor (or without a source on it) falls back
  // to the sampler's source, which Disable then gives back.
  if (!source_) {
    if (auto* sampler = this->sampler()) {
      source_ = engine::Handle<engine::AudioSource>(sampler->Take(this));
      // Remembers that the source is borrowed, because only a borrowed one may be released; a
      // source found on the actor belongs to the actor.
      sampler_source_ = source_.Get() != nullptr;
    }
  }
  ApplySettings();
}

void AudioTrackYmr::ApplySettings() {
  auto* s = source_.Get();
  // Without a source the sample settings keep their earlier values; Enable applies the master
  // values once it has found one.
  if (!s) return;
  s->SetOutputAudioMixerGroup(_outputMixer);
  sampleSettings_.volume = _masterVolume;
  sampleSettings_.pitch = _masterPitch;
  sampleSettings_.stereoPan = _masterStereoPan;
  sampleSettings_.spatialBlend = _masterSpatialBlend;
  sampleSettings_.ignoreTimeScale = _ignoreTimeScale;
  sampleSettings_.bypassReverb = _bypassReverb;
}

void AudioTrackYmr::Update(float time, float previousTime) {
  (void)time;
  (void)previousTime;
  if (useAudioSourceOnActor()) return;
  auto* s = source_.Get();
  auto* g = group();
  auto* go = actor();
  // A sampler's source is moved to the actor on each update so that spatial sound comes from the
  // actor's place; the director group is left out.
  if (!s || !g || g->isDirector() || !go) return;
  s->gameObject()->SetPosition(go->position());
}

void AudioTrackYmr::Disable() {
  // Releasing needs the flag, not just a source, and clearing it keeps a second Disable from
  // releasing twice.
  if (sampler_source_) {
    if (auto* sampler = this->sampler()) sampler->Release(this);
    sampler_source_ = false;
  }
  source_ = nullptr;
}

void AudioTrackYmr::SetVolume(float volume) {
  // The value is stored even while the track has no source, and then takes effect at the next
  // Enable.
  _masterVolume = volume;
  ApplySettings();
}

std::string AudioTrackYmr::info() const {
  return "Mixer: " + (_outputMixer ? _outputMixer->name() : std::string("NONE")) +
         " | Volume: " + FormatOneDecimal(_masterVolume);
}

// Rounds on decimal text instead of binary arithmetic: the value becomes seven digits and an
// exponent, and the digits are cut at the tenths. For 0.25 the digits are 2500000 and the exponent
// is -1, so six digits are dropped, leaving 2; the first dropped digit is 5, so it becomes 3 and
// the result is "0.3".
std::string FormatOneDecimal(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // d.dddddde±X: the seven significant digits of the float.
  char buf[32];
  // The fixed offsets below rely on this layout: the sign is removed first, so the first digit is
  // at 0, six decimals start at 2 and the exponent's sign is at 9.
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(v)));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 6);
  int exponent = std::atoi(buf + 9);
  // value * 10 = digits * 10^(exponent - 5); keep its integer part, rounded.
  int shift = exponent - 5;
  std::string tenths;
  if (shift >= 0) {
    // Large values have no digits to drop and are padded: 1234567 has exponent 6, so one zero is
    // added and the result is "1234567.0".
    tenths = digits + std::string(static_cast<size_t>(shift), '0');
  } else {
    size_t drop = static_cast<size_t>(-shift);
    // Dropping exactly seven digits can still round up: 0.05 leaves nothing, but its leading 5
    // gives "0.1". Dropping more, as for 0.001, always gives zero.
    if (drop > digits.size()) {
      tenths = "0";
    } else {
      tenths = digits.substr(0, digits.size() - drop);
      bool up = digits[digits.size() - drop] >= '5';
      if (tenths.empty()) tenths = "0";
      if (up) {
        // The carry runs left through nines and may add a digit: 9.96 is cut to 99, becomes 100
        // and prints as "10.0".
        int i = static_cast<int>(tenths.size()) - 1;
        while (i >= 0 && tenths[static_cast<size_t>(i)] == '9') tenths[static_cast<size_t>(i--)] = '0';
        if (i < 0)
          tenths.insert(tenths.begin(), '1');
        else
          ++tenths[static_cast<size_t>(i)];
      }
    }
  }
  size_t nz = tenths.find_first_not_of('0');
  tenths = nz == std::string::npos ? "0" : tenths.substr(nz);
  // At least two digits are needed, one for each side of the point.
  if (tenths.size() < 2) tenths.insert(tenths.begin(), 2 - tenths.size(), '0');
  // A negative value that rounds to zero loses its sign: -0.04 prints as "0.0".
  bool negative = v < 0 && tenths != "00";
  return std::string(negative ? "-" : "") + tenths.substr(0, tenths.size() - 1) + "." + tenths.back();
}

}  // namespace R5VTimelineEditor
