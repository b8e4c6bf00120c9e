/*
 * Parks deactivated scene objects in per-path lists and hands them back before falling back to a
 * fresh copy of the template. Add appends a handle at the back of a list and Get pops from the
 * back, so the two work on the same end. A handle may outlive its object, so Get and Clear check
 * what it still resolves to.
 */
#include "src/content/pools/game_object_pool.h"

#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "engine/core/singletons.h"
#include "engine/core/log.h"
#include "src/content/assets/asset_mgr.h"

GameObjectPool* GameObjectPool::Instance() { return engine::SingletonSlot<GameObjectPool>::GetOrMake(); }

void GameObjectPool::ResetInst() { engine::SingletonSlot<GameObjectPool>::Reset(); }

engine::Task<engine::GameObject*> GameObjectPool::Ready(engine::GameObject* go) { return ready_.Make(go); }

engine::Task<engine::GameObject*> GameObjectPool::Get(const std::string& path) {
  auto it = _pool.find(path);
  if (it != _pool.end()) {
    auto& list = it->second;
    _count = static_cast<int>(list.size());
    // Entries are popped whether or not they still resolve, which purges dead ones on the way:
    // with [A, dead] the first pass drops the dead handle and the second returns A.
    while (!list.empty()) {
      engine::GameObject* go = list.back().Get();
      list.pop_back();
      if (!go) continue;  // destroyed while parked
      go->SetActive(true);
      return Ready(go);
    }
  }
  return LoadNew(path);
}

// The path is taken by value so that the coroutine frame owns it across the co_await.
engine::Task<engine::GameObject*> GameObjectPool::LoadNew(std::string path) {
  auto tpl = co_await AssetMgr::Inst()->LoadAssetAsync<engine::GameObjectTemplate>(path);
  if (!tpl) throw engine::InstantiateError("the template to instantiate did not load: " + path);
  co_return engine::InstantiateAsset(tpl);
}

void GameObjectPool::Add(const std::string& path, engine::GameObject* gameObject, bool removeFromParent) {
  engine::Handle<engine::GameObject> h(gameObject);
  if (!h) {
    engine::LogWarning("GameObjectPool.Add: no object to park under " + path);
    return;
  }
  // The search covers the lists of all paths, since an object parked under two keys could be
  // handed to two callers.
  for (auto& [key, list] : _pool)
    for (auto& parked : list)
      if (parked == h) {
        engine::LogWarning("GameObjectPool.Add: " + gameObject->name() + " is already parked under " + key +
                           "; kept once");
        return;
      }
  auto& list = _pool[path];
  gameObject->SetLocalPosition(_invisiblePosition);
  if (removeFromParent && gameObject->parent()) gameObject->SetParent(nullptr, true);
  gameObject->SetActive(false);
  list.push_back(h);
}

bool GameObjectPool::Clear(const std::string& path) {
  auto it = _pool.find(path);
  if (it == _pool.end()) return false;
  // Moving the list out first means a pool call made during destruction would not alter the vector
  // being walked. The key stays, so HasKey still answers true.
  auto list = std::move(it->second);
  it->second.clear();
  for (size_t i = list.size(); i-- > 0;)
    if (engine::GameObject* go = list[i].Get()) engine::GameObject::Destroy(go);
  return true;
}

void GameObjectPool::ClearAll() {
  std::vector<std::string> keys;
  for (auto& [k, v] : _pool) keys.push_back(k);
  for (auto& k : keys) Clear(k);
  _pool.clear();
}

size_t GameObjectPool::ParkedCount(const std::string& path) const {
  auto it = _pool.find(path);
  return it == _pool.end() ? 0 : it->second.size();
}
