/*
 * Reads skeleton JSON into a shared SkeletonData, builds skeletons and animation states on it, and
 * advances track times until completion call-backs fire. Initialize asks the data asset, which
 * reads on demand and caches a successful result, then hands the same data to a new Skeleton and a
 * new AnimationState. Skeletons hold raw pointers into the data's slot and skin vectors, so those
 * vectors must not change while a skeleton uses them. Each frame Update scales the frame time and
 * passes it through UpdateBy to the state, whose own step moves times and touches no slots.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/json_nesting.h"
#include "engine/core/log.h"

namespace engine {

/* DATA */

const SkinEntry* SkinData::FirstOf(int slotIndex) const {
  // A skin may list several attachments for one slot, and the earliest is its setup look. With
  // entries (0, "a"), (0, "b"), FirstOf(0) gives "a" while Has(0, "b") is still true.
  for (const auto& e : entries)
    if (e.slotIndex == slotIndex) return &e;
  return nullptr;
}

bool SkinData::Has(int slotIndex, const std::string& attachmentName) const {
  for (const auto& e : entries)
    if (e.slotIndex == slotIndex && e.attachmentName == attachmentName) return true;
  return false;
}

const SkeletonAnimationInfo* SkeletonData::FindAnimation(const std::string& n) const {
  for (const auto& a : animations)
    if (a.name == n) return &a;
  return nullptr;
}

const SlotData* SkeletonData::FindSlot(const std::string& n) const {
  for (const auto& s : slots)
    if (s.name == n) return &s;
  return nullptr;
}

const SkinData* SkeletonData::FindSkin(const std::string& n) const {
  for (const auto& s : skins)
    if (s.name == n) return &s;
  return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::Read(const nlohmann::json& s, std::string& error) {
  auto fail = [&](std::string why) {
    error = std::move(why);
    return nullptr;
  };
  if (!s.is_object()) return fail("the skeleton is not an object");
  auto d = std::make_shared<SkeletonData>();
  for (const char* key : {"width", "height"}) {
    auto it = s.find(key);
    if (it == s.end()) continue;
    if (!it->is_number() || !std::isfinite(it->get<double>())) return fail(std::string("bad ") + key);
    (key[0] == 'w' ? d->width : d->height) = it->get<float>();
  }
  // Slots must be read before skins, because skin entries are resolved to slot indices through
  // FindSlot.
  if (auto it = s.find("slots"); it != s.end()) {
    if (!it->is_array()) return fail("slots is not a list");
    for (const auto& e : *it) {
      if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) return fail("bad slot");
      std::string name = e[0].get<std::string>();
      if (d->FindSlot(name)) return fail("slot named twice: " + name);
      d->slots.push_back({name, static_cast<int>(d->slots.size()), e[1].get<std::string>()});
    }
  }
  if (auto it = s.find("skins"); it != s.end()) {
    if (!it->is_object()) return fail("skins is not an object");
    // nlohmann::json iterates object members in key order, so skins end up sorted by name; the
    // entries within each keep their list order, on which FirstOf depends.
    for (const auto& [name, list] : it->items()) {
      if (!list.is_array()) return fail("skin " + name + " is not a list");
      SkinData skin{name, {}};
      for (const auto& e : list) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string())
          return fail("bad entry in skin " + name);
        const SlotData* slot = d->FindSlot(e[0].get<std::string>());
        if (!slot) return fail("skin " + name + " names an unknown slot " + e[0].get<std::string>());
        skin.entries.push_back({slot->index, e[1].get<std::string>()});
      }
      d->skins.push_back(std::move(skin));
    }
  }
  if (auto it = s.find("animations"); it != s.end()) {
    if (!it->is_object()) return fail("animations is not an object");
    for (const auto& [name, v] : it->items()) {
      // The upper bound sits just under the largest float, so the narrowing below stays finite.
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
          v.get<double>() > 3.0e38)
        return fail("bad duration of animation " + name);
      d->animations.push_back({name, v.get<float>()});
    }
  }
  return d;
}

SkeletonDataAsset::SkeletonDataAsset(std::shared_ptr<const nlohmann::json> skeleton, nlohmann::json atlases,
                                     float scale)
    : skeleton_(std::move(skeleton)), atlases_(std::move(atlases)), scale_(scale) {}

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::Parse(const std::string& bytes) {
  if (std::string e = JsonNestingError(bytes); !e.empty()) throw std::runtime_error("invalid JSON: " + e);
  // With exceptions turned off, malformed text comes back as a discarded value and raises the same
  // error as a non-object.
  nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw std::runtime_error("a skeleton data asset is a JSON object");
  // A missing skeleton becomes JSON null, which Read refuses later, so the asset itself still
  // loads.
  auto s = std::make_shared<const nlohmann::json>(j.contains("skeleton") ? j["skeleton"] : nlohmann::json());
  nlohmann::json atlases = j.contains("atlases") ? j["atlases"] : nlohmann::json::array();
  return std::make_shared<SkeletonDataAsset>(std::move(s), std::move(atlases));
}

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::CreateRuntimeInstance(const SkeletonDataAsset& source,
                                                                            float scale, bool initialize) {
  auto copy = std::make_shared<SkeletonDataAsset>(source.skeleton_, source.atlases_, scale);
  // The name has to be set before the read, which copies it into the data and into any error line.
  copy->SetName(source.name());
  if (initialize) copy->GetSkeletonData(false);
  return copy;
}

std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(bool quiet) {
  if (destroyed_) return nullptr;
  if (data_) return data_;
  std::string error;
  // A failed read leaves data_ null, so the next call reads again and, unless quiet, logs again.
  data_ = skeleton_ ? SkeletonData::Read(*skeleton_, error) : nullptr;
  if (!skeleton_) error = "no skeleton";
  if (data_) {
    data_->name = name();
  } else if (!quiet) {
    LogError(std::string(kSkeletonRuntimeName) + ": 骨骼数据无法读取 " + name() + ": " + error);
  }
  return data_;
}

void SkeletonDataAsset::Destroy() {
  destroyed_ = true;
  data_.reset();
}

/* SKELETON */

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
  // skin_ is still null here, so the first pose comes from the "default" skin or the slots' own
  // setup attachments.
  slots_.reserve(data_->slots.size());
  for (const auto& s : data_->slots) slots_.emplace_back(&s);
  SetSlotsToSetupPose();
}

Slot* Skeleton::FindSlot(const std::string& name) {
  for (auto& s : slots_)
    if (s.name() == name) return &s;
  return nullptr;
}

void Skeleton::SetSkin(const std::string& name) {
  const SkinData* s = data_->FindSkin(name);
  if (!s) throw SkeletonNameError("Skin not found: " + name);
  // Slots keep their present attachments until SetSlotsToSetupPose is called.
  skin_ = s;
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slotIndex, const std::string& attachmentName) const {
  // Each call makes a new Attachment, so compare results by name, not by pointer.
  if (skin_ && skin_->Has(slotIndex, attachmentName)) return std::make_shared<Attachment>(attachmentName);
  if (const SkinData* d = data_->defaultSkin(); d && d->Has(slotIndex, attachmentName))
    return std::make_shared<Attachment>(attachmentName);
  return nullptr;
}

void Skeleton::SetSlotsToSetupPose() {
  const SkinData* dft = data_->defaultSkin();
  for (auto& slot : slots_) {
    // A skin entry with an empty attachment name still wins: it empties the slot instead of
    // falling back to the next source.
    const SkinEntry* e = skin_ ? skin_->FirstOf(slot.index()) : nullptr;
    if (!e && dft) e = dft->FirstOf(slot.index());
    const std::string& name = e ? e->attachmentName : slot.data().attachmentName;
    slot.SetAttachment(name.empty() ? nullptr : std::make_shared<Attachment>(name));
  }
}

/* ANIMATION STATE */

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  if (track < 0 || track > 1024) throw std::out_of_range("track index out of range");
  // The lookup comes before any change to tracks_, so an unknown name throws with the track
  // untouched. Null data is reported the same way.
  const SkeletonAnimationInfo* a = data_ ? data_->FindAnimation(name) : nullptr;
  if (!a) throw SkeletonNameError("Animation not found: " + name);
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = *a;
  e->track_ = track;
  e->loop_ = loop;
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(track + 1);
  tracks_[track] = e;
  return e;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  return track >= 0 && static_cast<size_t>(track) < tracks_.size() ? tracks_[track] : nullptr;
}

void AnimationState::ClearTrack(int track) {
  if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[track].reset();
}

void AnimationState::ClearTracks() { tracks_.clear(); }

void AnimationState::Update(float dt) {
  // A bad or negative dt still counts as a step of 0, so a zero-length animation can complete on
  // it.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  std::vector<std::shared_ptr<TrackEntry>> completed;
  for (const auto& e : tracks_) {
    if (!e) continue;
    float before = e->time_;
    e->time_ += dt;
    float d = e->animation_.duration;
    bool first = !e->stepped_;
    e->stepped_ = true;
    bool fire;
    if (d <= 0) {
      // A zero-length animation completes once, on its first step, even when looping; this branch
      // also keeps the division below away from zero.
      fire = first;
    } else if (e->loop_) {
      // Fires when the step crosses a multiple of the duration, once however many it crosses: with
      // d = 2, going from 1.5 to 2.5 raises the floor from 0 to 1, and going from 0 to 5 also
      // fires once. The second test stops times set below zero from completing before one full
      // pass.
      fire = std::floor(e->time_ / d) > std::floor(before / d) && e->time_ >= d;
    } else {
      // Only the step that reaches the end fires: with d = 1, 0.9 to 1.1 does, and 1.1 to 1.3 does
      // not.
      fire = before < d && e->time_ >= d;
    }
    if (fire) completed.push_back(e);
  }
  // The call-backs run once the step is done: they may clear tracks, set
  // new animations or destroy the renderer owning this state.
  for (auto& e : completed) {
    // Iterates over a copy, since a handler may call AddComplete on its own entry and reallocate
    // the list; an added handler waits for the next completion. The shared pointers in completed
    // keep entries alive even if a handler clears their tracks.
    auto handlers = e->complete_;
    for (auto& h : handlers)
      if (h) h(*e);
  }
}

/* RENDERERS */

void SkeletonRenderer::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("timeScale"); it != fields.end() && it->is_number()) timeScale = it->get<float>();
}

void SkeletonRenderer::Initialize(bool overwrite) {
  if (valid() && !overwrite) return;
  // Everything old is dropped before the asset is asked, so a failed read leaves the renderer
  // invalid instead of showing the previous skeleton.
  skeleton_.reset();
  state_.reset();
  skeletonData.reset();
  auto data = skeletonDataAsset ? skeletonDataAsset->GetSkeletonData(false) : nullptr;
  if (!data) return;
  skeletonData = data;
  skeleton_ = std::make_shared<Skeleton>(data);
  state_ = std::make_shared<AnimationState>(data);
}

void SkeletonRenderer::Clear() {
  skeleton_.reset();
  state_.reset();
  skeletonData.reset();
}

void SkeletonRenderer::UpdateBy(float dt) {
  // The state may be replaced or the renderer destroyed by a call-back:
  // keep this state alive through its own step.
  auto state = state_;
  if (state) state->Update(dt);
}

void SkeletonRenderer::Update() {
  if (frozen() || !state_) return;
  // A negative timeScale does not play backwards: the state treats the negative dt as 0. A
  // non-finite product skips the step altogether.
  float dt = Time::deltaTime * timeScale;
  if (!std::isfinite(dt)) return;
  UpdateBy(dt);
}

}  // namespace engine
