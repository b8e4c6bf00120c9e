/*
 * Keeps three lists of objects to tick and forwards each kind of tick to its list in order of
 * registration. TryOn sorts an object into the lists by the interfaces it implements, and TryOff
 * takes it out of all of them. The registered_ flag links both lifetimes: a dying object uses it
 * to decide whether to call Forget, and a registry being torn down clears it.
 */
#include "src/shell/updatable_mgr.h"

#include <algorithm>

namespace Updatable {

IUpdate::~IUpdate() {
  if (registered_ && UpdatableMgr::HasInst()) UpdatableMgr::Inst()->Forget(this);
}

UpdatableMgr::~UpdatableMgr() {
  // Entries outlive the registry only in tests that reset it.
  Unmark(_updates);
  Unmark(_lateUpdates);
  Unmark(_fixedUpdates);
}

template <class I>
void UpdatableMgr::Unmark(List<I>& list) {
  for (IUpdate* k : list.keys) k->registered_ = false;
}

template <class I>
bool UpdatableMgr::Add(List<I>& list, IUpdate* key, I* tick) {
  // Null means the cast in TryOn found that the object lacks this interface.
  if (!tick) return false;
  // Refusing duplicates lets Remove stop at the first match.
  if (std::find(list.keys.begin(), list.keys.end(), key) != list.keys.end()) return false;
  list.keys.push_back(key);
  list.ticks.push_back(tick);
  return true;
}

template <class I>
bool UpdatableMgr::Remove(List<I>& list, IUpdate* key) {
  auto it = std::find(list.keys.begin(), list.keys.end(), key);
  if (it == list.keys.end()) return false;
  // The tick goes first, because erasing the key invalidates the iterator that gives the shared
  // index.
  list.ticks.erase(list.ticks.begin() + (it - list.keys.begin()));
  list.keys.erase(it);
  return true;
}

bool UpdatableMgr::TryOn(IUpdate* update) {
  if (!update) return false;
  // Three separate calls, since joining them with || would stop at the first list that accepts the
  // object.
  bool a = Add(_updates, update, dynamic_cast<IUpdatable*>(update));
  bool b = Add(_lateUpdates, update, dynamic_cast<ILateUpdatable*>(update));
  bool c = Add(_fixedUpdates, update, dynamic_cast<IFixedUpdatable*>(update));
  if (a || b || c) update->registered_ = true;
  return a || b || c;
}

bool UpdatableMgr::TryOff(IUpdate* update) {
  if (!update) return false;
  bool a = Remove(_updates, update);
  bool b = Remove(_lateUpdates, update);
  bool c = Remove(_fixedUpdates, update);
  // In no list now: its destructor must not reach for the registry, which
  // may be gone by then (static destruction at exit).
  update->registered_ = false;
  return a || b || c;
}

void UpdatableMgr::Forget(IUpdate* update) {
  Remove(_updates, update);
  Remove(_lateUpdates, update);
  Remove(_fixedUpdates, update);
}

void UpdatableMgr::Update(float deltaTime) {
  for (size_t i = 0; i < _updates.ticks.size(); ++i) _updates.ticks[i]->Update(deltaTime);
}

void UpdatableMgr::LateUpdate(float deltaTime) {
  for (size_t i = 0; i < _lateUpdates.ticks.size(); ++i) _lateUpdates.ticks[i]->LateUpdate(deltaTime);
}

void UpdatableMgr::FixedUpdate(float deltaTime) {
  for (size_t i = 0; i < _fixedUpdates.ticks.size(); ++i) _fixedUpdates.ticks[i]->FixedUpdate(deltaTime);
}

void UpdatableMgr::DestroyInst() {
  Singleton<UpdatableMgr>::DestroyInst();
  // The flags must be cleared while the lists still hold the keys that lead to the objects.
  Unmark(_updates);
  Unmark(_lateUpdates);
  Unmark(_fixedUpdates);
  _updates = {};
  _lateUpdates = {};
  _fixedUpdates = {};
}

}  // namespace Updatable
