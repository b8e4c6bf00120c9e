// Script bindings of UIPackage. The script adds packages with a resource
// loader of its own or the asset manager's (a function (name, extension,
// type, holder) whose release policy comes back in holder.value, as for
// any out parameter); the package calls it later for its sounds, so the
// call sets up its own script scope.
#include "engine/js/bindings.h"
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
    if (!v->IsFunction()) return {};
    auto ref = std::make_shared<ScriptValueRef>(c.env, v);
    auto call = [ref](const std::string& name, const std::string& extension, const std::string& type,
                      DestroyMethod& destroyMethod) -> std::shared_ptr<engine::Asset> {
      JsEnv* env = ref->env();
      if (!env || env->disposed()) throw ScriptError("script environment disposed", "");
      v8::Isolate* iso = env->isolate();
      v8::Isolate::Scope is(iso);
      v8::HandleScope hs(iso);
      v8::Local<v8::Context> ctx = env->context();
      v8::Context::Scope cs(ctx);
      CallCtx cc{iso, ctx, env};
      v8::Local<v8::Object> holder = v8::Object::New(iso);
      (void)holder->Set(ctx, Str(iso, "value"), Conv<DestroyMethod>::To(cc, destroyMethod)).IsJust();
      v8::Local<v8::Value> argv[] = {Str(iso, name), Str(iso, extension), Str(iso, type), holder};
      v8::Local<v8::Value> r = env->CallFunction(ref->Get().As<v8::Function>(), 4, argv);
      v8::Local<v8::Value> out;
      if (holder->Get(ctx, Str(iso, "value")).ToLocal(&out) && !out->IsUndefined())
        destroyMethod = Conv<DestroyMethod>::From(cc, out);
      return Conv<std::shared_ptr<engine::Asset>>::From(cc, r);
    };
    return {ui::LoadResource::WithIdentity(engine::Object(ref), std::move(call))};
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
