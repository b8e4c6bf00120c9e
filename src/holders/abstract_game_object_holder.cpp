/*
 * Implements the life cycle of a holder around one root scene object, along with forwarding
 * accessors for its name, parent and transform. Init stores the root and lets the subclass find
 * its children; Recycle later hands the root to the pool, or Destroy removes it. The accessors go
 * through GameObject(), which answers null once the holder is recycled or the root is gone, so
 * each call checks it afresh instead of keeping a pointer. Both endings also take the holder out
 * of the update registry.
 */
#include "src/holders/abstract_game_object_holder.h"

#include "src/shell/updatable_mgr.h"

namespace GOHolder {

using engine::Vector2;
using engine::Vector3;

// Scratch list shared by all holders, which spares an allocation per SetLayer call. It serves one
// walk at a time: a nested call would clear the list under the outer loop.
std::vector<engine::GameObject*> AbstractGameObjectHolder::_setLayerTemp;

void AbstractGameObjectHolder::TryOffUpdates() {
  // The base does not derive from IUpdate, so the cast looks at the concrete holder and gives null
  // for one that does not tick. It must run while the derived object is still whole; from the base
  // destructor it would find nothing.
  if (auto* u = dynamic_cast<Updatable::IUpdate*>(this)) Updatable::UpdatableMgr::Inst()->TryOff(u);
}

void AbstractGameObjectHolder::Init(engine::GameObject* gameObject) {
  // A null root returns before anything changes: neither ParsePropertys nor Start runs.
  if (!gameObject) {
    engine::LogWarning(std::string("Holder.Init without a scene object: ") + TemplatePath());
    return;
  }
  // On a new holder the handle has to be set before ParsePropertys, whose lookups start from
  // GameObject(). Start comes last so that it can use the children found there.
  game_object_ = engine::Handle<engine::GameObject>(gameObject);
  ParsePropertys();
  recycled_ = false;
  Start();
}

void AbstractGameObjectHolder::Destroy() {
  if (recycled_) return;  // the scene object belongs to the pool now
  TryOffUpdates();
  if (engine::GameObject* go = game_object_.Get()) engine::GameObject::Destroy(go);
}

void AbstractGameObjectHolder::OnRecycled() {
  TryOffUpdates();
  recycled_ = true;
}

void AbstractGameObjectHolder::SetActive(bool value) {
  if (engine::GameObject* go = GameObject()) go->SetActive(value);
}

void AbstractGameObjectHolder::Recycle(bool removeFromParent) {
  if (engine::GameObject* go = GameObject()) {
    GameObjectPool::Instance()->Add(TemplatePath(), go, removeFromParent);
    // The handle is dropped as soon as the pool has the object, since another holder may take it
    // next. An OnRecycled override therefore no longer reaches the root through GameObject().
    game_object_ = nullptr;
    OnRecycled();
  } else {
    // Gone already (or recycled before): nothing to park, but never tick again.
    TryOffUpdates();
  }
  // Repeated here for the branch that skips OnRecycled and for overrides that do not call the base
  // version.
  recycled_ = true;
}

engine::GameObject* AbstractGameObjectHolder::FindTransform(const std::string& path) const {
  engine::GameObject* go = GameObject();
  return go ? go->FindChild(path) : nullptr;
}

void AbstractGameObjectHolder::SetLayer(const std::string& layerName, bool includeChildrens) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  int layer = engine::Layers::NameToLayer(layerName);
  if (layer < 0) {
    engine::LogWarning("SetLayer: unknown layer name \"" + layerName + "\"; the layer stays as it was");
    return;
  }
  _setLayerTemp.clear();
  _setLayerTemp.push_back(root);
  // Walks by index because push_back may reallocate the vector and would invalidate iterators. The
  // list grows while it is read: a root with children A and B, where A has A1, is visited as root,
  // A, B, A1.
  for (size_t i = 0; i < _setLayerTemp.size(); ++i) {
    engine::GameObject* go = _setLayerTemp[i];
    go->SetLayer(layer);
    if (!includeChildrens) break;
    for (engine::GameObject* ch : go->children()) _setLayerTemp.push_back(ch);
  }
  _setLayerTemp.clear();
}

/* ROOT PROPERTIES */

std::string AbstractGameObjectHolder::Name() const {
  engine::GameObject* go = GameObject();
  return go ? go->name() : std::string();
}
void AbstractGameObjectHolder::SetName(const std::string& name) {
  if (engine::GameObject* go = GameObject()) go->SetName(name);
}
bool AbstractGameObjectHolder::Active() const {
  engine::GameObject* go = GameObject();
  return go && go->activeSelf();
}
bool AbstractGameObjectHolder::ActiveInHierarchy() const {
  engine::GameObject* go = GameObject();
  return go && go->activeInHierarchy();
}
engine::GameObject* AbstractGameObjectHolder::Parent() const {
  engine::GameObject* go = GameObject();
  return go ? go->parent() : nullptr;
}
void AbstractGameObjectHolder::SetParent(engine::GameObject* parent) {
  if (engine::GameObject* go = GameObject()) go->SetParent(parent, true);
}
Vector3 AbstractGameObjectHolder::LocalPosition() const {
  engine::GameObject* go = GameObject();
  // A missing root answers Vector3{}, which a caller cannot tell from a real position of that
  // value; GameObjectInvalid() makes the difference.
  return go ? go->localPosition() : Vector3{};
}
void AbstractGameObjectHolder::SetLocalPosition(Vector3 v) {
  if (engine::GameObject* go = GameObject()) go->SetLocalPosition(v);
}
Vector2 AbstractGameObjectHolder::LocalPosition_V2() const {
  Vector3 v = LocalPosition();
  return {v.x, v.y};
}
// Writes z as 0 instead of keeping it: setting (3, 4) on a root at (1, 2, 5) gives (3, 4, 0).
void AbstractGameObjectHolder::SetLocalPosition_V2(Vector2 v) { SetLocalPosition({v.x, v.y, 0}); }
Vector3 AbstractGameObjectHolder::Position() const {
  engine::GameObject* go = GameObject();
  return go ? go->position() : Vector3{};
}
void AbstractGameObjectHolder::SetPosition(Vector3 v) {
  if (engine::GameObject* go = GameObject()) go->SetPosition(v);
}
Vector2 AbstractGameObjectHolder::Position_V2() const {
  Vector3 v = Position();
  return {v.x, v.y};
}
void AbstractGameObjectHolder::SetPosition_V2(Vector2 v) { SetPosition({v.x, v.y, 0}); }
Vector3 AbstractGameObjectHolder::LocalScale() const {
  engine::GameObject* go = GameObject();
  return go ? go->localScale() : Vector3{};
}
void AbstractGameObjectHolder::SetLocalScale(Vector3 v) {
  if (engine::GameObject* go = GameObject()) go->SetLocalScale(v);
}
Vector2 AbstractGameObjectHolder::LocalScale_V2() const {
  Vector3 v = LocalScale();
  return {v.x, v.y};
}
void AbstractGameObjectHolder::SetLocalScale_V2(Vector2 v) { SetLocalScale({v.x, v.y, 0}); }
Vector3 AbstractGameObjectHolder::LossyScale() const {
  engine::GameObject* go = GameObject();
  return go ? go->lossyScale() : Vector3{};
}
Vector2 AbstractGameObjectHolder::LossyScale_V2() const {
  Vector3 v = LossyScale();
  return {v.x, v.y};
}
Vector3 AbstractGameObjectHolder::LocalEulerAngles() const {
  engine::GameObject* go = GameObject();
  return go ? go->localEulerAngles() : Vector3{};
}
void AbstractGameObjectHolder::SetLocalEulerAngles(Vector3 v) {
  if (engine::GameObject* go = GameObject()) go->SetLocalEulerAngles(v);
}
Vector3 AbstractGameObjectHolder::EulerAngles() const {
  engine::GameObject* go = GameObject();
  return go ? go->rotation().EulerAngles() : Vector3{};
}
void AbstractGameObjectHolder::SetEulerAngles(Vector3 v) {
  // The angles are stored as a quaternion, so EulerAngles() may read back a different but
  // equivalent triple.
  if (engine::GameObject* go = GameObject()) go->SetRotation(engine::Quaternion::Euler(v));
}

}  // namespace GOHolder
