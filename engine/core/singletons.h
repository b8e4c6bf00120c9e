// Process-wide instances made on first use, and the one registry of their
// resets. Every instance's slot registers its type's static ResetInst() the
// first time it makes the instance; ResetSingletons() runs every registered
// reset (Application::Reset does, so each test starts from nothing), and
// each type's own ResetInst() resets just that one. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

using SingletonReset = void (*)();

/// Adds a reset under a name; the same function again does nothing.
void RegisterSingletonReset(std::string name, SingletonReset reset);
/// Runs every registered reset, the latest registered first. An instance
/// made again by another's reset stays (it is registered already).
void ResetSingletons();
/// Names of the registered resets, in registration order (tests).
std::vector<std::string> RegisteredSingletons();

/// The storage of T's one instance. T provides `static void ResetInst()`,
/// which usually ends in Slot::Reset().
template <class T>
class SingletonSlot {
 public:
  /// The instance, or null before the first Make.
  static T* Get() { return instance_.get(); }
  static const std::shared_ptr<T>& Shared() { return instance_; }
  /// Makes the instance when there is none and answers it. The instance is
  /// stored before `init` runs, so `init` reading Get() sees it.
  template <class Init>
  static T* GetOrMake(Init&& init) {
    if (!instance_) {
      RegisterSingletonReset(typeid(T).name(), &T::ResetInst);
      instance_ = std::make_shared<T>();
      init(*instance_);
    }
    return instance_.get();
  }
  static T* GetOrMake() {
    return GetOrMake([](T&) {});
  }
  /// Drops the instance. It is taken out of the slot first, so a
  /// destructor that asks for the instance makes no new one half-way.
  static void Reset() {
    std::shared_ptr<T> old = std::move(instance_);
    instance_.reset();
    old.reset();
  }

 private:
  static inline std::shared_ptr<T> instance_;
};

}  // namespace engine
