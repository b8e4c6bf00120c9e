// Scene objects, transforms, components and behaviours.
//
// The scene graph owns every GameObject and its components. Anything kept
// beyond the current call holds a Handle, which checks a generation number:
// once the object is destroyed the handle answers null, never a dangling
// pointer. Destruction is immediate and recursive (children first get
// OnDestroy after their parent's, all before Destroy returns).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Component;

/// What a document field that refers elsewhere resolved to: an object of
/// the same document ({"$ref": "Root/Child"}) or a published document
/// asset ({"$asset": "name"}).
struct SceneReference {
  GameObject* object = nullptr;
  const std::any* asset = nullptr;
};

/* HANDLES */

/// Index and generation of a live engine object in the slot table.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

namespace detail {
struct DocumentBuilder;
void StartPendingBehaviours();
GameObject* ResolveObject(ObjectId id);
Component* ResolveComponent(ObjectId id);

/// True while the object or component of `id` lives.
bool IsLive(ObjectId id);
}  // namespace detail

/// A generation-checked reference to a GameObject or Component. The type is
/// checked once, when the handle is made; afterwards an access only checks
/// the generation and answers the stored pointer.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  explicit Handle(ObjectId id);
  Handle(T* p);
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& o) : id_(o.id_), ptr_(o.ptr_) {}

  /// The object, or null once destroyed.
  T* Get() const { return ptr_ && detail::IsLive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

 private:
  template <class>
  friend class Handle;
  ObjectId id_;
  T* ptr_ = nullptr;
};

/* LAYERS */

struct Layers {
  /// Layer number for a name, -1 when unknown. Built-ins: Default 0,
  /// TransparentFX 1, Ignore Raycast 2, Water 4, UI 5, UGUI 8.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  /// Defines a project layer (8..31).
  static void Define(int layer, std::string name);
};

/* COMPONENTS */

class Component {
 public:
  virtual ~Component();
  GameObject* gameObject() const { return game_object_; }
  ObjectId id() const { return id_; }
  /// A process-wide number of this component, never given to another one.
  int GetInstanceID() const { return instance_id_; }
  /// Registered type name (for documents), or "" for unregistered types.
  virtual std::string TypeName() const { return ""; }
  /// Serialized fields from a scene or template document.
  virtual void Deserialize(const nlohmann::json& fields) { (void)fields; }
  /// Fields for a copy (Instantiate); the last deserialized ones by default.
  virtual nlohmann::json Serialize() const { return fields_; }
  /// A reference field of the document, resolved once the whole document is
  /// built and before any Awake of it; an unresolved one is logged instead.
  virtual void OnReference(const std::string& field, const SceneReference& ref) {
    (void)field;
    (void)ref;
  }

 protected:
  Component();
  nlohmann::json fields_ = nlohmann::json::object();

 private:
  friend class GameObject;
  GameObject* game_object_ = nullptr;
  ObjectId id_;
  int instance_id_;
  bool destroyed_ = false;
};

/// A component carried in an Object (a slot that holds any value): held by
/// handle, so a destroyed component reads as null; the script sees the
/// component under its own type.
class ComponentRef : public RefObject {
 public:
  explicit ComponentRef(Component* c) : h_(c) {}
  Component* Get() const { return h_.Get(); }
  bool Equals(const RefObject& other) const override {
    auto* o = dynamic_cast<const ComponentRef*>(&other);
    return o && o->h_ == h_;
  }
  size_t Hash() const override {
    return std::hash<uint64_t>{}((static_cast<uint64_t>(h_.id().generation) << 32) | h_.id().index);
  }
  std::string ToString() const override { return "Component"; }

 private:
  Handle<Component> h_;
};

/// A component with the engine's life-cycle messages.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Application;
  friend void detail::StartPendingBehaviours();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
};

/// Factory registry: component type name -> constructor.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string name, Factory f);
  static bool Has(std::string_view name);
  static std::unique_ptr<Component> Create(std::string_view name);
};

#define ENGINE_REGISTER_COMPONENT(Type, Name)                                             \
  namespace {                                                                             \
  const bool kRegistered_##Type = [] {                                                    \
    ::engine::ComponentRegistry::Register(Name, [] { return std::make_unique<Type>(); }); \
    return true;                                                                          \
  }();                                                                                    \
  }

/// The local position, rotation and scale of an object. Every object has
/// exactly one, made with it. A type that extends it (a rect transform) is
/// added like any component and takes the place of the current one, with
/// its local values; the one it replaces is destroyed. It is not in
/// components() and cannot be destroyed on its own.
class Transform : public Component {
 public:
  Vector3 localPosition() const { return local_position_; }
  Quaternion localRotation() const { return local_rotation_; }
  Vector3 localScale() const { return local_scale_; }

 protected:
  /// Called once this transform has taken `previous`'s place (its local
  /// values are copied already).
  virtual void OnReplaced(const Transform& previous) { (void)previous; }

 private:
  friend class GameObject;
  Vector3 local_position_;
  Quaternion local_rotation_;
  Vector3 local_scale_{1, 1, 1};
};

namespace detail {
/// The next instance id: 1, 2, 3, ... for the process (no reset, no reuse).
int NextInstanceID();
}  // namespace detail

/* GAME OBJECTS */

GameObject* InstantiateNode(const nlohmann::json& node, GameObject* parent);

class GameObject {
 public:
  /// Creates an active object at the root of the current scene, or under `parent`.
  static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
  /// Destroys the object, its children and components at once; null is ignored.
  static void Destroy(GameObject* go);
  /// Destroys one component at once.
  static void DestroyComponent(Component* c);
  /// Keeps a root object alive across single scene loads.
  static void DontDestroyOnLoad(GameObject* go);
  /// Root objects, in creation order (sibling order).
  static std::vector<GameObject*> Roots();
  /// First root object with this name, then "a/b" paths below roots.
  static GameObject* Find(std::string_view path);
  /// Number of live objects (tests check nothing is left).
  static size_t LiveCount();

  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  ObjectId id() const { return id_; }
  /// A process-wide number of this object, never given to another object
  /// or component.
  int GetInstanceID() const { return instance_id_; }
  Handle<GameObject> handle() { return Handle<GameObject>(id_); }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }
  bool dontDestroyOnLoad() const { return dont_destroy_; }
  std::string tag;

  /* ACTIVITY */

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool a);

  /* TRANSFORM */

  GameObject* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int i) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// Descendant by path "a/b" (names of children at each level).
  GameObject* FindChild(std::string_view path) const;
  /// True when this is `other` or below it.
  bool IsChildOf(const GameObject* other) const;

  /// The transform component (a derived one once added).
  Transform* transform() const { return transform_; }
  Vector3 localPosition() const { return transform_->local_position_; }
  void SetLocalPosition(Vector3 p) { transform_->local_position_ = p; }
  Quaternion localRotation() const { return transform_->local_rotation_; }
  void SetLocalRotation(Quaternion q) { transform_->local_rotation_ = q; }
  Vector3 localEulerAngles() const { return transform_->local_rotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { transform_->local_rotation_ = Quaternion::Euler(e); }
  Vector3 localScale() const { return transform_->local_scale_; }
  void SetLocalScale(Vector3 s) { transform_->local_scale_ = s; }
  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 lossyScale() const;

  /* COMPONENTS */

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Adds a component by registered type name; null when unknown.
  Component* AddComponentByName(std::string_view type, const nlohmann::json& fields = {});
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_base_of_v<Transform, T>) return dynamic_cast<T*>(transform_);
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    if constexpr (std::is_base_of_v<Transform, T>) {
      if (auto* t = dynamic_cast<T*>(transform_)) out.push_back(t);
      return out;
    }
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (auto* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class SceneManager;
  friend class Application;
  friend class Behaviour;
  friend GameObject* InstantiateNode(const nlohmann::json& node, GameObject* parent);
  friend struct detail::DocumentBuilder;
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> c);
  void ReplaceTransform(std::unique_ptr<Transform> t);
  void DestroyNow();
  void SendActivation(bool becameActive);

  ObjectId id_;
  int instance_id_;
  std::string name_;
  bool active_ = true;
  bool dont_destroy_ = false;
  bool destroying_ = false;
  int layer_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // The plain transform lives in the object (no allocation of its own); a
  // derived one replacing it is owned here.
  Transform plain_transform_;
  std::unique_ptr<Transform> derived_transform_;
  Transform* transform_ = &plain_transform_;
};

/* DOCUMENTS */

/// Scenes and object templates are JSON documents:
///   {"objects": [{"name": "...", "active": true, "layer": "UI" | 5,
///                 "position": [x,y,z], "rotation": [x,y,z] (Euler degrees),
///                 "scale": [x,y,z], "dontDestroyOnLoad": false,
///                 "components": [{"type": "Name", "fields": {...}}],
///                 "children": [ ...objects... ]}]}
/// A template document holds exactly one root object. A component field
/// {"$ref": "a/b"} names the object at that path of the same document
/// (first segment: a root of the document) and {"$asset": "name"} a value
/// published with DocumentAssets::Publish; both reach OnReference.
struct SceneDocument {
  nlohmann::json json;
  /// Checks the shape; answers "" or an error text.
  static std::string Validate(const nlohmann::json& j);
};

/// Builds the objects of one document node under `parent`. Unknown component
/// types are logged and skipped.
GameObject* InstantiateNode(const nlohmann::json& node, GameObject* parent);
/// Builds a template's root object (a deep copy of the document).
GameObject* InstantiateTemplate(const SceneDocument& doc, GameObject* parent = nullptr);
/// Deep copy of a live object (its components' serialized fields).
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
/// Document node of a live object.
nlohmann::json SerializeNode(const GameObject* go);

/// Values documents may refer to by name (the settings asset, ...).
class DocumentAssets {
 public:
  static void Publish(const std::string& name, std::any value);
  static void Remove(const std::string& name);
  /// The value, or null when none is published under that name.
  static const std::any* Find(const std::string& name);
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
 public:
  /// Single: destroys every root not kept by DontDestroyOnLoad, then builds
  /// the document; Additive: builds it beside the current objects.
  static void LoadScene(const std::string& name, const SceneDocument& doc, LoadSceneMode mode);
  /// Name of the last scene loaded with Single ("" before).
  static const std::string& ActiveSceneName();
  /// Names of the scenes loaded (active first, then additive ones).
  static std::vector<std::string> LoadedScenes();
  /// Destroys the root objects the scene of that name built (those still
  /// at the root and not kept across loads) and forgets the scene; false
  /// when no such scene is loaded. The awaitable form is in
  /// engine/tasks/scene_unload.h.
  static bool UnloadScene(const std::string& name);
};

template <class T>
Handle<T>::Handle(ObjectId id) : id_(id) {
  if constexpr (std::is_same_v<T, GameObject>) {
    ptr_ = detail::ResolveObject(id);
  } else if constexpr (std::is_same_v<T, Component>) {
    ptr_ = detail::ResolveComponent(id);
  } else {
    ptr_ = dynamic_cast<T*>(detail::ResolveComponent(id));
  }
}

template <class T>
Handle<T>::Handle(T* p) : id_(p ? p->id() : ObjectId{}), ptr_(p) {}

}  // namespace engine
