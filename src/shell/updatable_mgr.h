// The per-frame registry. Objects opt in by implementing the tick interfaces
// and registering with TryOn; the start-up behaviours forward the engine's
// ticks to it.
//
// Each list is walked by index with the count read before every call, so an
// entry registered during a walk is called in the same walk and an entry
// removed at or behind the index makes the next one skip this walk. The walk
// allocates nothing. The lists do not own their entries; an entry that is
// destroyed while registered leaves the lists in its destructor, so a list
// never holds a dangling pointer.
#pragma once

#include <vector>

#include "src/shell/singleton.h"

namespace Updatable {

class UpdatableMgr;

class IUpdate {
 public:
  virtual ~IUpdate();

 private:
  friend class UpdatableMgr;
  bool registered_ = false;
};

class IUpdatable : public virtual IUpdate {
 public:
  virtual void Update(float deltaTime) = 0;
};
class ILateUpdatable : public virtual IUpdate {
 public:
  virtual void LateUpdate(float deltaTime) = 0;
};
class IFixedUpdatable : public virtual IUpdate {
 public:
  virtual void FixedUpdate(float deltaTime) = 0;
};
class IAllUpdatable : public IUpdatable, public ILateUpdatable, public IFixedUpdatable {};

class UpdatableMgr : public Singleton<UpdatableMgr>, public IAllUpdatable {
 public:
  UpdatableMgr() = default;
  ~UpdatableMgr() override;

  /// Appends `update` to each list whose interface it implements (once per
  /// list); true when added to at least one.
  bool TryOn(IUpdate* update);
  /// Removes `update` from each list; true when removed from at least one.
  bool TryOff(IUpdate* update);

  void Update(float deltaTime) override;
  void LateUpdate(float deltaTime) override;
  void FixedUpdate(float deltaTime) override;
  void DestroyInst() override;

  size_t UpdateCount() const { return _updates.size(); }
  size_t LateUpdateCount() const { return _lateUpdates.size(); }
  size_t FixedUpdateCount() const { return _fixedUpdates.size(); }

  /// Called by ~IUpdate.
  void Forget(IUpdate* update);

 private:
  // Ticks and their registration keys in parallel arrays: the walk reads
  // only the ticks; removal compares keys, so a dying object (whose dynamic
  // type is already gone) is found without a cast.
  template <class I>
  struct List {
    std::vector<IUpdate*> keys;
    std::vector<I*> ticks;
    size_t size() const { return ticks.size(); }
  };
  template <class I>
  static bool Add(List<I>& list, IUpdate* key, I* tick);
  template <class I>
  static bool Remove(List<I>& list, IUpdate* key);
  template <class I>
  static void Unmark(List<I>& list);

  List<IUpdatable> _updates;
  List<ILateUpdatable> _lateUpdates;
  List<IFixedUpdatable> _fixedUpdates;
};

}  // namespace Updatable
