// Frame animations: clips of sprites from one atlas, controllers naming the
// clips of their states, override controllers swapping clips by name, and
// animators that play a state and put the current frame on their object's
// UI image or sprite renderer. Nothing is drawn.
//
// Assets (JSON):
//   clip ".anim":       {"atlas": location, "frameRate": 12, "loop": true,
//                        "frames": [sprite names]}, named by its file stem
//   controller ".controller": {"states": [[state name, clip location]]}, layer 0
// Clips and atlases named by location load from the default package when
// first needed.
//
// After the behaviours' Update, every enabled animator of an active object
// advances by deltaTime x speed and shows frame floor(t x rate), wrapped
// when the clip loops, else held on its last frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteAtlas;

class AnimationClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AnimationClip";
  const char* TypeName() const override { return kTypeName; }

  /// Parses a clip named `name`; raises std::runtime_error for a bad one
  /// (a frame rate not above 0 or not finite among them).
  static std::shared_ptr<AnimationClip> Parse(std::string_view json_text, std::string name);
  /// A clip made in code (tests, tools).
  static std::shared_ptr<AnimationClip> Make(std::string name, float frameRate, bool loop,
                                             std::vector<std::shared_ptr<Sprite>> frames);
  /// The file stem of a location ("SF/Anim/fx_coin.anim" -> "fx_coin").
  static std::string StemOf(std::string_view location);

  const std::string& clipName() const { return clip_name_; }
  float frameRate() const { return frame_rate_; }
  bool isLooping() const { return loop_; }
  int frameCount() const { return static_cast<int>(frame_names_.size()); }
  /// Seconds: frames / rate.
  float length() const;
  /// The frame's sprite; null outside the clip or when the atlas lacks it.
  std::shared_ptr<Sprite> FrameSprite(int index) const;
  /// The frame index shown at `seconds` into the clip.
  int FrameAt(double seconds) const;

 private:
  void ResolveFrames() const;
  std::string clip_name_;
  std::string atlas_;
  float frame_rate_ = 0;
  bool loop_ = false;
  std::vector<std::string> frame_names_;
  mutable std::vector<std::shared_ptr<Sprite>> frames_;
  mutable bool resolved_ = false;
};

/// What an animator plays: states by name on layer 0, each with a clip.
class RuntimeAnimatorController : public Asset {
 public:
  static constexpr const char* kTypeName = "RuntimeAnimatorController";
  const char* TypeName() const override { return kTypeName; }
  /// The clip of a state, or null (unknown state, or no clip).
  virtual std::shared_ptr<AnimationClip> StateClip(const std::string& state) const = 0;
  virtual bool HasState(const std::string& state) const = 0;
  /// The states' clips, each once, in state order.
  virtual std::vector<std::shared_ptr<AnimationClip>> animationClips() const = 0;
};

class AnimatorController : public RuntimeAnimatorController {
 public:
  static constexpr const char* kTypeName = "AnimatorController";
  const char* TypeName() const override { return kTypeName; }
  /// Raises std::runtime_error for a bad description.
  static std::shared_ptr<AnimatorController> Parse(std::string_view json_text);
  /// A controller made in code.
  static std::shared_ptr<AnimatorController> Make(
      std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> states);

  std::shared_ptr<AnimationClip> StateClip(const std::string& state) const override;
  bool HasState(const std::string& state) const override;
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const override;

 private:
  struct State {
    std::string name, location;
    mutable std::shared_ptr<AnimationClip> clip;
    mutable bool loaded = false;
  };
  const State* Find(const std::string& state) const;
  std::vector<State> states_;
};

/// A controller on top of another, playing other clips in place of the
/// original clips of some names. An override of null plays the original.
class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  static constexpr const char* kTypeName = "AnimatorOverrideController";
  const char* TypeName() const override { return kTypeName; }
  explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> controller)
      : controller_(std::move(controller)) {}

  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
  /// Sets the override of the original clip called `originalClipName`.
  void SetOverride(const std::string& originalClipName, std::shared_ptr<AnimationClip> clip);
  /// The override of that name, or null.
  std::shared_ptr<AnimationClip> GetOverride(const std::string& originalClipName) const;

  std::shared_ptr<AnimationClip> StateClip(const std::string& state) const override;
  bool HasState(const std::string& state) const override;
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const override;

 private:
  std::shared_ptr<AnimationClip> Apply(std::shared_ptr<AnimationClip> original) const;
  std::shared_ptr<RuntimeAnimatorController> controller_;
  std::map<std::string, std::shared_ptr<AnimationClip>> overrides_;
};

class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;
  std::string TypeName() const override { return "Animator"; }
  /// Fields: {"controller": location of a ".controller"}.
  void Deserialize(const nlohmann::json& fields) override;

  /// The controller; one named by the template loads on first use.
  std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController() const;
  void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c);
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }

  /// Plays `state` of layer 0 (or -1: the default layer) from
  /// `normalizedTime` x its clip's length and shows that frame at once.
  /// An unknown state or layer logs a warning and changes nothing.
  void Play(const std::string& state, int layer = -1, float normalizedTime = 0);

  /// The state playing ("" before Play) and its clip.
  const std::string& currentState() const { return state_; }
  const std::shared_ptr<AnimationClip>& currentClip() const { return clip_; }
  /// Seconds into the current clip.
  double time() const { return time_; }
  /// The frame index shown last (-1 before any).
  int currentFrame() const { return frame_; }

  /// One step of the frame: advances and shows the frame (the engine calls
  /// it after Update for every enabled animator of an active object).
  void Advance(float deltaTime);

 private:
  void ShowFrame();
  mutable std::shared_ptr<RuntimeAnimatorController> controller_;
  mutable std::string controller_location_;
  float speed_ = 1;
  std::string state_;
  std::shared_ptr<AnimationClip> clip_;
  double time_ = 0;
  int frame_ = -1;
};

}  // namespace engine
