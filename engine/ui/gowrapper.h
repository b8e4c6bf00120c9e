// A wrapper that shows a scene object inside the UI (a graph's native
// object). The wrapper owns a scene object of its own, "GoWrapper", at the
// root of the scene; the wrapped object is moved under it keeping its
// local values, and the wrapper's position and scale are that object's.
// Both are held by generation-checked handles: a destroyed object is seen
// as gone, never dangling. Disposing the wrapper destroys its own object
// and, with it, the wrapped one. Game code makes one around its own scene
// object and hands it to a graph with GGraph::SetNativeObject (game
// component classes plug in as engine/ui/gobject.h says).
#pragma once

#include <memory>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine::ui {

class GoWrapper : public RefObject {
 public:
  GoWrapper();
  explicit GoWrapper(engine::GameObject* target);
  ~GoWrapper() override;

  /// Wraps `target` (null lets go of the current one, which stays in the
  /// scene at the root); the previous target is let go of the same way.
  void SetWrapTarget(engine::GameObject* target, bool cloneMaterial = false);
  /// The wrapped object, or null (none, or destroyed).
  engine::GameObject* wrapTarget() const { return target_.Get(); }
  /// The wrapper's own scene object (null once disposed).
  engine::GameObject* gameObject() const { return holder_.Get(); }

  engine::Vector3 position() const { return position_; }
  void SetPosition(engine::Vector3 p);
  engine::Vector2 scale() const { return scale_; }
  void SetScale(engine::Vector2 s);
  /// Whether masks of the UI clip the wrapped object's renderers.
  bool supportStencil() const { return support_stencil_; }
  void SetSupportStencil(bool v) { support_stencil_ = v; }

  void Dispose();
  bool isDisposed() const { return disposed_; }

 private:
  void EnsureHolder();
  engine::Handle<engine::GameObject> holder_, target_;
  engine::Vector3 position_{};
  engine::Vector2 scale_{1, 1};
  bool support_stencil_ = false;
  bool disposed_ = false;
};

}  // namespace engine::ui
