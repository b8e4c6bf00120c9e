// UI toolkit objects: the base object and the container. Objects are shared
// (the script and the display list hold them); a child knows its parent
// weakly, so a disposed container never leaves a dangling parent pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine::ui {

class GComponent;

class GObject : public RefObject {
 public:
  GObject() = default;
  ~GObject() override = default;
  GObject(const GObject&) = delete;
  GObject& operator=(const GObject&) = delete;

  std::string name;

  /// The container holding this object, or null.
  std::shared_ptr<GComponent> parent() const { return parent_.lock(); }
  /// Leaves the parent container; nothing without one.
  void RemoveFromParent();
  /// Leaves the parent and releases the object's content; later calls do nothing.
  virtual void Dispose();
  bool isDisposed() const { return disposed_; }
  std::string ToString() const override { return name.empty() ? "GObject" : name; }

 protected:
  /// Releases what the object shows (called once by Dispose).
  virtual void OnDispose() {}

 private:
  friend class GComponent;
  std::weak_ptr<GComponent> parent_;
  bool disposed_ = false;
};

class GComponent : public GObject {
 public:
  /// Appends `child`, taking it from its previous parent.
  void AddChild(const std::shared_ptr<GObject>& child);
  /// Removes `child` when it is a child; with dispose, disposes it too.
  void RemoveChild(GObject* child, bool dispose = false);
  int numChildren() const { return static_cast<int>(children_.size()); }
  std::shared_ptr<GObject> GetChildAt(int index) const;
  /// Disposes the children, then the container.
  void Dispose() override;

 private:
  std::vector<std::shared_ptr<GObject>> children_;
};

}  // namespace engine::ui
