// The skeletal runtime, as a stand-in: skeleton data read from JSON data
// assets (slots, skins, animations with their durations), skeletons with
// slots and attachments, an animation state with tracks and completion
// call-backs, and the UI and world renderers that step it each frame.
// Nothing is posed or drawn; everything the game sets is observable.
//
// Data asset ("*_SkeletonData.asset"):
//   {"skeleton": S, "atlases": [...]}
//   S = {"width": w, "height": h, "slots": [[name, setup attachment or ""]],
//        "skins": {name: [[slot name, attachment name]]},
//        "animations": {name: seconds}}
// A slot's index is its position; skin entries keep their file order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite_mask.h"

namespace engine {

class Material;

/// The runtime's name in texts (error lines, messages of the game).
inline constexpr const char kSkeletonRuntimeName[] = "Skeleton";
/// The runtime's shaders, by published name.
inline constexpr const char kSkeletonWorldShaderName[] = "Skeleton/World";
inline constexpr const char kSkeletonUIShaderName[] = "Skeleton/UI";

/* DATA */

struct SkeletonAnimationInfo {
  std::string name;
  float duration = 0;
};

struct SlotData {
  std::string name;
  int index = 0;
  /// The setup pose's attachment ("" for none).
  std::string attachmentName;
};

struct SkinEntry {
  int slotIndex = 0;
  std::string attachmentName;
};

struct SkinData {
  std::string name;
  std::vector<SkinEntry> entries;  // file order
  /// The first entry of that slot, or null.
  const SkinEntry* FirstOf(int slotIndex) const;
  /// Whether the skin has an attachment of that name for the slot.
  bool Has(int slotIndex, const std::string& attachmentName) const;
};

class SkeletonData : public RefObject {
 public:
  std::string name;
  float width = 0, height = 0;
  std::vector<SlotData> slots;
  std::vector<SkinData> skins;
  std::vector<SkeletonAnimationInfo> animations;

  /// The animation of that name, or null.
  const SkeletonAnimationInfo* FindAnimation(const std::string& n) const;
  const SlotData* FindSlot(const std::string& n) const;
  const SkinData* FindSkin(const std::string& n) const;
  const SkinData* defaultSkin() const { return FindSkin("default"); }

  /// Reads S; null with the reason in `error` when it is malformed (a bad
  /// type, a skin naming an unknown slot, a negative or non-finite duration).
  static std::shared_ptr<SkeletonData> Read(const nlohmann::json& s, std::string& error);
};

/// A skeleton data asset: the file's S (shared by its runtime copies), its
/// atlas list and the scale it is read at. Reads S once, when first asked
/// (or at once for an initialised runtime copy).
class SkeletonDataAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "SkeletonData";
  SkeletonDataAsset(std::shared_ptr<const nlohmann::json> skeleton, nlohmann::json atlases, float scale = 1);
  const char* TypeName() const override { return kTypeName; }

  /// Parses a data asset file; raises std::runtime_error when it is not a
  /// JSON object. A missing or malformed S still loads (it reads as none).
  static std::shared_ptr<SkeletonDataAsset> Parse(const std::string& bytes);
  /// A runtime copy of `source`: the same S and atlases at `scale`.
  static std::shared_ptr<SkeletonDataAsset> CreateRuntimeInstance(const SkeletonDataAsset& source,
                                                                  float scale, bool initialize);

  /// The skeleton data, or null when S does not read (an error line unless
  /// `quiet`) or once destroyed. Sizes are not scaled.
  std::shared_ptr<SkeletonData> GetSkeletonData(bool quiet);
  /// Forgets the data read (the next ask reads S again).
  void Clear() { data_.reset(); }
  float scale() const { return scale_; }
  const nlohmann::json& atlases() const { return atlases_; }
  const std::shared_ptr<const nlohmann::json>& skeletonJson() const { return skeleton_; }
  /// Marks the copy destroyed: it reads as none from now on. Renderers that
  /// already show its skeleton keep it (they share the data).
  void Destroy();
  bool destroyed() const { return destroyed_; }

 private:
  std::shared_ptr<const nlohmann::json> skeleton_;
  nlohmann::json atlases_;
  float scale_ = 1;
  std::shared_ptr<SkeletonData> data_;
  bool destroyed_ = false;
};

/* SKELETON */

class Attachment {
 public:
  explicit Attachment(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::shared_ptr<Attachment> Copy() const { return std::make_shared<Attachment>(*this); }

 private:
  std::string name_;
};

class Slot {
 public:
  Slot(const SlotData* data) : data_(data) {}
  const std::string& name() const { return data_->name; }
  int index() const { return data_->index; }
  const SlotData& data() const { return *data_; }
  const std::shared_ptr<Attachment>& attachment() const { return attachment_; }
  void SetAttachment(std::shared_ptr<Attachment> a) { attachment_ = std::move(a); }

 private:
  const SlotData* data_;
  std::shared_ptr<Attachment> attachment_;
};

/// Raised for a name the skeleton data lacks (skin, animation).
class SkeletonNameError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<SkeletonData> data);
  const std::shared_ptr<SkeletonData>& data() const { return data_; }

  float scaleX = 1, scaleY = 1;
  Color color{1, 1, 1, 1};

  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  /// The slot of that name, or null.
  Slot* FindSlot(const std::string& name);
  /// The current skin, or null.
  const SkinData* skin() const { return skin_; }
  /// Sets the skin by name; raises SkeletonNameError when the data lacks it.
  void SetSkin(const std::string& name);
  void SetSkin(const SkinData* skin) { skin_ = skin; }
  /// An attachment of that name for the slot from the current skin, else the
  /// "default" skin; null when neither has it.
  std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& attachmentName) const;
  /// Every slot's attachment: the current skin's entry for it, else the
  /// "default" skin's, else its setup attachment.
  void SetSlotsToSetupPose();
  void SetToSetupPose() { SetSlotsToSetupPose(); }

 private:
  std::shared_ptr<SkeletonData> data_;
  std::vector<Slot> slots_;
  const SkinData* skin_ = nullptr;
};

/* ANIMATION STATE */

class TrackEntry {
 public:
  using Handler = std::function<void(TrackEntry&)>;
  const std::string& animationName() const { return animation_.name; }
  float animationDuration() const { return animation_.duration; }
  int trackIndex() const { return track_; }
  bool loop() const { return loop_; }
  void SetLoop(bool l) { loop_ = l; }
  float trackTime() const { return time_; }
  void SetTrackTime(float t) { time_ = t; }
  /// Adds a completion call-back (runs after the state's step).
  void AddComplete(Handler h) { complete_.push_back(std::move(h)); }
  size_t completeCount() const { return complete_.size(); }

 private:
  friend class AnimationState;
  SkeletonAnimationInfo animation_;
  int track_ = 0;
  bool loop_ = false;
  bool stepped_ = false;
  float time_ = 0;
  std::vector<Handler> complete_;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {}
  const std::shared_ptr<SkeletonData>& data() const { return data_; }

  /// Starts the animation on the track, replacing what it played (nothing
  /// fires for the replaced entry). Raises SkeletonNameError for a name
  /// the data lacks, leaving the track as it was.
  std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
  /// The entry of the track, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();
  /// Adds dt to every track's time, then runs the completion call-backs of
  /// the entries that completed in this step. The call-backs may change or
  /// destroy anything, this state included.
  void Update(float dt);

 private:
  std::shared_ptr<SkeletonData> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

/* RENDERERS */

enum class UpdateMode : int {
  Nothing = 0,
  OnlyAnimationStatus = 1,
  OnlyEventTimelines = 2,
  EverythingExceptMesh = 3,
  FullUpdate = 4
};

/// What both renderers share: the data asset, the skeleton and state made
/// from it, update modes and time scale. Steps in the update phase when
/// enabled, active, unfrozen and holding a state.
class SkeletonRenderer : public Behaviour {
 public:
  void Deserialize(const nlohmann::json& fields) override;

  /// The data asset; renderers share ownership with whoever gave it.
  std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
  /// The data of the skeleton shown (null until initialised).
  std::shared_ptr<SkeletonData> skeletonData;
  UpdateMode updateMode = UpdateMode::FullUpdate;
  UpdateMode updateWhenInvisible = UpdateMode::FullUpdate;
  float timeScale = 1;

  const std::shared_ptr<Skeleton>& skeleton() const { return skeleton_; }
  const std::shared_ptr<AnimationState>& state() const { return state_; }
  bool valid() const { return skeleton_ != nullptr; }

  /// Makes a new skeleton in its setup pose and an empty state from the
  /// data asset; without `overwrite` a valid renderer stays as it is. No
  /// skeleton when the asset is absent or does not read.
  void Initialize(bool overwrite);
  /// Drops the skeleton and state.
  void Clear();
  /// Steps the state by dt (seconds already scaled).
  void UpdateBy(float dt);
  void Update() override;

 protected:
  virtual bool frozen() const { return false; }

 private:
  std::shared_ptr<Skeleton> skeleton_;
  std::shared_ptr<AnimationState> state_;
};

/// The UI renderer, drawn inside canvases.
class SkeletonGraphic : public SkeletonRenderer {
 public:
  std::string TypeName() const override { return "SkeletonGraphic"; }
  std::shared_ptr<Material> material;
  bool raycastTarget = true;
  bool allowMultipleCanvasRenderers = false;
  /// The mesh setting for vertex colours premultiplied by alpha.
  bool pmaVertexColors = true;
  bool freeze = false;
  Color color{1, 1, 1, 1};

 protected:
  bool frozen() const override { return freeze; }
};

/// The world renderer, drawn as a mesh in the scene.
class SkeletonAnimation : public SkeletonRenderer {
 public:
  std::string TypeName() const override { return "SkeletonAnimation"; }
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  int sortingLayerID = 0;
  int sortingOrder = 0;
};

}  // namespace engine
