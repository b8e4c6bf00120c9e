#include "src/shell/updatable_mgr.h"

#include <algorithm>

namespace Updatable {

IUpdate::~IUpdate() {
  if (registered_ && UpdatableMgr::HasInst()) UpdatableMgr::Inst()->Forget(this);
}

UpdatableMgr::~UpdatableMgr() {
  // Entries outlive the registry only in tests that reset it.
  for (auto& e : _updates) e.key->registered_ = false;
  for (auto& e : _lateUpdates) e.key->registered_ = false;
  for (auto& e : _fixedUpdates) e.key->registered_ = false;
}

template <class I>
bool UpdatableMgr::Add(std::vector<Entry<I>>& list, IUpdate* key, I* tick) {
  if (!tick) return false;
  for (auto& e : list)
    if (e.key == key) return false;
  list.push_back(Entry<I>{key, tick});
  return true;
}

template <class I>
bool UpdatableMgr::Remove(std::vector<Entry<I>>& list, IUpdate* key) {
  auto it = std::find_if(list.begin(), list.end(), [key](const Entry<I>& e) { return e.key == key; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool UpdatableMgr::TryOn(IUpdate* update) {
  if (!update) return false;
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
  return a || b || c;
}

void UpdatableMgr::Forget(IUpdate* update) {
  Remove(_updates, update);
  Remove(_lateUpdates, update);
  Remove(_fixedUpdates, update);
}

void UpdatableMgr::Update(float deltaTime) {
  for (size_t i = 0; i < _updates.size(); ++i) _updates[i].tick->Update(deltaTime);
}

void UpdatableMgr::LateUpdate(float deltaTime) {
  for (size_t i = 0; i < _lateUpdates.size(); ++i) _lateUpdates[i].tick->LateUpdate(deltaTime);
}

void UpdatableMgr::FixedUpdate(float deltaTime) {
  for (size_t i = 0; i < _fixedUpdates.size(); ++i) _fixedUpdates[i].tick->FixedUpdate(deltaTime);
}

void UpdatableMgr::DestroyInst() {
  Singleton<UpdatableMgr>::DestroyInst();
  for (auto& e : _updates) e.key->registered_ = false;
  for (auto& e : _lateUpdates) e.key->registered_ = false;
  for (auto& e : _fixedUpdates) e.key->registered_ = false;
  _updates.clear();
  _lateUpdates.clear();
  _fixedUpdates.clear();
}

}  // namespace Updatable
