/*
 * Keeps parentless UI objects in one vector in order of arrival, with _count following its size.
 * Get first purges what was disposed while pooled, then takes from the front or, given a
 * condition, searches from the back. Put refuses null, disposed and already pooled objects.
 */
#include "src/content/pools/gobject_pool.h"

#include <algorithm>

#include "engine/core/log.h"

using engine::ui::GObject;

void GObjectPool::Put(const std::shared_ptr<GObject>& go) {
  if (!go) return;
  if (go->isDisposed()) {
    engine::LogWarning("GObjectPool.Put: a disposed object is not kept");
    return;
  }
  go->RemoveFromParent();
  if (std::find(_pool.begin(), _pool.end(), go) != _pool.end()) return;
  _pool.push_back(go);
  ++_count;
}

void GObjectPool::DropDisposed() {
  // Walking down from the end keeps the indices still to be visited valid after an erase, and the
  // loop does nothing for an empty vector.
  for (size_t i = _pool.size(); i-- > 0;)
    if (_pool[i]->isDisposed()) {
      _pool.erase(_pool.begin() + static_cast<std::ptrdiff_t>(i));
      --_count;
    }
}

std::shared_ptr<GObject> GObjectPool::Get(const GObjectPoolGetConditionFn& cond) {
  DropDisposed();
  if (_count < 1 || _pool.empty()) return nullptr;
  if (!cond) {
    auto go = _pool.front();
    _pool.erase(_pool.begin());
    --_count;
    return go;
  }
  for (size_t i = _pool.size(); i-- > 0;) {
    auto go = _pool[i];
    if (cond(go)) {
      _pool.erase(_pool.begin() + static_cast<std::ptrdiff_t>(i));
      --_count;
      return go;
    }
  }
  return nullptr;
}

void GObjectPool::Clear() {
  while (!_pool.empty()) {
    auto go = _pool.front();
    go->RemoveFromParent();
    go->Dispose();
    _pool.erase(_pool.begin());
  }
  _count = 0;
}
