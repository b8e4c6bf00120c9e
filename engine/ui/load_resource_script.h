// A script function (name, extension, type, holder) as the toolkit's
// resource-loader delegate; the release policy comes back in holder.value,
// as for any out parameter. The toolkit calls it later (a button's sound on
// first click), so each call sets up its own script scope.
#pragma once

#include "engine/js/bindings.h"
#include "engine/ui/gloader.h"

namespace engine::ui {

/// The delegate of a script function; empty for anything else. Its identity
/// is the script value, so the function crosses back as itself.
inline LoadResource LoadResourceFromScript(js::CallCtx& c, v8::Local<v8::Value> v) {
  using namespace engine::js;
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
  return LoadResource::WithIdentity(engine::Object(ref), std::move(call));
}

}  // namespace engine::ui
