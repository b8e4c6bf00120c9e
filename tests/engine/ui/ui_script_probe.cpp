// Native helpers for the toolkit's script test: package files and a sound
// for the script's resource loader, and what the script cannot read of the
// toolkit (the applied text format, played sounds, a graph's native object).
#include <fstream>
#include <sstream>

#include "engine/js/bindings.h"
#include "engine/ui/ui.h"

namespace {

struct UiTestProbe {};

std::shared_ptr<engine::Asset> Description(const std::string& file) {
  std::ifstream in(std::string(CLIENT_SOURCE_DIR) + "/tests/engine/ui/data/" + file);
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  return std::make_shared<engine::TextAsset>(ss.str());
}

}  // namespace

ENGINE_JS_CLASS(UiTestProbe, "UiTestProbe") {
  c.StaticMethod("Description", &Description);
  c.StaticMethod("Clip", []() -> std::shared_ptr<engine::Asset> {
    return std::make_shared<engine::AudioClip>(1, 8000, 8, std::make_shared<const std::string>());
  });
  c.StaticMethod("SoundsPlayed", []() { return engine::ui::GRoot::inst()->soundsPlayed(); });
  c.StaticMethod("AppliedForceAlign", [](std::shared_ptr<engine::ui::GTextField> t) {
    return t && t->appliedFormat().multiLineForceAlignEnabled;
  });
  c.StaticMethod("NativeStencil", [](std::shared_ptr<engine::ui::GGraph> g) {
    return g && g->nativeObject() && g->nativeObject()->supportStencil();
  });
  c.StaticMethod("SetScreen", [](int w, int h, int dw, int dh) {
    engine::ui::GRoot::SetScreenSize(w, h);
    engine::ui::GRoot::inst()->SetContentScaleFactor(dw, dh);
  });
}
