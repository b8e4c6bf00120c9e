// Script bindings of the start view: what the script drives while the
// game starts. Its other children stay native.
#include <stdexcept>

#include "engine/core/json_nesting.h"
#include "engine/js/bindings.h"
#include "src/shell/ui_start_views.h"

ENGINE_JS_CLASS(UI_GameStartView, "UI_GameStartView") {
  c.Base<engine::ui::GComponent>();
  c.Constructor<>();
  // The description crosses as JSON text, read with the nesting bound.
  c.Method("ConstructFromXML", [](UI_GameStartView& self, const std::string& xml) {
    std::string error = engine::JsonNestingError(xml);
    if (!error.empty()) throw std::invalid_argument(error);
    auto j = nlohmann::json::parse(xml, nullptr, false);
    if (j.is_discarded()) throw std::invalid_argument("the component description is not JSON");
    // The children must be there: the native hook treats a missing one as
    // a broken built-in package, which a script must not be able to cause.
    for (const char* name : {"pb", "txt", "verText", "auditInfo"})
      if (!self.GetChild(name))
        throw std::invalid_argument(std::string("the start view has no child ") + name);
    if (!self.GetChildAs<engine::ui::GProgressBar>("pb"))
      throw std::invalid_argument("pb is not a progress bar");
    for (const char* name : {"txt", "verText", "auditInfo"})
      if (!self.GetChildAs<engine::ui::GTextField>(name))
        throw std::invalid_argument(std::string(name) + " is not a text field");
    self.ConstructFromXML(j);
  });
  c.StaticProperty(
      "gameStartView", [] { return UI_GameStartView::gameStartView; },
      [](std::shared_ptr<UI_GameStartView> v) { UI_GameStartView::gameStartView = std::move(v); });
  c.Constant("URL", UI_GameStartView::URL);
  c.Property("selectIndex", &UI_GameStartView::selectIndex);
  c.Property("arr", &UI_GameStartView::arr);
  c.Property(
      "Progress", [](UI_GameStartView& self) { return self.Progress(); },
      [](UI_GameStartView& self, double v) { self.SetProgress(v); });
  c.Method("UpdateVersion", &UI_GameStartView::UpdateVersion);
  c.Property("m_txt", &UI_GameStartView::m_txt);
}
