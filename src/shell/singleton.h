// Lazily created process-wide instances. The instance is stored before
// InitInst runs, so a read of Inst() from inside InitInst answers the same
// object. The storage and its reset are engine::SingletonSlot's, shared with
// the managers that are not Singleton subclasses, so one
// engine::ResetSingletons() resets all of them.
#pragma once

#include <memory>

#include "engine/core/singletons.h"

template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;
  virtual void InitInst() {}
  virtual void DestroyInst() {}

  static T* Inst() {
    return engine::SingletonSlot<T>::GetOrMake([](T& t) { t.InitInst(); });
  }
  static std::shared_ptr<T> InstShared() {
    Inst();
    return engine::SingletonSlot<T>::Shared();
  }
  /// Drops the instance; the next Inst() makes a new one (tests).
  static void ResetInst() { engine::SingletonSlot<T>::Reset(); }
  static bool HasInst() { return engine::SingletonSlot<T>::Get() != nullptr; }
};

template <class T>
class BaseModel : public Singleton<T> {};
