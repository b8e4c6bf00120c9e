// Per-environment state of the type layer (records, templates, wrappers).
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/js/types.h"

namespace engine::js {

struct EnvType {
  const TypeInfo* info = nullptr;
  TypeRecord record;
  v8::Global<v8::FunctionTemplate> tmpl;
  v8::Global<v8::Function> ctor;
  std::unique_ptr<Member> ctor_member;
  std::vector<std::unique_ptr<Member>> members;
};

/// A reference object wrapped under the record of its dynamic type.
class RefObjectBox : public NativeBox {
 public:
  explicit RefObjectBox(std::shared_ptr<engine::RefObject> p) : p_(std::move(p)) {}
  void* Get() const override { return type && type->from_ref ? type->from_ref(p_.get()) : nullptr; }
  std::shared_ptr<void> Owner() const override { return p_; }
  std::shared_ptr<engine::RefObject> AsRef() const override { return p_; }

 private:
  std::shared_ptr<engine::RefObject> p_;
};

struct EnvTypes {
  struct WrapperSlot {
    v8::Global<v8::Object> handle;
    NativeBox* box = nullptr;
  };
  ~EnvTypes();
  /// The type's state, built on first use (null for a base cycle).
  EnvType* Get(CallCtx& c, const TypeInfo* info);
  void Attach(CallCtx& c, v8::Local<v8::Object> obj, NativeBox* box);
  /// Releases every handle and box (environment disposal).
  void Release();

  std::unordered_map<const TypeInfo*, std::unique_ptr<EnvType>> types;
  std::unordered_set<const TypeInfo*> building;
  std::unordered_map<const void*, WrapperSlot> wrappers;
  std::unordered_set<NativeBox*> boxes;
  v8::Global<v8::Object> cs;
  std::vector<std::unique_ptr<std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)>>> native_fns;
};

}  // namespace engine::js
