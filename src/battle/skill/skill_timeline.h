// The skill's own clip and track kinds of the timeline sequencer: three
// clips carrying skill action records (attack, animation, sound), the audio
// tracks owning the source their sound clips sample on, two marker tracks
// and the authoring tool's field attributes. Sequences create them by kind
// name ("R5VTimelineEditor.<class>"); nothing else calls them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/media/audio_source.h"
#include "engine/sequencer/sequencer.h"
#include "engine/skeleton/skeleton.h"
#include "src/battle/skill/skill_config.h"

namespace R5VTimelineEditor {

namespace seq = engine::sequencer;
using GameConfig::AbstructTimelineAction;
using GameConfig::DefaultAnimationPayload;
using GameConfig::DefaultAttackPayload;
using GameConfig::DefaultAudioPayload;
using GameConfig::SkillAttackAction;
using GameConfig::SkillPlayAnimationAction;
using GameConfig::SkillPlayAudioAction;

/// Registers the kinds below with the sequencer (idempotent).
void RegisterTimelineKinds();

/* CLIP BASES */

class ActionClip0 : public seq::Clip {};
class SkillActionClip : public seq::Clip {};

class SkillActorActionClip : public SkillActionClip {
 public:
  bool isNew = true;
};

// A class template cannot share its name with the class above in one
// namespace; it keeps the name one level down.
namespace actor_component {

/// A clip working on one component of its actor.
template <class T>
class SkillActorActionClip : public SkillActionClip {
 public:
  /// The cached component while it lives on the clip's actor; else looked
  /// up again (none without an actor).
  T* actor() {
    engine::GameObject* go = seq::Clip::actor();
    T* cached = _actorComponent.Get();
    if (cached && go && cached->gameObject() == go) return cached;
    _actorComponent = engine::Handle<T>(go ? go->template GetComponent<T>() : nullptr);
    return _actorComponent.Get();
  }
  bool isValid() const override { return const_cast<SkillActorActionClip*>(this)->actor() != nullptr; }

  engine::Handle<T> _actorComponent;
};

}  // namespace actor_component

/* PAYLOAD HOLDERS */

class BaseClipData {
 public:
  virtual ~BaseClipData() = default;
  virtual std::shared_ptr<AbstructTimelineAction> GetTimelineAction() = 0;
  virtual seq::Clip* AddToGroup(seq::Group* group) {
    (void)group;
    return nullptr;
  }

  std::string clipJson;
  std::map<std::string, std::string> linkGuids;
};

class DoAttackActionData : public BaseClipData {
 public:
  std::shared_ptr<AbstructTimelineAction> GetTimelineAction() override { return timelineAction; }
  std::shared_ptr<SkillAttackAction> timelineAction = DefaultAttackPayload();
};

class PlayAnimationActionData : public BaseClipData {
 public:
  std::shared_ptr<AbstructTimelineAction> GetTimelineAction() override { return timelineAction; }
  std::shared_ptr<SkillPlayAnimationAction> timelineAction = DefaultAnimationPayload();
};

class PlayAudioActionData : public BaseClipData {
 public:
  std::shared_ptr<AbstructTimelineAction> GetTimelineAction() override { return timelineAction; }
  std::shared_ptr<SkillPlayAudioAction> timelineAction = DefaultAudioPayload();
};

/* SKILL CLIPS */

class DoAttackActionClip : public SkillActorActionClip {
 public:
  const std::shared_ptr<DoAttackActionData>& GetData() const { return data; }
  float length() const override { return _length; }
  void SetLength(float l) { _length = l; }
  bool isValid() const override { return true; }
  void ReadFields(seq::Fields& f) override;

  std::shared_ptr<DoAttackActionData> data = std::make_shared<DoAttackActionData>();
  float _length = 1;
  engine::Handle<engine::GameObject> _gameObject;
};

class PlayAnimationActionClip : public SkillActorActionClip {
 public:
  const std::shared_ptr<PlayAnimationActionData>& GetData() const { return data; }
  float length() const override { return _length; }
  void SetLength(float l) { _length = l; }
  bool isValid() const override { return seq::Clip::actor() != nullptr; }
  void Update(float time, float previousTime) override;
  void Exit() override;
  void ReadFields(seq::Fields& f) override;
  /// The entry it set while that entry still plays on its track; none once
  /// cleared or replaced.
  std::shared_ptr<engine::TrackEntry> trackEntry() const;

  std::shared_ptr<PlayAnimationActionData> data = std::make_shared<PlayAnimationActionData>();
  float _length = 1;
  engine::Vector3 sourcePosition;
  engine::Vector3 addPosition;
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphic;
  std::weak_ptr<engine::TrackEntry> _trackEntry;
  float _lastSetAnimationTime = -1;
};

class AudioTrackYmr;

class PlayAudioActionClip : public SkillActorActionClip {
 public:
  const std::shared_ptr<PlayAudioActionData>& GetData() const { return data; }
  float length() const override { return _length; }
  void SetLength(float l) { _length = l; }
  bool isValid() const override { return true; }
  float blendIn() const { return _blendIn; }
  void SetBlendIn(float v) { _blendIn = v; }
  float blendOut() const { return _blendOut; }
  void SetBlendOut(float v) { _blendOut = v; }
  /// The parent track as an audio track (none on any other kind).
  AudioTrackYmr* track() const;
  engine::AudioSource* source() const;
  /// The cached sound, else the payload's row's sound loaded at once.
  std::shared_ptr<engine::AudioClip> audioClip();

  void Enter() override;
  void ReverseEnter() override;
  void Update(float time, float previousTime) override;
  void Exit() override;
  void Reverse() override;
  void ReadFields(seq::Fields& f) override;

  std::shared_ptr<PlayAudioActionData> data = std::make_shared<PlayAudioActionData>();
  std::shared_ptr<engine::AudioClip> _audioClip;
  float _length = 1;
  float _blendIn = 0;
  float _blendOut = 0;
  float clipOffset = 0;

 private:
  void ApplySound();
};

/* TRACKS */

class AudioTrackYmr : public seq::Track {
 public:
  ~AudioTrackYmr() override;
  engine::AudioSource* source() const { return source_.Get(); }
  const seq::SampleSettings& sampleSettings() const { return sampleSettings_; }
  virtual bool useAudioSourceOnActor() const { return false; }
  void SetVolume(float volume);
  const std::shared_ptr<const engine::AudioMixerGroup>& mixer() const { return _outputMixer; }
  /// "Mixer: <name or NONE> | Volume: <master volume, one decimal>".
  std::string info() const override;

  void Enter() override { Enable(); }
  void ReverseEnter() override { Enable(); }
  void Update(float time, float previousTime) override;
  void Exit() override { Disable(); }
  void Reverse() override { Disable(); }
  void ReadFields(seq::Fields& f) override;

  std::shared_ptr<const engine::AudioMixerGroup> _outputMixer;
  float _masterVolume = 1;
  float _masterPitch = 1;
  float _masterStereoPan = 0;
  float _masterSpatialBlend = 0;
  bool _ignoreTimeScale = false;
  bool _bypassReverb = false;

 private:
  void Enable();
  void ApplySettings();
  void Disable();
  engine::Handle<engine::AudioSource> source_;
  seq::SampleSettings sampleSettings_;
  bool sampler_source_ = false;
};

class ActorAudioTrackYmr : public AudioTrackYmr {
 public:
  bool useAudioSourceOnActor() const override { return _useAudioSourceOnActor; }
  void ReadFields(seq::Fields& f) override;
  bool _useAudioSourceOnActor = false;
};

class CameraRadialBlurTrackYmr : public seq::Track {};
class SlowMotionTrackYmr : public seq::Track {};

/* AUTHORING ATTRIBUTES: kept, never acted on */

struct AnimatableColorAttribute {
  AnimatableColorAttribute(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
  float r, g, b, a;
};

struct ResourcePropertyNameAttribute {
  explicit ResourcePropertyNameAttribute(std::string link) : link(std::move(link)) {}
  std::string link;
};

struct AnimationCurve3PropertyNameAttribute {
  AnimationCurve3PropertyNameAttribute(std::string xLink, std::string yLink, std::string zLink)
      : xLink(std::move(xLink)), yLink(std::move(yLink)), zLink(std::move(zLink)) {}
  std::string xLink, yLink, zLink;
};

struct AnimationCurve4PropertyNameAttribute {
  AnimationCurve4PropertyNameAttribute(std::string xLink, std::string yLink, std::string zLink,
                                       std::string wLink)
      : xLink(std::move(xLink)), yLink(std::move(yLink)), zLink(std::move(zLink)), wLink(std::move(wLink)) {}
  std::string xLink, yLink, zLink, wLink;
};

/// A float as the "0.0" format shows it: 7 significant digits, then one
/// decimal, halves away from zero.
std::string FormatOneDecimal(float v);

}  // namespace R5VTimelineEditor
