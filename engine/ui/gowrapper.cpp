/*
 * Puts a scene object under a holder object, so that moving or scaling the holder carries the
 * target along. The holder is made at the first wrap; until then position and scale are only
 * remembered, and EnsureHolder applies them. After Dispose no new holder is made and wrapping does
 * nothing.
 */
#include "engine/ui/gowrapper.h"

#include <cmath>

namespace engine::ui {

GoWrapper::GoWrapper() = default;

GoWrapper::GoWrapper(engine::GameObject* target) { SetWrapTarget(target); }

// Dropping the last reference leaves the scene objects to the scene (only
// Dispose destroys them).
GoWrapper::~GoWrapper() = default;

void GoWrapper::EnsureHolder() {
  if (holder_ || disposed_) return;
  engine::GameObject* go = engine::GameObject::Create("GoWrapper");
  engine::GameObject::DontDestroyOnLoad(go);
  go->SetLocalPosition(position_);
  go->SetLocalScale({scale_.x, scale_.y, 1});
  holder_ = go->handle();
}

void GoWrapper::SetWrapTarget(engine::GameObject* target, bool cloneMaterial) {
  (void)cloneMaterial;  // materials are not copied: nothing is drawn
  if (disposed_) return;
  engine::GameObject* old = target_.Get();
  if (old == target) return;
  // Only a target still under the holder is moved out; one the game has since placed elsewhere
  // stays there.
  if (old && old->parent() == holder_.Get()) old->SetParent(nullptr, true);
  target_ = nullptr;
  if (!target) return;
  EnsureHolder();
  engine::GameObject* holder = holder_.Get();
  // An object cannot be wrapped below itself.
  if (holder && !holder->IsChildOf(target)) target->SetParent(holder, false);
  target_ = target->handle();
}

void GoWrapper::SetPosition(engine::Vector3 p) {
  // One non-finite part rejects the whole vector and the old position stays, unlike
  // GObject::SetXY, which puts 0 for that part.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  position_ = p;
  if (auto* go = holder_.Get()) go->SetLocalPosition(p);
}

void GoWrapper::SetScale(engine::Vector2 s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y)) return;
  scale_ = s;
  if (auto* go = holder_.Get()) go->SetLocalScale({s.x, s.y, 1});
}

void GoWrapper::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (auto* go = holder_.Get()) engine::GameObject::Destroy(go);
  holder_ = nullptr;
  target_ = nullptr;
}

}  // namespace engine::ui
