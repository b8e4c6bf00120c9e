// Plain objects kept for reuse, one list per run-time type (stack order).
// The pool never calls onRecycled: implementers reset themselves.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "src/shell/singleton.h"

class IObjectPool {
 public:
  virtual ~IObjectPool() = default;
  virtual void onRecycled() = 0;
};

class ObjectPool : public Singleton<ObjectPool> {
 public:
  /// The last recycled T, or a new one.
  template <class T>
  std::shared_ptr<T> Get() {
    static_assert(std::is_base_of_v<IObjectPool, T>, "pooled types implement IObjectPool");
    auto it = _dict.find(std::type_index(typeid(T)));
    if (it != _dict.end() && !it->second.empty()) {
      auto obj = std::move(it->second.back());
      it->second.pop_back();
      return std::static_pointer_cast<T>(std::move(obj));
    }
    return std::make_shared<T>();
  }
  /// Appends obj to the list of its run-time type; an object already there
  /// is kept once (warning).
  void Recycle(std::shared_ptr<IObjectPool> obj);
  /// Drops every pooled object.
  void Clear() { _dict.clear(); }
  size_t PooledCount(std::type_index type) const;

 private:
  std::unordered_map<std::type_index, std::vector<std::shared_ptr<IObjectPool>>> _dict;
};
