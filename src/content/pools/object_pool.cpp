/*
 * Files recycled objects by run-time type, so that the header's Get can pop one of exactly the
 * requested class.
 */
#include "src/content/pools/object_pool.h"

#include <algorithm>

#include "engine/core/log.h"

void ObjectPool::Recycle(std::shared_ptr<IObjectPool> obj) {
  if (!obj) return;
  // Dereferencing inside typeid yields the dynamic type, not IObjectPool, which matches the key
  // Get looks up.
  auto& list = _dict[std::type_index(typeid(*obj))];
  if (std::find(list.begin(), list.end(), obj) != list.end()) {
    engine::LogWarning(std::string("ObjectPool.Recycle: object of ") + typeid(*obj).name() +
                       " recycled twice; kept once");
    return;
  }
  list.push_back(std::move(obj));
}

size_t ObjectPool::PooledCount(std::type_index type) const {
  auto it = _dict.find(type);
  return it == _dict.end() ? 0 : it->second.size();
}
