// Scene objects kept for reuse, keyed by the location of their template.
// Parked objects are inactive, at local position (99999, 99999, 0). The pool
// holds them by handle: one destroyed meanwhile (it died with a parent or a
// scene) is skipped by Get and passed over by Clear. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/tasks/task.h"

class GameObjectPool {
 public:
  /// The single pool, created on first use (dropped by Application::Reset).
  static GameObjectPool* Instance();
  static void ResetInst();

  /// The last object parked under `path`, activated, at once; otherwise a
  /// new copy of the template loaded through AssetMgr (a later frame). Ends
  /// with engine::InstantiateError when the template does not load.
  engine::Task<engine::GameObject*> Get(const std::string& path);
  /// Parks `gameObject` under `path`: parking position, optional detach
  /// (world position kept), deactivation, append. An object already parked
  /// is kept once (warning); null or destroyed objects are ignored.
  void Add(const std::string& path, engine::GameObject* gameObject, bool removeFromParent);
  /// Destroys the objects parked under `path` (last first) and empties its
  /// list; false when the pool never had the location.
  bool Clear(const std::string& path);
  /// Clear of every location, then forgets the locations.
  void ClearAll();

  /// Parked entries under `path` (destroyed ones included until skipped).
  size_t ParkedCount(const std::string& path) const;
  bool HasKey(const std::string& path) const { return _pool.find(path) != _pool.end(); }

 private:
  static engine::Task<engine::GameObject*> LoadNew(std::string path);
  engine::Task<engine::GameObject*> Ready(engine::GameObject* go);

  std::map<std::string, std::vector<engine::Handle<engine::GameObject>>, std::less<>> _pool;
  engine::Vector3 _invisiblePosition{99999, 99999, 0};
  int _count = 0;
  // Hits answer with a reused completed task: a warm Get allocates nothing.
  engine::ReadyTasks<engine::GameObject*> ready_;
};
