// Arbitrary text as a UI package description: added, every item built,
// every button clicked, every transition played and stopped, and the
// package removed again. Nothing may crash or throw; bad input is logged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace ui = engine::ui;

namespace {
void Exercise(const std::shared_ptr<ui::GObject>& obj) {
  if (auto b = std::dynamic_pointer_cast<ui::GButton>(obj)) b->FireClick();
  if (auto p = std::dynamic_pointer_cast<ui::GProgressBar>(obj)) (void)p->titleText();
  auto com = std::dynamic_pointer_cast<ui::GComponent>(obj);
  if (!com) return;
  for (int i = 0; i < com->numTransitions(); ++i) {
    com->GetTransitionAt(i)->Play();
    com->GetTransitionAt(i)->Stop(true, true);
  }
  for (int i = 0; i < com->numControllers(); ++i) com->GetControllerAt(i)->SetSelectedIndex(1);
  for (auto& c : com->children()) Exercise(c);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::SetLogToStderr(false), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto pkg = ui::UIPackage::AddPackageFromText(text, "Fuzz");
  if (pkg) {
    for (auto& item : pkg->items())
      if (auto obj = ui::BuildPackageItem(item)) {
        Exercise(obj);
        obj->Dispose();
      }
  }
  ui::UIPackage::RemoveAllPackages();
  return 0;
}
