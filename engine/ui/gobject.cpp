// Ownership: a container holds its children strongly, a child its parent
// weakly. Relations are kept on the follower (target held weakly) and the
// target keeps weak links to its followers, so neither side keeps the
// other alive and a disposed object simply drops out.
#include "engine/ui/gobject.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/ui/controls.h"
#include "engine/ui/groot.h"
#include "engine/ui/uipackage.h"
#include "engine/ui/ui_private.h"

namespace engine::ui {

/* GOBJECT */

void GObject::RemoveFromParent() {
  // RemoveChild already clears parent_ when it finds this object; the reset below covers a
  // container that has expired.
  if (auto p = parent_.lock()) p->RemoveChild(this);
  parent_.reset();
}

// The walk starts at the parent, so the root itself is not on stage by this test and IsShown is
// false for it.
bool GObject::onStage() const {
  for (auto p = parent(); p; p = p->parent())
    if (dynamic_cast<GRoot*>(p.get())) return true;
  return false;
}

std::string GObject::resourceURL() const { return package_item_ ? package_item_->url() : ""; }

void GObject::SetXY(float x, float y) {
  x_ = std::isfinite(x) ? x : 0.f;
  y_ = std::isfinite(y) ? y : 0.f;
}

void GObject::SetPosition(float x, float y, float z) {
  SetXY(x, y);
  z_ = std::isfinite(z) ? z : 0.f;
}

// Runs from the member initialiser of container_id_, so each object draws one number; the first is
// 1 and 0 is not handed out.
int GObject::NextContainerId() {
  static int next = 0;
  return ++next;
}

// Collects the chain from this object up, then undoes it from the outermost down. With a root
// factor of 2, a panel at (10, 0) and this object at (5, 5) with scale 0.5, the point (100, 50)
// becomes (50, 25), then (40, 25), then (70, 40). Off stage there is no root in the chain, so no
// content scale is undone.
engine::Vector2 GObject::GlobalToLocal(engine::Vector2 global) const {
  std::vector<const GObject*> chain;
  for (const GObject* o = this; o; o = o->parent_.lock().get()) chain.push_back(o);
  auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
  engine::Vector2 p = global;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GObject* o = *it;
    if (auto* root = dynamic_cast<const GRoot*>(o)) {
      p = {div(p.x, root->contentScaleFactor()), div(p.y, root->contentScaleFactor())};
      continue;
    }
    p = {div(p.x - o->x_, o->scale_x_), div(p.y - o->y_, o->scale_y_)};
  }
  return p;
}

// A non-finite scale falls back to 1, not to 0 as positions do, so the object keeps its natural
// size. Zero is accepted, which is why GlobalToLocal guards its division.
void GObject::SetScale(float sx, float sy) {
  scale_x_ = std::isfinite(sx) ? sx : 1.f;
  scale_y_ = std::isfinite(sy) ? sy : 1.f;
}

void GObject::SetSize(float width, float height) {
  width = detail::SafeSize(width);
  height = detail::SafeSize(height);
  // An unchanged size ends here: no OnSizeChanged and no walk over the followers.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The new size is stored before this call and before the followers run, since FollowTarget reads
  // width_ and height_ straight from the target.
  OnSizeChanged();
  // Followers may resize their own followers; walk a copy.
  auto followers = dependents_;
  dependents_.erase(
      std::remove_if(dependents_.begin(), dependents_.end(), [](auto& w) { return w.expired(); }),
      dependents_.end());
  for (auto& w : followers)
    if (auto f = w.lock()) f->FollowTarget(*this);
}

// Adds the target's growth since it was last seen to this object's own size. If the target goes
// from 100 to 130 wide, a follower 40 wide with a Width relation becomes 70. A sum below zero ends
// as 0 in SetSize.
void GObject::FollowTarget(const GObject& target) {
  if (disposed_) return;
  float w = width_, h = height_;
  for (auto& r : relations_) {
    auto t = r.target.lock();
    if (t.get() != &target) continue;
    float dw = target.width_ - r.target_width, dh = target.height_ - r.target_height;
    // Both last seen sizes move on whatever the relation type is; otherwise the same change would
    // be added again at the next call.
    r.target_width = target.width_;
    r.target_height = target.height_;
    if (r.type == RelationType::Width || r.type == RelationType::Size) w += dw;
    if (r.type == RelationType::Height || r.type == RelationType::Size) h += dh;
  }
  // One call carries both axes, so this object's own followers see a single step.
  SetSize(w, h);
}

void GObject::AddRelation(const std::shared_ptr<GObject>& target, RelationType type) {
  if (!target || target.get() == this) return;
  for (auto& r : relations_)
    if (r.type == type && r.target.lock() == target) return;
  auto self = std::static_pointer_cast<GObject>(weak_from_this().lock());
  if (!self) return;  // not shared: nothing could follow
  // The target's present size is the starting point, so adding a relation resizes nothing by
  // itself.
  relations_.push_back({target, type, target->width_, target->height_});
  bool known = false;
  for (auto& w : target->dependents_)
    if (w.lock() == self) known = true;
  // One link per follower is enough, whatever its number of relations, because FollowTarget goes
  // through all those that name the target.
  if (!known) target->dependents_.push_back(self);
}

// The target keeps its link to this object; a later FollowTarget then matches nothing and SetSize
// returns on the unchanged size. A null target matches relations of that type whose target has
// expired.
void GObject::RemoveRelation(const std::shared_ptr<GObject>& target, RelationType type) {
  relations_.erase(
      std::remove_if(relations_.begin(), relations_.end(),
                     [&](const Relation& r) { return r.type == type && r.target.lock() == target; }),
      relations_.end());
}

void GObject::SetVisible(bool v) { visible_ = v; }

// Climbs through the groups only; containers are left to IsShown.
bool GObject::internalVisible() const {
  if (!visible_) return false;
  auto g = group();
  return !g || g->internalVisible();
}

bool GObject::IsShown() const {
  if (disposed_ || !internalVisible() || !onStage()) return false;
  for (auto p = parent(); p; p = p->parent())
    if (!p->internalVisible()) return false;
  return true;
}

void GObject::Dispose() {
  if (disposed_) return;
  // Set before anything is released, so a nested Dispose returns at once and AddChildAt refuses
  // this object from here on.
  disposed_ = true;
  // Keep this object alive while the parent lets go of its reference.
  auto self = weak_from_this().lock();
  RemoveFromParent();
  relations_.clear();
  dependents_.clear();
  on_click_.Clear();
  // Runs last, when the parent, relations and click listeners are already gone, so an override
  // must not count on them.
  OnDispose();
}

namespace {
// Callers pass the current value as def, so a key that is missing or not a number leaves that
// property as it was.
float Num(const nlohmann::json& d, const char* key, float def) {
  auto it = d.find(key);
  return it != d.end() && it->is_number() ? detail::ToFloat(it->get<double>()) : def;
}
}  // namespace

void GObject::SetupFromDescription(const nlohmann::json& desc) {
  if (!desc.is_object()) return;
  if (auto it = desc.find("name"); it != desc.end() && it->is_string()) name = it->get<std::string>();
  SetXY(Num(desc, "x", x_), Num(desc, "y", y_));
  SetSize(Num(desc, "width", width_), Num(desc, "height", height_));
  SetAlpha(Num(desc, "alpha", alpha_));
  if (auto it = desc.find("visible"); it != desc.end() && it->is_boolean()) SetVisible(it->get<bool>());
}

/* GCOMPONENT */

void GComponent::AddChild(const std::shared_ptr<GObject>& child) { AddChildAt(child, numChildren()); }

// A refused child is dropped silently: nothing is thrown, and the child stays with the parent it
// had.
void GComponent::AddChildAt(const std::shared_ptr<GObject>& child, int index) {
  auto self = std::static_pointer_cast<GComponent>(weak_from_this().lock());
  // Children know their parent weakly, so only a shared container takes any.
  if (!self || !child || child.get() == this || isDisposed() || child->isDisposed()) return;
  // A container cannot go below itself.
  for (auto p = self; p; p = p->parent())
    if (p.get() == child.get()) return;
  // child may refer to an element of the old parent's own children_, which the removal erases; the
  // copy stays valid and keeps the object alive.
  auto keep = child;
  keep->RemoveFromParent();
  keep->parent_ = self;
  // Clamped after the removal, because the child may come from this same container. With children
  // a, b, c, moving a to index 3 first leaves b, c, so 3 becomes 2 and the result is b, c, a.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, keep);
}

void GComponent::RemoveChild(GObject* child, bool dispose) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // The list may hold the last reference. The child is unlinked before it is disposed, so its own
  // RemoveFromParent finds no parent to call back.
  std::shared_ptr<GObject> keep = *it;
  children_.erase(it);
  keep->parent_.reset();
  if (dispose) keep->Dispose();
}

void GComponent::RemoveChildren(bool dispose) {
  // The list is emptied before any child is disposed, so code run by a disposal sees an empty
  // container and cannot disturb this loop.
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_.reset();
    if (dispose) c->Dispose();
  }
}

std::shared_ptr<GObject> GComponent::GetChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int GComponent::GetChildIndex(const GObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<GObject> GComponent::GetChild(const std::string& name) const {
  for (auto& c : children_)
    if (c->name == name) return c;
  return nullptr;
}

std::shared_ptr<GObject> GComponent::RequireChild(const std::string& child_name) const {
  auto c = GetChild(child_name);
  CHECK_MSG(c != nullptr, "no child \"" + child_name + "\" in " + ToString());
  return c;
}

void GComponent::CheckKind(bool ok, const std::string& child_name) {
  CHECK_MSG(ok, "child \"" + child_name + "\" is not of the kind asked for");
}

// Direct children are all checked before any of them is entered. A direct child with the name
// therefore wins over a deeper one, even one inside an earlier sibling.
std::shared_ptr<GObject> GComponent::FindDescendant(const std::string& child_name) const {
  for (auto& c : children_)
    if (c->name == child_name) return c;
  for (auto& c : children_)
    if (auto* com = dynamic_cast<GComponent*>(c.get()))
      if (auto f = com->FindDescendant(child_name)) return f;
  return nullptr;
}

std::shared_ptr<Controller> GComponent::GetControllerAt(int index) const {
  if (index < 0 || index >= numControllers()) return nullptr;
  return controllers_[static_cast<size_t>(index)];
}

std::shared_ptr<Controller> GComponent::GetController(const std::string& c_name) const {
  for (auto& c : controllers_)
    if (c->name == c_name) return c;
  return nullptr;
}

std::shared_ptr<Controller> GComponent::RequireControllerAt(int index) const {
  auto c = GetControllerAt(index);
  CHECK_MSG(c != nullptr, "no controller " + std::to_string(index) + " in " + ToString());
  return c;
}

// There is no check for duplicates, and the order of adding is the index GetControllerAt uses.
void GComponent::AddController(const std::shared_ptr<Controller>& c) {
  if (c) controllers_.push_back(c);
}

std::shared_ptr<Transition> GComponent::GetTransitionAt(int index) const {
  if (index < 0 || index >= numTransitions()) return nullptr;
  return transitions_[static_cast<size_t>(index)];
}

std::shared_ptr<Transition> GComponent::GetTransition(const std::string& t_name) const {
  for (auto& t : transitions_)
    if (t->name == t_name) return t;
  return nullptr;
}

std::shared_ptr<Transition> GComponent::RequireTransitionAt(int index) const {
  auto t = GetTransitionAt(index);
  CHECK_MSG(t != nullptr, "no transition " + std::to_string(index) + " in " + ToString());
  return t;
}

void GComponent::AddTransition(const std::shared_ptr<Transition>& t) {
  if (t) transitions_.push_back(t);
}

// Copies the root's size once and adds no relation, so a later screen change does not resize the
// component.
void GComponent::MakeFullScreen() {
  auto root = GRoot::inst();
  SetSize(root->width(), root->height());
}

void GComponent::ConstructFromXML(const nlohmann::json& xml) { (void)xml; }

// Children go first, while isDisposed() is still false for the container; GObject::Dispose sets
// the flag at the end. self holds the container should a child's disposal drop the last outside
// reference.
void GComponent::Dispose() {
  if (isDisposed()) return;
  auto self = weak_from_this().lock();
  for (auto& t : transitions_) t->Stop(false, false);
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    // With the parent link cut, the child's Dispose does not call RemoveChild on this container.
    c->parent_.reset();
    c->Dispose();
  }
  GObject::Dispose();
}

}  // namespace engine::ui
