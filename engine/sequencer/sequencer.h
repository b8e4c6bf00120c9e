// Timeline sequences: groups of tracks of clips, bound to scene objects and
// moved by the caller through SetTime (nothing advances by itself). Clip and
// track kinds register by name, as components do, and read their document
// "fields" by member name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/core/status.h"
#include "engine/media/audio_source.h"

namespace engine::sequencer {

class Clip;
class Group;
class Sequence;
class Track;

/// Reads a kind's "fields" by member name. A missing member keeps the
/// default; a member of the wrong type records the first error, which fails
/// the load.
class Fields {
 public:
  explicit Fields(const nlohmann::json* fields, std::string where)
      : fields_(fields), where_(std::move(where)) {}
  void Read(std::string_view name, float& out);
  void Read(std::string_view name, int& out);
  void Read(std::string_view name, bool& out);
  void Read(std::string_view name, std::string& out);
  void Read(std::string_view name, Vector2& out);
  void Read(std::string_view name, Vector3& out);
  void Read(std::string_view name, Color& out);
  /// A mixer group by name; null or "" is none.
  void Read(std::string_view name, std::shared_ptr<const AudioMixerGroup>& out);
  /// An object member read the same way; call Done with it afterwards so
  /// its error counts. A missing member reads every field as missing.
  Fields Child(std::string_view name);
  void Done(const Fields& child);
  const std::string& error() const { return error_; }

 private:
  const nlohmann::json* Member(std::string_view name);
  void Fail(std::string_view name, std::string_view wanted);
  bool ReadFloats(std::string_view name, float* out, size_t n);
  const nlohmann::json* fields_;
  std::string where_;
  std::string error_;
};

/// Settings of one audio sample.
struct SampleSettings {
  float volume = 1.0f;
  float pitch = 1.0f;
  float stereoPan = 0.0f;
  float spatialBlend = 0.0f;
  bool ignoreTimeScale = true;
  bool bypassReverb = true;
};

/// The last Sample call that reached a source.
struct SampleRecord {
  Handle<AudioSource> source;
  std::shared_ptr<AudioClip> clip;
  float time = 0.0f;
  float previousTime = 0.0f;
  SampleSettings settings;
};

/// Sources a sequence's audio tracks play on, one per key; owned by the
/// director and destroyed with it. Nothing is ever played: a sample sets the
/// source's clip, volume and time as a scrubbed frame would.
class AudioSampler {
 public:
  AudioSampler() = default;
  ~AudioSampler();
  AudioSampler(const AudioSampler&) = delete;
  AudioSampler& operator=(const AudioSampler&) = delete;

  /// The key's source, made on a new root object when absent or gone.
  AudioSource* Take(const void* key);
  /// Destroys the key's source (and its object); an unknown key is ignored.
  void Release(const void* key);
  void Sample(AudioSource* source, std::shared_ptr<AudioClip> clip, float time, float previousTime,
              const SampleSettings& settings);
  const SampleRecord* lastSample() const { return has_last_ ? &last_ : nullptr; }
  size_t sourceCount() const { return sources_.size(); }

 private:
  std::map<const void*, Handle<GameObject>> sources_;
  SampleRecord last_;
  bool has_last_ = false;
};

/// What clips and tracks share: a start, a length and the five calls the
/// sequence makes as its time passes over them.
class Item {
 public:
  virtual ~Item() = default;
  float start() const { return start_; }
  virtual float length() const { return 0.0f; }
  virtual bool isValid() const { return true; }
  /// Time moved into the item forwards.
  virtual void Enter() {}
  /// `time` and `previousTime` local to the item (0..length).
  virtual void Update(float time, float previousTime) {
    (void)time;
    (void)previousTime;
  }
  /// Time moved past the item's end.
  virtual void Exit() {}
  /// Time moved into the item backwards.
  virtual void ReverseEnter() {}
  /// Time moved back before the item's start.
  virtual void Reverse() {}
  /// The document's fields of the kind.
  virtual void ReadFields(Fields& fields) { (void)fields; }
  bool isOn() const { return on_; }

 protected:
  float start_ = 0.0f;

 private:
  friend class Sequence;
  bool on_ = false;
};

class Clip : public Item {
 public:
  Track* track() const { return track_; }
  Group* group() const;
  GameObject* actor() const;

 private:
  friend class Sequence;
  Track* track_ = nullptr;
};

class Track : public Item {
 public:
  Group* group() const { return group_; }
  GameObject* actor() const;
  const std::vector<std::unique_ptr<Clip>>& clips() const { return clips_; }
  virtual std::string info() const { return ""; }
  /// The director's sampler.
  AudioSampler* sampler() const;
  float length() const override;

 private:
  friend class Sequence;
  Group* group_ = nullptr;
  Sequence* sequence_ = nullptr;
  std::vector<std::unique_ptr<Clip>> clips_;
};

class Group {
 public:
  const std::string& name() const { return name_; }
  GameObject* actor() const { return actor_.Get(); }
  bool isDirector() const { return director_; }
  const std::vector<std::unique_ptr<Track>>& tracks() const { return tracks_; }

 private:
  friend class Sequence;
  std::string name_;
  Handle<GameObject> actor_;
  bool director_ = false;
  std::vector<std::unique_ptr<Track>> tracks_;
};

/// Clip and track kinds by name.
class KindRegistry {
 public:
  using ClipFactory = std::function<std::unique_ptr<Clip>()>;
  using TrackFactory = std::function<std::unique_ptr<Track>()>;
  static void RegisterClip(std::string name, ClipFactory f);
  static void RegisterTrack(std::string name, TrackFactory f);
  static std::unique_ptr<Clip> CreateClip(std::string_view name);
  static std::unique_ptr<Track> CreateTrack(std::string_view name);
};

/// A loaded document: {"length", "director": group, "groups": [group]}, a
/// group {"name", "actor": object path, "tracks": [{"type", "fields",
/// "clips": [{"type", "start", "fields"}]}]}.
class Sequence {
 public:
  static StatusOr<std::unique_ptr<Sequence>> Load(std::string_view text);
  static StatusOr<std::unique_ptr<Sequence>> LoadJson(const nlohmann::json& doc);
  ~Sequence();
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  float length() const { return length_; }
  float time() const { return time_; }
  Group* director() const { return director_.get(); }
  const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
  Group* FindGroup(std::string_view name) const;
  /// Rebinds a group (the director's included) to another object; false
  /// when no group has the name.
  bool SetActor(std::string_view group, GameObject* actor);
  AudioSampler& sampler() { return sampler_; }

  /// Moves to `t`, calling each item the time passes into, over or out of.
  void SetTime(float t);

 private:
  Sequence() = default;
  Status ReadGroup(const nlohmann::json& g, bool director, const std::string& where,
                   std::unique_ptr<Group>& out);
  void SetGroupTime(Group& g, float t, float p);
  float length_ = 0.0f;
  float time_ = 0.0f;
  AudioSampler sampler_;
  std::unique_ptr<Group> director_;
  std::vector<std::unique_ptr<Group>> groups_;
};

}  // namespace engine::sequencer

#define ENGINE_REGISTER_SEQUENCE_CLIP(Type, Name)                                                   \
  namespace {                                                                                       \
  const bool kRegisteredClip_##Type = [] {                                                          \
    ::engine::sequencer::KindRegistry::RegisterClip(Name, [] { return std::make_unique<Type>(); }); \
    return true;                                                                                    \
  }();                                                                                              \
  }
#define ENGINE_REGISTER_SEQUENCE_TRACK(Type, Name)                                                   \
  namespace {                                                                                        \
  const bool kRegisteredTrack_##Type = [] {                                                          \
    ::engine::sequencer::KindRegistry::RegisterTrack(Name, [] { return std::make_unique<Type>(); }); \
    return true;                                                                                     \
  }();                                                                                               \
  }
