// Storage: every GameObject is owned by `Objects().owned` (by id index); the
// parent/children/roots links are plain pointers kept consistent by
// SetParent and Destroy. Handles resolve through the slot table, whose
// generation changes when a slot is freed, so a stale handle answers null.
// Destroy runs OnDestroy and unlinks at once; the memory of an object
// destroyed from inside a behaviour call-back is freed after the call-back
// returns (FreeDeferred), so `this` stays valid for the rest of that call.
#include "engine/core/scene.h"

#include <algorithm>
#include <any>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/scene_private.h"

namespace engine {
namespace {

// One handle target. `is_object` records which type `p` was registered as, since a void pointer
// has to be cast back to that type; a null `p` marks a free slot.
struct Slot {
  void* p = nullptr;
  bool is_object = false;
  uint32_t generation = 1;
};

struct World {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> free_slots;
  std::unordered_map<uint32_t, std::unique_ptr<GameObject>> owned;
  std::vector<GameObject*> roots;
  // Ids, not pointers: entries of destroyed behaviours stay here and resolve to null until
  // FreeDeferred sweeps them out.
  std::vector<ObjectId> behaviours;
  std::vector<std::unique_ptr<GameObject>> deferred_objects;
  std::vector<std::unique_ptr<Component>> deferred_components;
  // While this is above zero a behaviour call-back is on the stack, and FreeDeferred frees
  // nothing.
  int callback_depth = 0;
  std::string active_scene;
  std::vector<std::string> loaded_scenes;
  // Root objects each loaded scene built, for its unload.
  std::vector<std::pair<std::string, std::vector<ObjectId>>> scene_roots;
};

// Allocated once and never deleted, so code running during static destruction can still reach the
// world.
World& W() {
  static World* w = new World();
  return *w;
}

// Takes a freed index first and grows the table only when there is none. The slot keeps the
// generation left by its last release, so a reused index still gives a new id.
ObjectId RegisterSlot(void* p, bool is_object) {
  World& w = W();
  uint32_t idx;
  if (!w.free_slots.empty()) {
    idx = w.free_slots.back();
    w.free_slots.pop_back();
  } else {
    idx = static_cast<uint32_t>(w.slots.size());
    w.slots.push_back(Slot{});
  }
  Slot& s = w.slots[idx];
  s.p = p;
  s.is_object = is_object;
  return ObjectId{idx, s.generation};
}

// Example: id {5, 1} is freed and slot 5 moves to generation 2. The next object there gets {5, 2},
// and {5, 1} no longer resolves. A second call with the old id fails the generation check, so an
// index is not put on the free list twice.
void UnregisterSlot(ObjectId id) {
  World& w = W();
  if (id.index == 0 || id.index >= w.slots.size()) return;
  Slot& s = w.slots[id.index];
  if (s.generation != id.generation) return;
  s.p = nullptr;
  ++s.generation;
  w.free_slots.push_back(id.index);
}

struct LayerTable {
  std::string names[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "UGUI"};
};
LayerTable& LT() {
  static LayerTable t;
  return t;
}

// Built on first use, so a registration made during static initialization finds it ready.
// std::less<> lets Has and Create search by string_view without building a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
  static auto* m = new std::map<std::string, ComponentRegistry::Factory, std::less<>>();
  return *m;
}

}  // namespace

namespace detail {

// A component's id also answers null here, as the cast below would give the wrong type.
// ResolveComponent makes the opposite check.
GameObject* ResolveObject(ObjectId id) {
  World& w = W();
  if (id.index == 0 || id.index >= w.slots.size()) return nullptr;
  Slot& s = w.slots[id.index];
  if (s.generation != id.generation || !s.is_object) return nullptr;
  return static_cast<GameObject*>(s.p);
}

Component* ResolveComponent(ObjectId id) {
  World& w = W();
  if (id.index == 0 || id.index >= w.slots.size()) return nullptr;
  Slot& s = w.slots[id.index];
  if (s.generation != id.generation || s.is_object) return nullptr;
  return static_cast<Component*>(s.p);
}

bool IsLive(ObjectId id) {
  World& w = W();
  return id.index != 0 && id.index < w.slots.size() && w.slots[id.index].generation == id.generation &&
         w.slots[id.index].p != nullptr;
}

std::vector<ObjectId>& BehaviourList() { return W().behaviours; }
int& CallbackDepth() { return W().callback_depth; }

// Runs Start once for each behaviour that is awake, enabled and active; the others are looked at
// again on the next call. The list is walked by index because a Start may add behaviours and so
// move the storage. Those additions are reached in this same pass.
void StartPendingBehaviours() {
  auto& list = W().behaviours;
  for (size_t i = 0; i < list.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(ResolveComponent(list[i]));
    if (!b || b->started_ || !b->awoken_ || !b->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is logged once and not repeated on the next
    // pass.
    b->started_ = true;
    CallbackScope scope;
    try {
      b->Start();
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  FreeDeferred();
}

void FreeDeferred() {
  World& w = W();
  if (w.callback_depth > 0) return;
  // Both lists are moved out before their contents are freed, because a destructor may destroy
  // more objects and append to them. The loop repeats until a round adds nothing.
  while (!w.deferred_objects.empty() || !w.deferred_components.empty()) {
    auto objs = std::move(w.deferred_objects);
    auto comps = std::move(w.deferred_components);
    w.deferred_objects.clear();
    w.deferred_components.clear();
  }
  auto& list = w.behaviours;
  // Drops ids that no longer resolve. Short lists are left alone, as a stale entry costs
  // StartPendingBehaviours only a failed lookup.
  if (list.size() > 64) {
    std::erase_if(list, [](ObjectId id) { return ResolveComponent(id) == nullptr; });
  }
}

// Roots marked to survive scene loads go too, and so does a root that an OnDestroy creates
// meanwhile, as the loop runs until none is left. The slot table is kept, so handles from before
// still answer null.
void DestroyAllObjects() {
  World& w = W();
  while (!w.roots.empty()) GameObject::Destroy(w.roots.back());
  FreeDeferred();
  w.behaviours.clear();
  w.active_scene.clear();
  w.loaded_scenes.clear();
}

}  // namespace detail

/* LAYERS */

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (LT().names[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return "";
  return LT().names[layer];
}

void Layers::Define(int layer, std::string name) {
  if (layer < 0 || layer >= 32) return;
  LT().names[layer] = std::move(name);
}

/* COMPONENTS */

int detail::NextInstanceID() {
  // Never reset: a script or a sort table may still hold an old id.
  static int next = 0;
  return ++next;
}

Component::Component() : instance_id_(detail::NextInstanceID()) {}
Component::~Component() = default;

// The new flag is stored in either case, but the call-backs run only for an awoken behaviour on an
// active object. Otherwise SendActivation reads the flag when the object next becomes active.
void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy() || !awoken_) return;
  detail::CallbackScope scope;
  if (e)
    OnEnable();
  else
    OnDisable();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

// A second registration under the same name replaces the first.
void ComponentRegistry::Register(std::string name, Factory f) { Factories()[std::move(name)] = std::move(f); }
bool ComponentRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  return it->second();
}

/* GAME OBJECTS */

GameObject::GameObject(std::string name) : instance_id_(detail::NextInstanceID()), name_(std::move(name)) {}
GameObject::~GameObject() = default;

// The object and its transform get separate slots, so a handle to one does not resolve as the
// other. The new object becomes the last child of `parent`, or the last root when that is null.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  go->id_ = RegisterSlot(go, true);
  go->transform_->game_object_ = go;
  go->transform_->id_ = RegisterSlot(go->transform_, false);
  W().owned[go->id_.index] = std::move(owned);
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
  } else {
    W().roots.push_back(go);
  }
  return go;
}

// Ignores null, an object already being destroyed, and one that is unlinked but still waiting to
// be freed.
void GameObject::Destroy(GameObject* go) {
  if (!go || go->destroying_ || !detail::ResolveObject(go->id_)) return;
  go->DestroyNow();
  detail::FreeDeferred();
}

void GameObject::DestroyNow() {
  // Set first, so that a Destroy of this object from one of its own call-backs below returns at
  // once.
  destroying_ = true;
  // Children first, last to first, so sibling indices stay valid.
  while (!children_.empty()) children_.back()->DestroyNow();
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) {
      detail::CallbackScope scope;
      try {
        if (b->enabled_ && activeInHierarchy()) b->OnDisable();
        b->OnDestroy();
      } catch (const std::exception& e) {
        LogException(e.what());
      }
    }
  }
  // A child made by an OnDestroy above goes too, or it would outlive its parent.
  while (!children_.empty()) children_.back()->DestroyNow();
  // Slots are released only after the OnDestroy calls, so a component can still reach its siblings
  // through handles in its own OnDestroy.
  for (auto& c : components_) {
    c->destroyed_ = true;
    UnregisterSlot(c->id_);
  }
  transform_->destroyed_ = true;
  UnregisterSlot(transform_->id_);
  World& w = W();
  // For a child, this erase is what shrinks the parent's `children_` and so ends the parent's
  // loops above.
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else {
    std::erase(w.roots, this);
  }
  UnregisterSlot(id_);
  // The slot index is free again by now, and it is also the key in `owned`. No call-back runs
  // before the erase, so no new object can take the key while the old entry is still there.
  auto it = w.owned.find(id_.index);
  if (it != w.owned.end()) {
    auto keep = std::move(it->second);
    w.owned.erase(it);
    w.deferred_objects.push_back(std::move(keep));
  }
}

void GameObject::DestroyComponent(Component* c) {
  if (!c || c->destroyed_ || !c->game_object_) return;
  GameObject* go = c->game_object_;
  ERR_FAIL_COND(c == go->transform_, "the transform of " + go->name_ + " cannot be destroyed");
  if (auto* b = dynamic_cast<Behaviour*>(c); b && b->awoken_) {
    detail::CallbackScope scope;
    try {
      if (b->enabled_ && go->activeInHierarchy()) b->OnDisable();
      b->OnDestroy();
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  c->destroyed_ = true;
  UnregisterSlot(c->id_);
  // Looked up only now, because the call-backs may have changed the component list. Ownership
  // moves to the deferred list before the entry is erased, so the erase does not delete a
  // component that may still be running.
  auto it =
      std::find_if(go->components_.begin(), go->components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != go->components_.end()) {
    W().deferred_components.push_back(std::move(*it));
    go->components_.erase(it);
  }
  detail::FreeDeferred();
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  while (go->parent_) go = go->parent_;  // applies to the root, as engines do
  go->dont_destroy_ = true;
}

// Returns a copy, so creating or destroying roots does not disturb a caller's loop over it.
std::vector<GameObject*> GameObject::Roots() { return W().roots; }

// For "A/B/C", a root named "A" is searched for "B/C". Roots may share a name, so each match is
// tried until one has the rest of the path. Inactive objects are found too.
GameObject* GameObject::Find(std::string_view path) {
  if (path.empty()) return nullptr;
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : W().roots) {
    if (r->name_ != first) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* f = r->FindChild(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

// Objects destroyed but not yet freed are not counted, as they have already left `owned`.
size_t GameObject::LiveCount() { return W().owned.size(); }

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->active_) return false;
  return !destroying_;
}

// The call-backs follow the effective state, not the flag. Under an inactive parent both readings
// are false, so only the flag changes, and the object is told once the parent is activated.
void GameObject::SetActive(bool a) {
  if (active_ == a) return;
  bool was = activeInHierarchy();
  active_ = a;
  bool now = activeInHierarchy();
  if (was != now) SendActivation(now);
}

void GameObject::SendActivation(bool becameActive) {
  // A call-back may destroy this object, so the loop and the step down to the children both test a
  // handle to it.
  Handle<GameObject> self(id_);
  for (size_t i = 0; i < components_.size() && self; ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || b->destroyed_) continue;
    detail::CallbackScope scope;
    try {
      if (becameActive) {
        // Awake belongs to the first activation only, while OnEnable comes with later ones too.
        // The flag is set before the call, so an Awake that throws is not run again.
        if (!b->awoken_) {
          b->awoken_ = true;
          b->Awake();
        }
        // Tested again because Awake may have disabled the behaviour, or deactivated or destroyed
        // the object.
        if (b->enabled_ && self && activeInHierarchy()) b->OnEnable();
      } else if (b->awoken_ && b->enabled_) {
        b->OnDisable();
      }
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  if (!self) return;
  // A copy, since call-backs may add, remove or move children during the loop.
  auto kids = children_;
  for (GameObject* ch : kids) {
    if (!detail::ResolveObject(ch->id_)) continue;
    // A child switched off by its own flag was inactive before and stays so, and there is nothing
    // to tell it.
    if (ch->active_) ch->SendActivation(becameActive);
  }
}

// Swaps in another transform while the object keeps its local position, rotation and scale. The
// new one gets its own slot, so handles to the old one answer null from then on.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform& old = *transform_;
  t->game_object_ = this;
  t->id_ = RegisterSlot(t.get(), false);
  t->local_position_ = old.local_position_;
  t->local_rotation_ = old.local_rotation_;
  t->local_scale_ = old.local_scale_;
  old.destroyed_ = true;
  UnregisterSlot(old.id_);
  transform_ = t.get();
  // `previous` keeps a replaced derived transform alive past OnReplaced, which still receives it
  // as `old`.
  std::unique_ptr<Transform> previous = std::exchange(derived_transform_, std::move(t));
  transform_->OnReplaced(old);
  // A replaced derived one is freed like any destroyed component: a
  // call-back may still be using it.
  if (previous) {
    W().deferred_components.push_back(std::move(previous));
    detail::FreeDeferred();
  }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  if (auto* t = dynamic_cast<Transform*>(c.get())) {
    // Both pointers name one object, so `c` gives up ownership before the new unique_ptr takes it;
    // otherwise it would be deleted twice. A transform does not enter `components_`.
    c.release();
    ReplaceTransform(std::unique_ptr<Transform>(t));
    return;
  }
  Component* raw = c.get();
  raw->game_object_ = this;
  raw->id_ = RegisterSlot(raw, false);
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    W().behaviours.push_back(raw->id_);
    // On an inactive object Awake waits for SendActivation. DocumentBuilder relies on this to set
    // up components and references before any Awake runs.
    if (activeInHierarchy()) {
      Handle<Component> h(raw->id_);
      detail::CallbackScope scope;
      try {
        b->awoken_ = true;
        b->Awake();
        // The handle tells whether Awake destroyed this very component.
        if (h && b->enabled_ && activeInHierarchy()) b->OnEnable();
      } catch (const std::exception& e) {
        LogException(e.what());
      }
    }
  }
}

// Fields are read before Attach, so Awake already sees them. When Deserialize throws, the error is
// logged and the component is attached anyway, with whatever it had read. Null means the type is
// not registered.
Component* GameObject::AddComponentByName(std::string_view type, const nlohmann::json& fields) {
  auto c = ComponentRegistry::Create(type);
  if (!c) return nullptr;
  Component* raw = c.get();
  if (fields.is_object()) {
    raw->fields_ = fields;
    try {
      raw->Deserialize(fields);
    } catch (const std::exception& e) {
      LogError(std::string("component fields of ") + std::string(type) + ": " + e.what());
    }
  }
  Attach(std::move(c));
  return raw;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf counts an object as its own child, so this also refuses making an object its own
  // parent.
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // World values are computed through the parent links, so they have to be read before the links
  // change.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  bool was = activeInHierarchy();
  World& w = W();
  if (parent_)
    std::erase(parent_->children_, this);
  else
    std::erase(w.roots, this);
  parent_ = parent;
  if (parent)
    parent->children_.push_back(this);
  else
    w.roots.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // Example: world scale 6 under a parent of world scale 2 gives local scale 3. On an axis where
    // the parent's scale is zero the result is 0, which avoids a division by zero.
    Vector3 ps = parent ? parent->lossyScale() : Vector3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    transform_->local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // Moving under an inactive parent, or out from one, changes the effective state although the
  // object's own flag stays as it was.
  bool now = activeInHierarchy();
  if (was != now) SendActivation(now);
}

GameObject* GameObject::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : W().roots;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int i) {
  auto& list = parent_ ? parent_->children_ : W().roots;
  const int n = static_cast<int>(list.size());
  if (n == 0) return;
  // An index out of range lands on the nearest end; SetAsLastSibling passes the list size and gets
  // n - 1.
  const int target = std::clamp(i, 0, n - 1);
  // Looked for outward from the target place: a re-sort moves objects a
  // short way, so the move costs the distance, not the list.
  int j = -1;
  for (int d = 0; j < 0 && (target - d >= 0 || target + d < n); ++d) {
    if (target - d >= 0 && list[static_cast<size_t>(target - d)] == this)
      j = target - d;
    else if (target + d < n && list[static_cast<size_t>(target + d)] == this)
      j = target + d;
  }
  if (j < 0) return;
  auto at = [&](int k) { return list.begin() + k; };
  // Only the span between the two places shifts. In [A, B, C, D], moving A to 2 gives [B, C, A,
  // D], and moving D to 1 gives [A, D, B, C].
  if (j < target)
    std::rotate(at(j), at(j + 1), at(target + 1));
  else if (j > target)
    std::rotate(at(target), at(j), at(j + 1));
}

void GameObject::SetAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : W().roots;
  SetSiblingIndex(static_cast<int>(list.size()));
}

// Goes down one level per path part and takes the first child with that name, without trying a
// later one. With two children "Arm" of which only the second has a "Hand", "Arm/Hand" finds
// nothing.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* ch : cur->children_)
      if (ch->name_ == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  // An empty path answers null, not the object itself.
  return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

bool GameObject::IsChildOf(const GameObject* other) const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (g == other) return true;
  return false;
}

// Parent scale is applied first, then parent rotation, then parent position. A local x of 3 under
// an unrotated parent at x 10 with scale 2 gives 16. Nothing is cached, so each call walks up the
// ancestors.
Vector3 GameObject::position() const {
  if (!parent_) return transform_->local_position_;
  return parent_->position() +
         parent_->rotation().Rotate(Vector3::Scale(parent_->lossyScale(), transform_->local_position_));
}

// Undoes the steps of position() in reverse order. World x 16 under an unrotated parent at 10 with
// scale 2 leaves 6, then local 3. Negating x, y and z inverts a quaternion only when it has unit
// length.
void GameObject::SetPosition(Vector3 world) {
  if (!parent_) {
    transform_->local_position_ = world;
    return;
  }
  Quaternion pr = parent_->rotation();
  Quaternion inv{-pr.x, -pr.y, -pr.z, pr.w};
  Vector3 d = inv.Rotate(world - parent_->position());
  Vector3 ps = parent_->lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  transform_->local_position_ = {div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)};
}

Quaternion GameObject::rotation() const {
  return parent_ ? parent_->rotation() * transform_->local_rotation_ : transform_->local_rotation_;
}

void GameObject::SetRotation(Quaternion world) {
  if (!parent_) {
    transform_->local_rotation_ = world;
    return;
  }
  Quaternion pr = parent_->rotation();
  // Chosen so that the parent's rotation times this local one gives `world` again in rotation().
  transform_->local_rotation_ = Quaternion{-pr.x, -pr.y, -pr.z, pr.w} * world;
}

// Scales are multiplied per axis up the chain, and rotations between the levels are left out.
Vector3 GameObject::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), transform_->local_scale_) : transform_->local_scale_;
}

/* DOCUMENTS */

namespace {

// A missing value or one of the wrong shape gives `def`. The elements must be numbers, or
// get<float> throws; ValidateNode checks for that.
Vector3 ReadVec3(const nlohmann::json& j, Vector3 def) {
  if (!j.is_array() || j.size() != 3) return def;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Answers an empty string for a valid node, otherwise the first problem with its place.
// "objects/0/2" is the third child of the first object. Unknown component types and layers out of
// range pass here and are logged while building.
std::string ValidateNode(const nlohmann::json& n, const std::string& where) {
  if (!n.is_object()) return where + ": object expected";
  if (n.contains("name") && !n["name"].is_string()) return where + ": name must be a string";
  for (const char* k : {"position", "rotation", "scale"}) {
    if (!n.contains(k)) continue;
    const auto& v = n[k];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      return where + ": " + k + " must be three numbers";
  }
  if (n.contains("layer") && !n["layer"].is_string() && !n["layer"].is_number_integer())
    return where + ": layer must be a name or a number";
  if (n.contains("components")) {
    if (!n["components"].is_array()) return where + ": components must be an array";
    for (auto& c : n["components"])
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return where + ": a component needs a type name";
  }
  if (n.contains("children")) {
    if (!n["children"].is_array()) return where + ": children must be an array";
    int i = 0;
    for (auto& ch : n["children"]) {
      auto e = ValidateNode(ch, where + "/" + std::to_string(i++));
      if (!e.empty()) return e;
    }
  }
  return "";
}

}  // namespace

std::string SceneDocument::Validate(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    return "document needs an \"objects\" array";
  int i = 0;
  for (auto& n : j["objects"]) {
    auto e = ValidateNode(n, "objects/" + std::to_string(i++));
    if (!e.empty()) return e;
  }
  return "";
}

namespace {

// A reference field noted while building, since its target may be a node that does not exist yet.
// The handle lets a component destroyed in the meantime be skipped.
struct PendingReference {
  Handle<Component> component;
  std::string field;
  nlohmann::json target;
  std::string owner;
};

}  // namespace

// Builds the node inactive; the caller activates `top` nodes once the
// references of the whole document are resolved.
struct detail::DocumentBuilder {
  static GameObject* BuildNode(const nlohmann::json& node, GameObject* parent,
                               std::vector<PendingReference>& refs, bool top) {
    std::string name = node.value("name", std::string("GameObject"));
    GameObject* go = GameObject::Create(name, parent);
    bool active = node.value("active", true);
    // Inactive before any component is added, so Attach does not run Awake yet.
    go->active_ = false;
    if (node.contains("layer")) {
      const auto& l = node["layer"];
      // An unknown name gives -1 and so ends in the same warning as a number out of range; the
      // object then keeps its default layer.
      int layer = l.is_string() ? Layers::NameToLayer(l.get<std::string>()) : l.get<int>();
      if (layer < 0 || layer >= 32) {
        LogWarning("unknown layer in document: " + l.dump());
      } else {
        go->layer_ = layer;
      }
    }
    go->SetLocalPosition(ReadVec3(node.value("position", nlohmann::json()), {}));
    go->SetLocalRotation(Quaternion::Euler(ReadVec3(node.value("rotation", nlohmann::json()), {})));
    go->SetLocalScale(ReadVec3(node.value("scale", nlohmann::json()), {1, 1, 1}));
    if (!parent && node.value("dontDestroyOnLoad", false)) go->dont_destroy_ = true;
    if (auto it = node.find("components"); it != node.end()) {
      for (auto& c : *it) {
        std::string type = c.value("type", std::string());
        nlohmann::json fields = c.value("fields", nlohmann::json::object());
        Component* added = go->AddComponentByName(type, fields);
        if (!added) {
          LogError("unknown component type \"" + type + "\" on " + name);
          continue;
        }
        if (!fields.is_object()) continue;
        // A reference is an object with exactly one member, such as {"$ref": "Player/Hand"}. One
        // with further members counts as plain data.
        for (auto& [k, v] : fields.items())
          if (v.is_object() && v.size() == 1 && (v.contains("$ref") || v.contains("$asset")))
            refs.push_back(PendingReference{Handle<Component>(added), k, v, type + " on " + name});
      }
    }
    if (auto it = node.find("children"); it != node.end())
      for (auto& ch : *it) BuildNode(ch, go, refs, false);
    // The parent is still inactive at this point, so for a nested node this only sets the flag.
    // Its Awake comes when the top object is activated.
    if (!top && active) go->SetActive(true);
    return go;
  }
};

namespace {

// Searches only the objects built from this document, so a like-named object elsewhere in the
// world is not picked up. The first path part has to name a top object.
GameObject* FindInDocument(const std::vector<Handle<GameObject>>& tops, const std::string& path) {
  auto slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto& h : tops) {
    GameObject* go = h.Get();
    if (!go || go->name() != first) continue;
    if (slash == std::string::npos) return go;
    if (GameObject* found = go->FindChild(std::string_view(path).substr(slash + 1))) return found;
  }
  return nullptr;
}

// Builds every node, resolves the document's references, then activates
// the top objects (their Awake sees the references already set).
std::vector<Handle<GameObject>> InstantiateDocument(const std::vector<const nlohmann::json*>& nodes,
                                                    GameObject* parent) {
  std::vector<PendingReference> refs;
  std::vector<Handle<GameObject>> tops;
  for (const auto* n : nodes)
    tops.push_back(detail::DocumentBuilder::BuildNode(*n, parent, refs, true)->handle());
  // Runs when the whole tree exists, so a reference may point forward to a later node. One that
  // finds neither object nor asset is logged and its component gets no OnReference.
  for (auto& r : refs) {
    Component* c = r.component.Get();
    if (!c) continue;
    SceneReference ref;
    std::string what;
    if (auto p = r.target.find("$ref"); p != r.target.end()) {
      what = p->is_string() ? p->get<std::string>() : p->dump();
      if (p->is_string()) ref.object = FindInDocument(tops, what);
    } else {
      auto a = r.target.find("$asset");
      what = a->is_string() ? a->get<std::string>() : a->dump();
      if (a->is_string()) ref.asset = DocumentAssets::Find(what);
    }
    if (!ref.object && !ref.asset) {
      LogWarning("unresolved reference " + r.field + " of " + r.owner + ": " + what);
      continue;
    }
    detail::CallbackScope scope;
    try {
      c->OnReference(r.field, ref);
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  // `tops` runs parallel to `nodes`. An earlier object's Awake may have destroyed a later one,
  // which then resolves to null and is skipped.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (GameObject* go = tops[i].Get(); go && nodes[i]->value("active", true)) go->SetActive(true);
  return tops;
}

std::map<std::string, std::any>& PublishedAssets() {
  static std::map<std::string, std::any> m;
  return m;
}

}  // namespace

void DocumentAssets::Publish(const std::string& name, std::any value) {
  PublishedAssets()[name] = std::move(value);
}
void DocumentAssets::Remove(const std::string& name) { PublishedAssets().erase(name); }
// The pointer refers to the stored entry: Publish under the same name changes the value behind it,
// and Remove ends its life.
const std::any* DocumentAssets::Find(const std::string& name) {
  auto& m = PublishedAssets();
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

// May answer null, as the new object can be destroyed by its own call-backs during activation.
GameObject* InstantiateNode(const nlohmann::json& node, GameObject* parent) {
  return InstantiateDocument({&node}, parent).front().Get();
}

// Uses the first object only. The "objects" key has to be there, because indexing a const json
// does not add a missing one.
GameObject* InstantiateTemplate(const SceneDocument& doc, GameObject* parent) {
  const auto& objs = doc.json["objects"];
  if (objs.empty()) return nullptr;
  return InstantiateNode(objs[0], parent);
}

// Writes the keys that BuildNode reads, with local values and the layer as a number. The mark for
// surviving scene loads is not written, so a copy starts without it.
nlohmann::json SerializeNode(const GameObject* go) {
  nlohmann::json n;
  n["name"] = go->name();
  n["active"] = go->activeSelf();
  n["layer"] = go->layer();
  auto p = go->localPosition();
  auto r = go->localEulerAngles();
  auto s = go->localScale();
  n["position"] = {p.x, p.y, p.z};
  n["rotation"] = {r.x, r.y, r.z};
  n["scale"] = {s.x, s.y, s.z};
  n["components"] = nlohmann::json::array();
  // A transform with a type name goes in as the first component, so rebuilding replaces the plain
  // transform before other components are attached.
  if (std::string t = go->transform()->TypeName(); !t.empty())
    n["components"].push_back({{"type", t}, {"fields", go->transform()->Serialize()}});
  for (auto& c : go->components()) {
    std::string t = c->TypeName();
    if (t.empty()) continue;  // only registered types can be rebuilt
    n["components"].push_back({{"type", t}, {"fields", c->Serialize()}});
  }
  n["children"] = nlohmann::json::array();
  for (auto* ch : go->children()) n["children"].push_back(SerializeNode(ch));
  return n;
}

// Copies by writing the tree to JSON and building it again, so a component's copy holds only what
// its Serialize gives. The original may be inactive; the copy then is too if its own flag is off.
GameObject* Instantiate(const GameObject* original, GameObject* parent) {
  if (!original) return nullptr;
  nlohmann::json n = SerializeNode(original);
  return InstantiateNode(n, parent);
}

void SceneManager::LoadScene(const std::string& name, const SceneDocument& doc, LoadSceneMode mode) {
  World& w = W();
  if (mode == LoadSceneMode::Single) {
    // A copy, because Destroy removes entries from `w.roots`. The scene names change only after
    // the loop, so an OnDestroy still sees the old ones.
    auto roots = w.roots;
    for (GameObject* r : roots)
      if (detail::ResolveObject(r->id_) && !r->dont_destroy_) GameObject::Destroy(r);
    w.active_scene = name;
    w.loaded_scenes.clear();
    w.scene_roots.clear();
  }
  // Listed before the objects are built, so an Awake already finds the scene among the loaded
  // ones. An additive load leaves the active scene as it is.
  w.loaded_scenes.push_back(name);
  std::vector<const nlohmann::json*> nodes;
  for (auto& n : doc.json["objects"]) nodes.push_back(&n);
  std::vector<ObjectId> roots;
  // Roots that did not live through their own activation are left out of the record.
  for (auto& h : InstantiateDocument(nodes, nullptr))
    if (h) roots.push_back(h.id());
  w.scene_roots.emplace_back(name, std::move(roots));
}

bool SceneManager::UnloadScene(const std::string& name) {
  World& w = W();
  auto it = std::find(w.loaded_scenes.begin(), w.loaded_scenes.end(), name);
  if (it == w.loaded_scenes.end()) return false;
  // Removes a single entry, so a scene loaded twice stays listed until it is unloaded again.
  w.loaded_scenes.erase(it);
  // The ids are moved out before anything is destroyed, because an OnDestroy may load or unload
  // scenes and change `scene_roots`.
  std::vector<ObjectId> roots;
  for (auto r = w.scene_roots.begin(); r != w.scene_roots.end(); ++r)
    if (r->first == name) {
      roots = std::move(r->second);
      w.scene_roots.erase(r);
      break;
    }
  // The longest-loaded scene left takes over. `name` may be the reference that ActiveSceneName
  // returned, which this assignment changes, so it must not be read afterwards.
  if (name == w.active_scene) w.active_scene = w.loaded_scenes.empty() ? "" : w.loaded_scenes.front();
  // Objects moved out of the scene (under another root, or kept across
  // loads) are no longer its own.
  for (ObjectId id : roots) {
    GameObject* go = detail::ResolveObject(id);
    if (go && !go->parent() && !go->dontDestroyOnLoad()) GameObject::Destroy(go);
  }
  return true;
}

// The reference follows later scene changes; copy the string to keep the present name.
const std::string& SceneManager::ActiveSceneName() { return W().active_scene; }
std::vector<std::string> SceneManager::LoadedScenes() { return W().loaded_scenes; }

}  // namespace engine
