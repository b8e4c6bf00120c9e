// Lazily created process-wide instances. The instance is stored before
// InitInst runs, so a read of Inst() from inside InitInst answers the same
// object.
#pragma once

#include <memory>

template <class T>
class Singleton {
 public:
  virtual ~Singleton() = default;
  virtual void InitInst() {}
  virtual void DestroyInst() {}

  static T* Inst() {
    if (!instance_) {
      instance_ = std::make_shared<T>();
      instance_->InitInst();
    }
    return instance_.get();
  }
  static std::shared_ptr<T> InstShared() {
    Inst();
    return instance_;
  }
  /// Drops the instance; the next Inst() makes a new one (tests).
  static void ResetInst() { instance_.reset(); }
  static bool HasInst() { return instance_ != nullptr; }

 private:
  static inline std::shared_ptr<T> instance_;
};

template <class T>
class BaseModel : public Singleton<T> {};
