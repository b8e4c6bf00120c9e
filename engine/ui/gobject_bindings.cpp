// Script bindings of the toolkit's base objects: GObject, GComponent, the
// root and the click listener list. The listener list is handed out as a
// share of its object, so a script holding it keeps the object alive.
#include "engine/js/bindings.h"
#include "engine/ui/groot.h"

namespace ui = engine::ui;

ENGINE_JS_CLASS(ui::EventListener, "EventListener") {
  c.Base<engine::RefObject>();
  c.Method("Add", [](ui::EventListener& l, ui::EventCallback0 cb) { l.Add(cb); });
  c.Method("Remove", [](ui::EventListener& l, ui::EventCallback0 cb) { l.Remove(cb); });
  c.Method("Clear", &ui::EventListener::Clear);
  c.Property("isEmpty", &ui::EventListener::isEmpty);
}

ENGINE_JS_CLASS(ui::GObject, "GObject") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
  c.Property("name", &ui::GObject::name);
  // The single-axis setters go through SetXY and SetSize, so a script's values get the same
  // clean-up as those from C++, and a width change reaches the followers.
  c.Property("x", &ui::GObject::x, &ui::GObject::SetX);
  c.Property("y", &ui::GObject::y, &ui::GObject::SetY);
  c.Property("width", &ui::GObject::width, &ui::GObject::SetWidth);
  c.Property("height", &ui::GObject::height, &ui::GObject::SetHeight);
  c.Property("alpha", &ui::GObject::alpha, &ui::GObject::SetAlpha);
  c.Property("visible", &ui::GObject::visible, &ui::GObject::SetVisible);
  c.Property("parent", &ui::GObject::parent);
  c.Property("resourceURL", &ui::GObject::resourceURL);
  c.Property("isDisposed", &ui::GObject::isDisposed);
  c.Property("onClick", [](ui::GObject& o) {
    auto self = std::static_pointer_cast<ui::GObject>(o.shared_from_this());
    // The pointer shares the object's reference count but points at its member on_click_, which
    // has no allocation of its own and must not be deleted by itself.
    return std::shared_ptr<ui::EventListener>(self, &o.onClick());
  });
  c.Method("SetXY", &ui::GObject::SetXY);
  c.Method("SetSize", [](ui::GObject& o, float w, float h) { o.SetSize(w, h); });
  c.Method("AddRelation", [](ui::GObject& o, std::shared_ptr<ui::GObject> target, int type) {
    // The script passes a plain number: 0, 1 and 2 are taken, while -1 or 3 does nothing. Size is
    // the upper bound, so a relation type added after it needs a new bound here.
    if (type >= 0 && type <= static_cast<int>(ui::RelationType::Size))
      o.AddRelation(target, static_cast<ui::RelationType>(type));
  });
  c.Method("IsShown", &ui::GObject::IsShown);
  c.Method("RemoveFromParent", &ui::GObject::RemoveFromParent);
  // The call is virtual, so on a component it also disposes the children.
  c.Method("Dispose", [](ui::GObject& o) { o.Dispose(); });
}

ENGINE_JS_CLASS(ui::GComponent, "GComponent") {
  c.Base<ui::GObject>();
  c.Constructor<>();
  c.Property("numChildren", &ui::GComponent::numChildren);
  c.Method("AddChild", [](ui::GComponent& p, std::shared_ptr<ui::GObject> child) {
    p.AddChild(child);
    // The child is handed back even when AddChildAt refused it, so the return value does not prove
    // it was added; its parent property does.
    return child;
  });
  c.Method("AddChildAt", [](ui::GComponent& p, std::shared_ptr<ui::GObject> child, int index) {
    p.AddChildAt(child, index);
    return child;
  });
  c.Method(
      "RemoveChild",
      [](ui::GComponent& p, std::shared_ptr<ui::GObject> child, bool dispose) {
        // A null child matches nothing, since AddChildAt lets no null into the list.
        p.RemoveChild(child.get(), dispose);
      },
      engine::js::Defaults(false));
  // These are the lookups that give null for a missing child, so a wrong name or index in a script
  // does not end in a CHECK failure.
  c.Method("GetChild", &ui::GComponent::GetChild);
  c.Method("GetChildAt", &ui::GComponent::GetChildAt);
  c.Method("MakeFullScreen", &ui::GComponent::MakeFullScreen);
}

ENGINE_JS_CLASS(ui::GRoot, "GRoot") {
  c.Base<ui::GComponent>();
  // Reading inst creates the root if there is none yet; no constructor is bound.
  c.StaticProperty("inst", []() { return ui::GRoot::inst(); });
  c.Property("contentScaleFactor", &ui::GRoot::contentScaleFactor);
}
