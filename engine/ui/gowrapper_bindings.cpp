// Script bindings of the scene-object wrapper (the script gets it from the
// utility functions and hands it to a graph).
#include "engine/js/bindings.h"
#include "engine/ui/gowrapper.h"

namespace ui = engine::ui;

ENGINE_JS_CLASS(ui::GoWrapper, "GoWrapper") {
  c.Base<engine::RefObject>();
  c.Constructor<>();
  c.Property("supportStencil", &ui::GoWrapper::supportStencil, &ui::GoWrapper::SetSupportStencil);
  c.Property("position", &ui::GoWrapper::position, &ui::GoWrapper::SetPosition);
  c.Property("scale", &ui::GoWrapper::scale, &ui::GoWrapper::SetScale);
  c.Method("Dispose", &ui::GoWrapper::Dispose);
}
