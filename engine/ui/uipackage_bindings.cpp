// Script bindings of UIPackage. The script adds packages with a resource
// loader of its own or the asset manager's (load_resource_script.h).
#include "engine/js/bindings.h"
#include "engine/ui/load_resource_script.h"
#include "engine/ui/uipackage.h"

namespace ui = engine::ui;

// Named, not anonymous: the bridge's templates name it.
namespace ui_script {
struct ResourceLoaderArg {
  ui::LoadResource fn;
};
}  // namespace ui_script

using ui_script::ResourceLoaderArg;

namespace engine::js {

template <>
struct Conv<ResourceLoaderArg> {
  using DestroyMethod = ui::DestroyMethod;
  static constexpr int kMask = kNone | kNativeObject | kFunction;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsNullOrUndefined() || v->IsFunction(); }
  static ResourceLoaderArg From(CallCtx& c, v8::Local<v8::Value> v) {
    return {ui::LoadResourceFromScript(c, v)};
  }
  static v8::Local<v8::Value> To(CallCtx& c, const ResourceLoaderArg&) { return v8::Null(c.isolate); }
};

}  // namespace engine::js

ENGINE_JS_CLASS(ui::UIPackage, "UIPackage") {
  c.Base<engine::RefObject>();
  // With a loader, or from the built-in resources.
  c.StaticMethod("AddPackage", [](const std::string& assetPath, ResourceLoaderArg loader) {
    return loader.fn ? ui::UIPackage::AddPackage(assetPath, loader.fn) : ui::UIPackage::AddPackage(assetPath);
  });
  c.StaticMethod("AddPackage",
                 [](const std::string& assetPath) { return ui::UIPackage::AddPackage(assetPath); });
  c.StaticMethod("GetByName", &ui::UIPackage::GetByName);
  c.StaticMethod("RemovePackage", &ui::UIPackage::RemovePackage);
  c.StaticMethod("CreateObject", [](const std::string& pkgName, const std::string& resName) {
    return ui::UIPackage::CreateObject(pkgName, resName);
  });
  c.StaticMethod("CreateObjectFromURL", &ui::UIPackage::CreateObjectFromURL);
  c.StaticMethod("GetItemURL", &ui::UIPackage::GetItemURL);
  c.Property("id", [](ui::UIPackage& p) { return p.id(); });
  c.Property("name", [](ui::UIPackage& p) { return p.name(); });
}
