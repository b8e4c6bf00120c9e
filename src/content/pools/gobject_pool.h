// UI toolkit objects kept in one list, with an optional condition on the way
// out. Without a condition the oldest comes out first; with one, the newest
// that meets it. Objects disposed while pooled are dropped, never handed out.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/ui/gobject.h"

using GObjectPoolGetConditionFn = engine::Delegate<bool(const std::shared_ptr<engine::ui::GObject>&)>;

class GObjectPool : public engine::RefObject {
 public:
  /// Pooled objects as the pool counts them.
  int Count() const { return _count; }
  /// Takes `go` from its parent and keeps it once.
  void Put(const std::shared_ptr<engine::ui::GObject>& go);
  /// Null when empty or when no object meets `cond`.
  std::shared_ptr<engine::ui::GObject> Get(const GObjectPoolGetConditionFn& cond = nullptr);
  /// Disposes every pooled object (oldest first) and empties the pool.
  void Clear();

 private:
  void DropDisposed();
  std::vector<std::shared_ptr<engine::ui::GObject>> _pool;
  int _count = 0;
};
