// UI toolkit objects: the base object and the container. Nothing is drawn:
// an object keeps what a user or a test would see (position, size,
// visibility, its children, controllers and transitions).
//
// Objects are shared (the script and the display list hold them); a child
// knows its parent weakly, so a disposed container never leaves a dangling
// parent pointer.
//
// How a game class plugs in: derive from GComponent (or GButton), register
// it for the item's URL with UIObjectFactory::SetPackageItemExtension
// (engine/ui/ui_object_factory.h), and override ConstructFromXML. The
// toolkit calls it once, when it builds the component from its package
// description, with the children, controllers and transitions already
// built; call the base first, then look the children up by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mathf.h"

#include <nlohmann/json.hpp>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/ui/events.h"

namespace engine::ui {

class GComponent;
class GGroup;
class Controller;
class Transition;
class PackageItem;

/// What follows what when a relation's target changes size.
enum class RelationType : int {
  Width = 0,   // the width follows the target's width changes
  Height = 1,  // the height follows the target's height changes
  Size = 2,    // both
};

class GObject : public RefObject {
 public:
  GObject() = default;
  ~GObject() override = default;
  GObject(const GObject&) = delete;
  GObject& operator=(const GObject&) = delete;

  std::string name;
  /// Free slot for the game (the toolkit never reads it).
  engine::Object data;

  /* HIERARCHY */

  /// The container holding this object, or null.
  std::shared_ptr<GComponent> parent() const { return parent_.lock(); }
  /// Leaves the parent container; nothing without one.
  void RemoveFromParent();
  /// True when the object is below the UI root (GRoot), directly or not.
  bool onStage() const;
  /// The package item this object was built from, or null.
  const std::shared_ptr<PackageItem>& packageItem() const { return package_item_; }
  /// Set by the toolkit when it builds the object from an item.
  void SetPackageItem(std::shared_ptr<PackageItem> item) { package_item_ = std::move(item); }
  /// "ui://" + package id + item id of the item this was built from, or "".
  std::string resourceURL() const;

  /* GEOMETRY */

  float x() const { return x_; }
  float y() const { return y_; }
  void SetX(float v) { SetXY(v, y_); }
  void SetY(float v) { SetXY(x_, v); }
  void SetXY(float x, float y);
  float z() const { return z_; }
  /// x, y and z at once (non-finite values as 0).
  void SetPosition(float x, float y, float z);
  engine::Vector3 position() const { return {x_, y_, z_}; }
  /// A stage point (screen pixels, y down) in this object's own space:
  /// undoes the positions and scales from the root down to this object,
  /// the root's content scale included. A zero scale maps to 0.
  engine::Vector2 GlobalToLocal(engine::Vector2 global) const;
  float width() const { return width_; }
  float height() const { return height_; }
  void SetWidth(float v) { SetSize(v, height_); }
  void SetHeight(float v) { SetSize(width_, v); }
  /// Resizes; objects related to this one follow the change. A NaN or
  /// negative size is taken as 0.
  virtual void SetSize(float width, float height);
  float scaleX() const { return scale_x_; }
  float scaleY() const { return scale_y_; }
  void SetScale(float sx, float sy);
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }

  /* RELATIONS */

  /// Makes this object follow `target`'s size changes from now on (the
  /// difference between the two sizes is kept). A relation to oneself or
  /// to null is ignored; adding the same relation twice keeps one.
  void AddRelation(const std::shared_ptr<GObject>& target, RelationType type);
  void RemoveRelation(const std::shared_ptr<GObject>& target, RelationType type);
  /// Number of relations this object keeps (tests).
  int relationCount() const { return static_cast<int>(relations_.size()); }

  /* VISIBILITY */

  /// The object's own switch.
  bool visible() const { return visible_; }
  void SetVisible(bool v);
  /// Own switch and the switches of the groups holding the object.
  bool internalVisible() const;
  /// Shown to the user: on stage, and it, its groups and every container
  /// above it visible.
  bool IsShown() const;
  /// The group holding this object, or null.
  std::shared_ptr<GGroup> group() const { return group_.lock(); }
  void SetGroup(const std::shared_ptr<GGroup>& g) { group_ = g; }

  /* EVENTS AND LIFE */

  /// Click listeners (a button fires them; other objects only when asked).
  EventListener& onClick() { return on_click_; }
  /// Leaves the parent and releases the object's content; later calls do nothing.
  virtual void Dispose();
  bool isDisposed() const { return disposed_; }
  /// Id of the object's display container, unique in the process and
  /// never reused (a key for per-object records).
  int containerId() const { return container_id_; }
  std::string ToString() const override { return name.empty() ? "GObject" : name; }

  /// The toolkit's own set-up from a child's description in its package
  /// (position, size, visibility, ...); subclasses read their own keys.
  virtual void SetupFromDescription(const nlohmann::json& desc);

  /// This object as a T, or null (shares ownership).
  template <class T>
  std::shared_ptr<T> As() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

 protected:
  /// Releases what the object shows (called once by Dispose).
  virtual void OnDispose() {}
  /// Called after a size change, before related objects follow.
  virtual void OnSizeChanged() {}

 private:
  friend class GComponent;
  friend class UIPackage;
  struct Relation {
    std::weak_ptr<GObject> target;
    RelationType type;
    float target_width, target_height;  // the target's size last seen
  };
  void FollowTarget(const GObject& target);

  std::weak_ptr<GComponent> parent_;
  std::weak_ptr<GGroup> group_;
  std::shared_ptr<PackageItem> package_item_;
  std::vector<Relation> relations_;
  std::vector<std::weak_ptr<GObject>> dependents_;  // objects with a relation to this one
  EventListener on_click_{"onClick"};
  float x_ = 0, y_ = 0, z_ = 0, width_ = 0, height_ = 0;
  int container_id_ = NextContainerId();
  static int NextContainerId();
  float scale_x_ = 1, scale_y_ = 1, alpha_ = 1;
  bool visible_ = true;
  bool disposed_ = false;
};

class GComponent : public GObject {
 public:
  /* CHILDREN */

  /// Appends `child`, taking it from its previous parent.
  void AddChild(const std::shared_ptr<GObject>& child);
  /// Inserts `child` at `index` (clamped to 0..numChildren).
  void AddChildAt(const std::shared_ptr<GObject>& child, int index);
  /// Removes `child` when it is a child; with dispose, disposes it too.
  void RemoveChild(GObject* child, bool dispose = false);
  /// Removes (and with dispose disposes) every child.
  void RemoveChildren(bool dispose = false);
  int numChildren() const { return static_cast<int>(children_.size()); }
  std::shared_ptr<GObject> GetChildAt(int index) const;
  int GetChildIndex(const GObject* child) const;
  /// The first direct child named `name`, or null.
  std::shared_ptr<GObject> GetChild(const std::string& name) const;
  /// The first direct child named `name`; a missing one is a CHECK failure
  /// (for children the game's own built-in packages must have).
  std::shared_ptr<GObject> RequireChild(const std::string& name) const;
  /// The first direct child named `name` that is a T, or null.
  template <class T>
  std::shared_ptr<T> GetChildAs(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(GetChild(name));
  }
  /// Like GetChildAs, but a missing child or one of another kind is a CHECK failure.
  template <class T>
  std::shared_ptr<T> RequireChildAs(const std::string& name) const {
    auto c = std::dynamic_pointer_cast<T>(RequireChild(name));
    CheckKind(c != nullptr, name);
    return c;
  }
  /// Depth-first search of the descendants by name, or null.
  std::shared_ptr<GObject> FindDescendant(const std::string& name) const;
  const std::vector<std::shared_ptr<GObject>>& children() const { return children_; }

  /* CONTROLLERS AND TRANSITIONS */

  int numControllers() const { return static_cast<int>(controllers_.size()); }
  /// By index, or null outside 0..numControllers-1.
  std::shared_ptr<Controller> GetControllerAt(int index) const;
  std::shared_ptr<Controller> GetController(const std::string& name) const;
  /// By index; a missing one is a CHECK failure (built-in packages).
  std::shared_ptr<Controller> RequireControllerAt(int index) const;
  void AddController(const std::shared_ptr<Controller>& c);
  int numTransitions() const { return static_cast<int>(transitions_.size()); }
  /// By index, or null outside 0..numTransitions-1.
  std::shared_ptr<Transition> GetTransitionAt(int index) const;
  std::shared_ptr<Transition> GetTransition(const std::string& name) const;
  /// By index; a missing one is a CHECK failure (built-in packages).
  std::shared_ptr<Transition> RequireTransitionAt(int index) const;
  void AddTransition(const std::shared_ptr<Transition>& t);

  /* SIZE */

  /// Gives the component the UI root's size.
  void MakeFullScreen();

  /* CONSTRUCTION */

  /// The construction hook: called once when the toolkit has built this
  /// component from its package item `xml` (the item's description; our
  /// packages are JSON), children, controllers and transitions included.
  /// The base does nothing; an override calls it first.
  virtual void ConstructFromXML(const nlohmann::json& xml);

  /// Disposes the children, stops the transitions, then the container.
  void Dispose() override;

 private:
  static void CheckKind(bool ok, const std::string& name);
  std::vector<std::shared_ptr<GObject>> children_;
  std::vector<std::shared_ptr<Controller>> controllers_;
  std::vector<std::shared_ptr<Transition>> transitions_;
};

}  // namespace engine::ui
