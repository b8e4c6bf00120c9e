/*
 * Plays sprite-frame animations on game objects from clips and controllers that are parsed from
 * JSON or built in code. An Animator asks its controller for the clip of a state, keeps a playback
 * time in seconds, and puts the sprite for that time on the object's Image or SpriteRenderer.
 * Atlases, state clips and controllers named by location are loaded on first use, and the outcome
 * is kept, even a failure. Live animators share one list, which a single Update hook advances by
 * the frame's delta time.
 */
#include "engine/anim/anim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/json_nesting.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

// Loads from the default package; null (logged) when it cannot.
std::shared_ptr<Asset> LoadFromDefault(const std::string& location, std::string_view type) {
  auto package = Assets::DefaultPackage();
  if (!package) {
    LogWarning("anim: no package to load " + location + " from");
    return nullptr;
  }
  AssetResult r = package->LoadAssetSync(location, type);
  if (!r.success) {
    LogWarning("anim: " + location + " did not load: " + r.error);
    return nullptr;
  }
  return r.asset;
}

nlohmann::json ParseJson(std::string_view text, const char* what) {
  if (auto err = JsonNestingError(text); !err.empty())
    throw std::runtime_error(std::string(what) + ": " + err);
  // With exceptions turned off, bad syntax comes back as a discarded value, so it ends in the same
  // runtime_error as a non-object root.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw std::runtime_error(std::string(what) + ": not a JSON object");
  return j;
}

}  // namespace

/* CLIPS */

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view json_text, std::string name) {
  // Only frameRate is required. Without frames the clip is valid but empty: its length is 0 and
  // FrameAt gives -1. Sprite names are just stored here; the atlas is not touched until a frame is
  // asked for.
  nlohmann::json j = ParseJson(json_text, "animation clip");
  auto clip = std::make_shared<AnimationClip>();
  clip->clip_name_ = std::move(name);
  if (auto it = j.find("atlas"); it != j.end()) {
    if (!it->is_string()) throw std::runtime_error("animation clip: atlas is not a location");
    clip->atlas_ = it->get<std::string>();
  }
  auto rate = j.find("frameRate");
  if (rate == j.end() || !rate->is_number()) throw std::runtime_error("animation clip: no frameRate");
  double r = rate->get<double>();
  // NaN compares false with both bounds, so isfinite has to catch it. The check runs on the
  // double, before narrowing to float.
  if (!std::isfinite(r) || r <= 0 || r > 1e6)
    throw std::runtime_error("animation clip " + clip->clip_name_ + ": frameRate must be above 0 and finite");
  clip->frame_rate_ = static_cast<float>(r);
  if (auto it = j.find("loop"); it != j.end()) {
    if (!it->is_boolean()) throw std::runtime_error("animation clip: loop is not a bool");
    clip->loop_ = it->get<bool>();
  }
  if (auto it = j.find("frames"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error("animation clip: frames is not a list");
    for (const auto& f : *it) {
      if (!f.is_string()) throw std::runtime_error("animation clip: a frame is not a sprite name");
      clip->frame_names_.push_back(f.get<std::string>());
    }
  }
  return clip;
}

// Unlike Parse, a bad rate gives null and a warning instead of an exception. A null sprite keeps
// its slot under an empty name, so names and frames stay aligned.
std::shared_ptr<AnimationClip> AnimationClip::Make(std::string name, float frameRate, bool loop,
                                                   std::vector<std::shared_ptr<Sprite>> frames) {
  if (!std::isfinite(frameRate) || frameRate <= 0) {
    LogWarning("animation clip " + name + ": frameRate must be above 0 and finite");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->clip_name_ = std::move(name);
  clip->frame_rate_ = frameRate;
  clip->loop_ = loop;
  for (const auto& s : frames) clip->frame_names_.push_back(s ? s->name() : std::string());
  clip->frames_ = std::move(frames);
  // Without this, ResolveFrames would overwrite the given sprites with nulls, since there is no
  // atlas to load them from.
  clip->resolved_ = true;
  return clip;
}

// Cuts at the first dot of the file part, so "anim/hero.run.json" gives "hero".
std::string AnimationClip::StemOf(std::string_view location) {
  size_t slash = location.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? location : location.substr(slash + 1);
  size_t dot = file.find('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

// 12 frames at 24 per second last 0.5 s.
float AnimationClip::length() const { return static_cast<float>(frame_names_.size()) / frame_rate_; }

void AnimationClip::ResolveFrames() const {
  if (resolved_) return;
  // Set before loading, so a missing atlas is tried and logged once, not on each frame shown. The
  // frames are then null but still match the names in number.
  resolved_ = true;
  frames_.assign(frame_names_.size(), nullptr);
  if (atlas_.empty()) return;
  auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(LoadFromDefault(atlas_, SpriteAtlas::kTypeName));
  if (!atlas) return;
  for (size_t i = 0; i < frame_names_.size(); ++i) {
    frames_[i] = atlas->GetSprite(frame_names_[i]);
    if (!frames_[i])
      LogWarning("animation clip " + clip_name_ + ": no sprite " + frame_names_[i] + " in " + atlas_);
  }
}

// Null stands both for an index out of range and for a sprite that could not be found.
std::shared_ptr<Sprite> AnimationClip::FrameSprite(int index) const {
  ResolveFrames();
  if (index < 0 || index >= static_cast<int>(frames_.size())) return nullptr;
  return frames_[static_cast<size_t>(index)];
}

// With 4 frames at 10 per second, 0.55 s gives frame 5: a looping clip wraps it to 1, any other
// holds the last frame, 3.
int AnimationClip::FrameAt(double seconds) const {
  int n = frameCount();
  if (n == 0) return -1;
  double f = std::floor(seconds * static_cast<double>(frame_rate_));
  // An infinite or NaN value would survive as NaN through fmod, and converting that to int is
  // undefined.
  if (!std::isfinite(f)) f = 0;
  if (loop_) {
    f = std::fmod(f, static_cast<double>(n));
    // fmod keeps the sign of its first argument: with 4 frames, -1 stays -1 and becomes 3, so
    // reverse playback wraps to the last frame.
    if (f < 0) f += n;
  } else {
    f = std::clamp(f, 0.0, static_cast<double>(n - 1));
  }
  return std::clamp(static_cast<int>(f), 0, n - 1);
}

/* CONTROLLERS */

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view json_text) {
  nlohmann::json j = ParseJson(json_text, "animator controller");
  auto c = std::make_shared<AnimatorController>();
  auto it = j.find("states");
  if (it == j.end() || !it->is_array()) throw std::runtime_error("animator controller: no states list");
  for (const auto& s : *it) {
    if (!s.is_array() || s.size() != 2 || !s[0].is_string() || !s[1].is_string())
      throw std::runtime_error("animator controller: a state is not [name, clip location]");
    // Keeps only the clip's location, marked as not loaded; StateClip fetches it on first request.
    c->states_.push_back({s[0].get<std::string>(), s[1].get<std::string>(), nullptr, false});
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Make(
    std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> states) {
  auto c = std::make_shared<AnimatorController>();
  // Marked as loaded with an empty location, so StateClip returns the given clip, even a null one,
  // without a lookup.
  for (auto& [name, clip] : states) c->states_.push_back({name, "", clip, true});
  return c;
}

// The first match wins when names repeat. The pointer refers into states_ and is good only while
// that vector is unchanged.
const AnimatorController::State* AnimatorController::Find(const std::string& state) const {
  for (const State& s : states_)
    if (s.name == state) return &s;
  return nullptr;
}

std::shared_ptr<AnimationClip> AnimatorController::StateClip(const std::string& state) const {
  const State* s = Find(state);
  if (!s) return nullptr;
  if (!s->loaded) {
    // Set before the attempt, so a clip that fails to load stays null and is not requested again.
    s->loaded = true;
    if (!s->location.empty())
      s->clip =
          std::dynamic_pointer_cast<AnimationClip>(LoadFromDefault(s->location, AnimationClip::kTypeName));
  }
  return s->clip;
}

bool AnimatorController::HasState(const std::string& state) const { return Find(state) != nullptr; }

// Loads each state's clip that is still pending. The result follows state order, with clips shared
// by several states listed once and missing ones left out.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (const State& s : states_) {
    auto clip = StateClip(s.name);
    if (clip && std::find(out.begin(), out.end(), clip) == out.end()) out.push_back(clip);
  }
  return out;
}

// Passing a null clip removes the override, which brings the original back.
void AnimatorOverrideController::SetOverride(const std::string& originalClipName,
                                             std::shared_ptr<AnimationClip> clip) {
  if (clip)
    overrides_[originalClipName] = std::move(clip);
  else
    overrides_.erase(originalClipName);
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::GetOverride(
    const std::string& originalClipName) const {
  auto it = overrides_.find(originalClipName);
  return it == overrides_.end() ? nullptr : it->second;
}

// Matches by the clip's name, not the state's, so one override affects all states whose clips
// carry that name. The replacement is not looked up again, so overrides do not chain.
std::shared_ptr<AnimationClip> AnimatorOverrideController::Apply(
    std::shared_ptr<AnimationClip> original) const {
  if (!original) return original;
  auto o = GetOverride(original->clipName());
  return o ? o : original;
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::StateClip(const std::string& state) const {
  return controller_ ? Apply(controller_->StateClip(state)) : nullptr;
}

// Overrides replace clips but add no states; those come from the wrapped controller alone.
bool AnimatorOverrideController::HasState(const std::string& state) const {
  return controller_ && controller_->HasState(state);
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorOverrideController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  if (!controller_) return out;
  for (auto& clip : controller_->animationClips()) {
    auto c = Apply(clip);
    // Checked again after the overrides, since two different originals can map to the same
    // replacement.
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

/* ANIMATORS */

namespace {

// A function-local static is built on first use, so it exists even for an animator constructed
// during static initialization.
std::vector<Animator*>& LiveAnimators() {
  static std::vector<Animator*> list;
  return list;
}

void AdvanceAll() {
  auto& list = LiveAnimators();
  float dt = Time::deltaTime;
  // By index: an animator showing a frame never adds or removes animators.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->isActiveAndEnabled()) list[i]->Advance(dt);
}

}  // namespace

Animator::Animator() {
  // The static initializer runs once, so there is one hook for all animators; one hook per
  // animator would advance every clip several times a frame.
  static const bool hooked = [] {
    Application::Get().AddPhaseHook(FramePhase::Update, AdvanceAll);
    return true;
  }();
  (void)hooked;
  LiveAnimators().push_back(this);
}

Animator::~Animator() {
  auto& list = LiveAnimators();
  // The list holds raw pointers that AdvanceAll dereferences, so an animator must leave it before
  // its memory goes.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Only notes the controller's location; loading waits until the controller is first needed.
void Animator::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("controller"); it != fields.end() && it->is_string())
    controller_location_ = it->get<std::string>();
}

std::shared_ptr<RuntimeAnimatorController> Animator::runtimeAnimatorController() const {
  if (!controller_ && !controller_location_.empty()) {
    // The location is taken out before the load, so a failure is not retried. The clear is needed
    // because a moved-from string has unspecified content.
    std::string location = std::move(controller_location_);
    controller_location_.clear();
    controller_ = std::dynamic_pointer_cast<RuntimeAnimatorController>(
        LoadFromDefault(location, AnimatorController::kTypeName));
  }
  return controller_;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
  // Drops a pending location, or setting null would be undone by the next lazy load. The clip
  // already playing continues until the next Play.
  controller_location_.clear();
  controller_ = std::move(c);
}

// Accepts layers 0 and -1. A wrong layer or unknown state leaves the current playback as it was.
void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  auto controller = runtimeAnimatorController();
  if (layer != 0 && layer != -1) {
    LogWarning("Animator.Play: no layer " + std::to_string(layer));
    return;
  }
  if (!controller || !controller->HasState(state)) {
    LogWarning("Animator.Play: no state \"" + state + "\"");
    return;
  }
  state_ = state;
  clip_ = controller->StateClip(state);
  if (!std::isfinite(normalizedTime)) normalizedTime = 0;
  // normalizedTime is a fraction of the clip: 0.25 of a 2 s clip starts at 0.5 s. A state without
  // a clip still becomes current, but the sprite on screen stays.
  time_ = clip_ ? static_cast<double>(normalizedTime) * clip_->length() : 0;
  ShowFrame();
}

// A negative speed_ runs time backwards. time_ is not wrapped here, since FrameAt does the looping
// or clamping, and a non-finite step is dropped so that it cannot spoil the time.
void Animator::Advance(float deltaTime) {
  if (!clip_) return;
  double step = static_cast<double>(deltaTime) * speed_;
  if (std::isfinite(step)) time_ += step;
  if (!std::isfinite(time_)) time_ = 0;
  ShowFrame();
}

void Animator::ShowFrame() {
  if (!clip_) return;
  frame_ = clip_->FrameAt(time_);
  // An empty clip leaves the displayed sprite alone, whereas a frame whose sprite is missing
  // passes null on to the component.
  if (frame_ < 0) return;
  std::shared_ptr<Sprite> sprite = clip_->FrameSprite(frame_);
  GameObject* go = gameObject();
  if (!go) return;
  // Image takes precedence: with both components present, the SpriteRenderer is not updated.
  if (auto* image = go->GetComponent<Image>())
    image->SetSprite(std::move(sprite));
  else if (auto* renderer = go->GetComponent<SpriteRenderer>())
    renderer->SetSprite(std::move(sprite));
}

}  // namespace engine
