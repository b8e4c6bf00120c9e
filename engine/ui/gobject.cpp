#include "engine/ui/gobject.h"

#include <algorithm>

namespace engine::ui {

void GObject::RemoveFromParent() {
  if (auto p = parent_.lock()) p->RemoveChild(this);
  parent_.reset();
}

void GObject::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Keep this object alive while the parent lets go of its reference.
  auto self = weak_from_this().lock();
  RemoveFromParent();
  OnDispose();
}

void GComponent::AddChild(const std::shared_ptr<GObject>& child) {
  if (!child || child.get() == this) return;
  child->RemoveFromParent();
  child->parent_ = std::static_pointer_cast<GComponent>(shared_from_this());
  children_.push_back(child);
}

void GComponent::RemoveChild(GObject* child, bool dispose) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  std::shared_ptr<GObject> keep = *it;
  children_.erase(it);
  keep->parent_.reset();
  if (dispose) keep->Dispose();
}

std::shared_ptr<GObject> GComponent::GetChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void GComponent::Dispose() {
  if (isDisposed()) return;
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_.reset();
    c->Dispose();
  }
  GObject::Dispose();
}

}  // namespace engine::ui
