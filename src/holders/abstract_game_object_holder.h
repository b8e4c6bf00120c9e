// The base of every visual holder: one root scene object taken from the
// scene-object pool by its template location, the common life cycle
// (create, initialise, recycle into the pool, destroy), transform accessors
// and layer setting for the script.
//
// Life cycle: constructed -> live (Init) -> recycled (Recycle) or destroyed
// (Destroy). A holder keeps its scene object by handle, and once it is
// recycled or destroyed every operation does nothing or answers its default:
// the scene object may be parked or already in use by another holder.
// Holders are shared (std::shared_ptr); call-backs hold weak references.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/tasks/task.h"
#include "src/content/pools/game_object_pool.h"

namespace GOHolder {

/// What a holder does when a timed effect of it ends.
enum class GOHolderOverOption : int { None = 0, Recycle = 1, RecycleAndRemoveFromParent = 2, Destory = 3 };

/// Template locations of the pooled holders (pool keys and asset locations).
namespace GameObjectPath {
inline constexpr const char kTemplateExtension[] = ".prefab";
inline constexpr const char AssetIcon[] = "Prefabs/A_Common/AssetIcon.prefab";
inline constexpr const char Bubble[] = "Prefabs/A_Common/Bubble.prefab";
inline constexpr const char Character[] = "Prefabs/A_Common/Character.prefab";
inline constexpr const char Character2[] = "Prefabs/A_Common/Character2.prefab";
inline constexpr const char CommonImage[] = "Prefabs/A_Common/CommonImage.prefab";
inline constexpr const char CommonSF[] = "Prefabs/A_Common/CommonSF.prefab";
inline constexpr const char CommonSF2[] = "Prefabs/A_Common/CommonSF2.prefab";
inline constexpr const char CommonSpine[] = "Prefabs/A_Common/CommonSpine.prefab";
inline constexpr const char CommonSpine2[] = "Prefabs/A_Common/CommonSpine2.prefab";
inline constexpr const char DropItem[] = "Prefabs/A_Common/DropItem.prefab";
inline constexpr const char LightPlate[] = "Prefabs/A_Common/LightPlate.prefab";
inline constexpr const char SkillArrowPointer[] = "Prefabs/A_Common/SkillArrowPointer.prefab";
inline constexpr const char WalkingMark[] = "Prefabs/A_Common/WalkingMark.prefab";
/// Instantiated directly by the skill arrow pointer holder, never pooled.
inline constexpr const char SkillArrow[] = "Prefabs/A_Common/SkillArrow.prefab";
inline constexpr const char SkillSegment[] = "Prefabs/A_Common/SkillSegment.prefab";
}  // namespace GameObjectPath

class AbstractGameObjectHolder : public engine::RefObject {
 public:
  AbstractGameObjectHolder() = default;
  ~AbstractGameObjectHolder() override = default;
  AbstractGameObjectHolder(const AbstractGameObjectHolder&) = delete;
  AbstractGameObjectHolder& operator=(const AbstractGameObjectHolder&) = delete;

  /* STATE */

  /// The root scene object; null after recycling and once it is gone.
  engine::GameObject* GameObject() const { return recycled_ ? nullptr : game_object_.Get(); }
  /// The root's transform (the object is its own transform here).
  engine::GameObject* Transform() const { return GameObject(); }
  bool Recycled() const { return recycled_; }
  /// Recycled, or the root scene object no longer exists.
  bool GameObjectInvalid() const { return recycled_ || !game_object_; }
  /// The template location: the pool key of this holder's scene object.
  virtual const char* TemplatePath() const = 0;

  /* LIFE CYCLE */

  /// Takes `gameObject` as the root, finds the children, clears Recycled, runs Start.
  void Init(engine::GameObject* gameObject);
  /// Called by Init as its last step.
  virtual void Start() {}
  /// Unregisters per-frame holders and destroys the root (not pooled).
  /// Does nothing once recycled.
  virtual void Destroy();
  /// Unregisters per-frame holders and marks the holder recycled.
  virtual void OnRecycled();
  /// Holders look up their named children here.
  virtual void ParsePropertys() {}
  /// Activates or deactivates the root.
  virtual void SetActive(bool value);
  /// Parks the root in the pool under TemplatePath() when it still exists,
  /// then marks the holder recycled (a second call only keeps it so).
  virtual void Recycle(bool removeFromParent);

  /* CHILDREN */

  /// The object under the root by slash-separated child path, or null.
  engine::GameObject* FindTransform(const std::string& path) const;
  template <class T>
  T* FindComponent(const std::string& path) const {
    engine::GameObject* t = FindTransform(path);
    return t ? t->GetComponent<T>() : nullptr;
  }
  /// Sets the layer of the root (and with includeChildrens of every
  /// descendant, breadth first). An unknown name logs a warning and changes nothing.
  void SetLayer(const std::string& layerName, bool includeChildrens);

  /* ROOT PROPERTIES (defaults once recycled or gone) */

  std::string Name() const;
  void SetName(const std::string& name);
  bool Active() const;
  bool ActiveInHierarchy() const;
  engine::GameObject* Parent() const;
  /// Re-parents the root keeping its world position.
  void SetParent(engine::GameObject* parent);
  engine::Vector3 LocalPosition() const;
  void SetLocalPosition(engine::Vector3 v);
  engine::Vector2 LocalPosition_V2() const;
  void SetLocalPosition_V2(engine::Vector2 v);
  engine::Vector3 Position() const;
  void SetPosition(engine::Vector3 v);
  engine::Vector2 Position_V2() const;
  void SetPosition_V2(engine::Vector2 v);
  engine::Vector3 LocalScale() const;
  void SetLocalScale(engine::Vector3 v);
  engine::Vector2 LocalScale_V2() const;
  /// Sets (x, y, 0).
  void SetLocalScale_V2(engine::Vector2 v);
  engine::Vector3 LossyScale() const;
  engine::Vector2 LossyScale_V2() const;
  engine::Vector3 LocalEulerAngles() const;
  void SetLocalEulerAngles(engine::Vector3 v);
  engine::Vector3 EulerAngles() const;
  void SetEulerAngles(engine::Vector3 v);

  std::string ToString() const override { return std::string("Holder(") + TemplatePath() + ")"; }

 protected:
  /// Unregisters this holder from the update registry when it ticks.
  void TryOffUpdates();

 private:
  engine::Handle<engine::GameObject> game_object_;
  bool recycled_ = false;
  static std::vector<engine::GameObject*> _setLayerTemp;
};

/// The common creation: a new H, the pool's object for H::GameObjectPath,
/// Init. Answers null (after an error line) when the pool cannot deliver.
template <class H>
engine::Task<std::shared_ptr<H>> CreateHolder() {
  auto holder = std::make_shared<H>();
  engine::GameObject* go = nullptr;
  try {
    go = co_await GameObjectPool::Instance()->Get(H::GameObjectPath);
  } catch (const std::exception& e) {
    engine::LogError(std::string("创建 Holder 失败：") + H::GameObjectPath + ", " + e.what());
    co_return nullptr;
  }
  holder->Init(go);
  co_return holder;
}

}  // namespace GOHolder
