// Type records, native object wrappers and value conversions of the script
// interface. bindings.h is the front that binding files use; this header
// holds the machinery it expands to.
#pragma once

#include <v8.h>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/js/buffers.h"
#include "engine/js/env.h"
#include "engine/tasks/task.h"

namespace engine::js {

/* VALUE KINDS (bit masks the overload choice matches against) */

enum Kind : int {
  kNone = 1,
  kBigInt = 2,
  kNumber = 4,
  kString = 8,
  kBoolean = 16,
  kNativeObject = 32,
  kScriptObject = 64,
  kArray = 128,
  kFunction = 256,
  kDate = 512,
  kByteBuffer = 1024,
  kAny = 2047,
};
int KindOf(v8::Local<v8::Value> v);

/* RECORDS */

enum class MemberKind : int { Constructor = 1, Method = 2, Property = 3 };
/// Binding mode of every member bound here (direct call-backs).
constexpr int kFastBinding = 1024;

struct MemberRecord {
  std::string Name;
  bool IsStatic = false;
  MemberKind kind = MemberKind::Method;
  int mode = kFastBinding;
  bool constructor = false, method = false, getter = false, setter = false;
  int CallbackCount() const { return constructor + method + getter + setter; }
};

struct TypeRecord {
  std::string name;
  bool copy = false;
  /// Key: the member's name, + "_static" for statics; ".ctor" for the constructor.
  std::map<std::string, MemberRecord> members;
  std::string base;
  int CallbackCount() const {
    int n = 0;
    for (auto& [k, m] : members) n += m.CallbackCount();
    return n;
  }
};

class ClassBuilderBase;

/// One bound C++ type, registered once per process by its binding file.
struct TypeInfo {
  std::string name;
  std::type_index cpp = typeid(void);
  std::function<void(ClassBuilderBase&)> build;
  const TypeInfo* base = nullptr;
  void* (*to_base)(void*) = nullptr;
  /// For types derived from engine::RefObject: the object as this type.
  void* (*from_ref)(engine::RefObject*) = nullptr;
  bool copy = false;
};

/// The process-wide table of bound types (filled by static registrars).
class Registry {
 public:
  static void Add(TypeInfo* info);
  static const TypeInfo* ByName(const std::string& name);
  static const TypeInfo* ByType(std::type_index t);
  static std::vector<const TypeInfo*> All();
};

template <class T>
const TypeInfo*& InfoSlot() {
  static const TypeInfo* p = nullptr;
  return p;
}
template <class T>
const TypeInfo* InfoOf() {
  const TypeInfo*& p = InfoSlot<T>();
  if (!p) p = Registry::ByType(typeid(T));
  return p;
}

/* WRAPPERS */

/// What a script wrapper holds: a share of the object, a generation-checked
/// handle (scene objects) or a plain pointer (objects that outlive the env).
class NativeBox {
 public:
  virtual ~NativeBox() = default;
  /// The object as `type`, null once it is gone.
  virtual void* Get() const = 0;
  /// Owner share, null for non-owning boxes.
  virtual std::shared_ptr<void> Owner() const { return nullptr; }
  virtual std::shared_ptr<engine::RefObject> AsRef() const { return nullptr; }
  /// The component behind a handle box, null otherwise (or once it is gone).
  virtual engine::Component* AsComponent() const { return nullptr; }
  const TypeInfo* type = nullptr;
  const void* key = nullptr;
};

template <class T>
const void* IdentityKey(const T* p) {
  if constexpr (std::is_polymorphic_v<T>)
    return dynamic_cast<const void*>(p);
  else
    return p;
}

/// The address of the complete object (the object as its dynamic type).
template <class T>
void* CompleteObject(const T* p) {
  if constexpr (std::is_polymorphic_v<T>)
    return const_cast<void*>(dynamic_cast<const void*>(p));
  else
    return const_cast<T*>(p);
}

/// Boxes answer the object as `type`; `view` (or `complete` for handles)
/// is set when that is the object's dynamic type rather than T.
template <class T>
class SharedBox : public NativeBox {
 public:
  explicit SharedBox(std::shared_ptr<T> p, void* view = nullptr)
      : p_(std::move(p)), view_(view ? view : const_cast<std::remove_const_t<T>*>(p_.get())) {}
  void* Get() const override { return view_; }
  std::shared_ptr<void> Owner() const override { return std::const_pointer_cast<std::remove_const_t<T>>(p_); }
  std::shared_ptr<engine::RefObject> AsRef() const override {
    if constexpr (std::is_base_of_v<engine::RefObject, T>)
      return std::const_pointer_cast<std::remove_const_t<T>>(p_);
    else
      return nullptr;
  }

 private:
  std::shared_ptr<T> p_;
  void* view_;
};

template <class T>
class RawBox : public NativeBox {
 public:
  explicit RawBox(T* p, void* view = nullptr) : p_(view ? view : p) {}
  void* Get() const override { return p_; }

 private:
  void* p_;
};

template <class T>
class HandleBox : public NativeBox {
 public:
  explicit HandleBox(T* p, bool complete = false) : h_(p), complete_(complete) {}
  void* Get() const override {
    T* p = h_.Get();
    if constexpr (std::is_polymorphic_v<T>)
      if (complete_ && p) return CompleteObject(p);
    return p;
  }
  engine::Component* AsComponent() const override {
    if constexpr (std::is_base_of_v<engine::Component, T>)
      return h_.Get();
    else
      return nullptr;
  }

 private:
  engine::Handle<T> h_;
  bool complete_;
};

/// What conversions need; the context is looked up only when used (the
/// hot number paths never do).
struct CallCtx {
  v8::Isolate* isolate;
  JsEnv* env;
  v8::Local<v8::Context> ctx_;
  CallCtx(v8::Isolate* iso, v8::Local<v8::Context> ctx, JsEnv* e) : isolate(iso), env(e), ctx_(ctx) {}
  v8::Local<v8::Context> Ctx() {
    if (ctx_.IsEmpty()) ctx_ = isolate->GetCurrentContext();
    return ctx_;
  }
  static CallCtx Current(v8::Isolate* iso) {
    return CallCtx(iso, v8::Local<v8::Context>(), JsEnv::From(iso));
  }
};

/// The record a new wrapper takes: the object's own (dynamic) bound type
/// when it descends from `declared`, the type the member hands it out as;
/// else `declared`. The one wrapper of an object is then the same whichever
/// member returned it first.
const TypeInfo* DynamicTypeOf(CallCtx& c, const std::type_info& dynamic, const TypeInfo* declared);
template <class T>
const TypeInfo* DynamicTypeOf(CallCtx& c, const T* p, bool* complete) {
  const TypeInfo* declared = InfoOf<std::remove_const_t<T>>();
  *complete = false;
  if constexpr (std::is_polymorphic_v<T>) {
    const TypeInfo* d = DynamicTypeOf(c, typeid(*p), declared);
    *complete = d != declared;
    return d;
  }
  return declared;
}

/// The wrapper of an existing box key, or empty.
v8::Local<v8::Object> FindWrapper(CallCtx& c, const void* key);
/// Makes the wrapper of a new box (taking ownership); the type is built on first use.
v8::Local<v8::Value> NewWrapper(CallCtx& c, NativeBox* box);
/// The native object behind a script value, cast to `want`; null when the
/// value is no wrapper, its object is gone or is of another type.
void* Unwrap(v8::Local<v8::Value> v, const TypeInfo* want);
/// The box behind a wrapper, or null.
NativeBox* BoxOf(v8::Local<v8::Value> v);

template <class Make>
v8::Local<v8::Value> Wrap(CallCtx& c, const void* key, Make&& make) {
  v8::Local<v8::Object> w = FindWrapper(c, key);
  if (!w.IsEmpty()) return w;
  return NewWrapper(c, make());
}

/// Throws a script error with `text`, bounded by BoundErrorText (the
/// call-back returns afterwards).
void ThrowScriptError(v8::Isolate* iso, const std::string& text);
/// The script-side text of a native exception (bounded).
std::string NativeExceptionText(const std::string& message, const std::string& stack);
/// Longest error text handed to the script. Texts nest at every script ->
/// native -> script level; past this the middle is cut.
constexpr size_t kMaxErrorText = 16 * 1024;
/// `text` cut to about kMaxErrorText: its head, the innermost nested error
/// and its tail, with a marker where bytes were left out.
std::string BoundErrorText(const std::string& text);

/// A native text too long for a script string.
class StringTooLongError : public std::length_error {
 public:
  explicit StringTooLongError(size_t bytes);
};
/// A script string of UTF-8 `s`; throws StringTooLongError past V8's
/// string limit (call-backs turn that into a script error).
v8::Local<v8::String> Str(v8::Isolate* iso, std::string_view s);
/// The same, empty past the limit (no exception).
v8::MaybeLocal<v8::String> TryStr(v8::Isolate* iso, std::string_view s);
std::string ToUtf8(v8::Isolate* iso, v8::Local<v8::Value> v);

/// A small integer read inline (no call into V8) when the value is one.
inline bool FastSmi(v8::Local<v8::Value> v, int32_t* out) {
  using I = v8::internal::Internals;
  v8::internal::Address a = *reinterpret_cast<const v8::internal::Address*>(*v);
  if (I::HasHeapObjectTag(a)) return false;
  *out = I::SmiValue(a);
  return true;
}

/* CONVERSIONS: Conv<T> has kMask, Match, From (script -> native), To */

template <class T, class = void>
struct Conv;

template <class T>
struct Conv<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool kWide = std::is_integral_v<T> && sizeof(T) == 8;
  // Overload choice takes numbers only, 64-bit parameters included; a big
  // integer still converts where no choice is made (a single overload).
  static constexpr int kMask = kNumber;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) {
    int32_t i;
    return FastSmi(v, &i) || v->IsNumber();
  }
  static double Num(CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNumber()) return v.As<v8::Number>()->Value();
    if (v->IsBigInt()) return static_cast<double>(v.As<v8::BigInt>()->Int64Value());
    return v->NumberValue(c.Ctx()).FromMaybe(0.0);
  }
  static T From(CallCtx& c, v8::Local<v8::Value> v) {
    if constexpr (std::is_floating_point_v<T>) {
      double d = Num(c, v);
      if constexpr (sizeof(T) < sizeof(double)) {
        if (d > FLT_MAX) return std::numeric_limits<T>::infinity();
        if (d < -FLT_MAX) return -std::numeric_limits<T>::infinity();
      }
      return static_cast<T>(d);
    } else if constexpr (kWide) {
      if (v->IsBigInt()) {
        if constexpr (std::is_signed_v<T>)
          return v.As<v8::BigInt>()->Int64Value();
        else
          return v.As<v8::BigInt>()->Uint64Value();
      }
      int64_t i = engine::SaturatingToInt64(Num(c, v));
      if constexpr (std::is_unsigned_v<T>)
        return i < 0 ? 0 : static_cast<T>(i);
      else
        return i;
    } else {
      if (int32_t i; FastSmi(v, &i)) return Clamp(i);
      return Clamp(engine::SaturatingToInt32(Num(c, v)));
    }
  }
  static T Clamp(int32_t i) {
    if constexpr (std::is_same_v<T, int32_t>) {
      return i;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      return i < 0 ? 0u : static_cast<uint32_t>(i);
    } else {
      if (i < static_cast<int32_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
      if (i > static_cast<int32_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
      return static_cast<T>(i);
    }
  }
  static v8::Local<v8::Value> To(CallCtx& c, T v) {
    if constexpr (kWide) {
      if constexpr (std::is_signed_v<T>)
        return v8::BigInt::New(c.isolate, v);
      else
        return v8::BigInt::NewFromUnsigned(c.isolate, v);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4 && std::is_signed_v<T>) {
      return v8::Integer::New(c.isolate, v);
    } else {
      return v8::Number::New(c.isolate, static_cast<double>(v));
    }
  }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = Conv<int32_t>;
  static constexpr int kMask = kNumber;
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return U::Match(c, v); }
  static T From(CallCtx& c, v8::Local<v8::Value> v) { return static_cast<T>(U::From(c, v)); }
  static v8::Local<v8::Value> To(CallCtx& c, T v) { return U::To(c, static_cast<int32_t>(v)); }
};

template <>
struct Conv<bool> {
  static constexpr int kMask = kBoolean;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsBoolean(); }
  static bool From(CallCtx& c, v8::Local<v8::Value> v) { return v->BooleanValue(c.isolate); }
  static v8::Local<v8::Value> To(CallCtx& c, bool v) { return v8::Boolean::New(c.isolate, v); }
};

template <>
struct Conv<std::string> {
  static constexpr int kMask = kString | kNone;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsString() || v->IsNullOrUndefined(); }
  static std::string From(CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return {};
    return ToUtf8(c.isolate, v);
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::string& v) { return Str(c.isolate, v); }
};

template <>
struct Conv<std::optional<std::string>> {
  static constexpr int kMask = kString | kNone;
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return Conv<std::string>::Match(c, v); }
  static std::optional<std::string> From(CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return std::nullopt;
    return ToUtf8(c.isolate, v);
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::optional<std::string>& v) {
    if (!v) return v8::Null(c.isolate);
    return Str(c.isolate, *v);
  }
};

template <>
struct Conv<engine::Object> {
  static constexpr int kMask = kAny;
  static bool Match(CallCtx&, v8::Local<v8::Value>) { return true; }
  static engine::Object From(CallCtx& c, v8::Local<v8::Value> v);
  static v8::Local<v8::Value> To(CallCtx& c, const engine::Object& v);
};

template <>
struct Conv<engine::ByteArray> {
  static constexpr int kMask = kByteBuffer;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsArrayBuffer() || v->IsArrayBufferView(); }
  static engine::ByteArray From(CallCtx&, v8::Local<v8::Value> v) { return BytesOf(v); }
  static v8::Local<v8::Value> To(CallCtx& c, const engine::ByteArray& v) {
    if (!v) return v8::Null(c.isolate);
    return WrapBytes(c.isolate, v);
  }
};

template <class T>
struct Conv<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static constexpr int kMask = kNone | kNativeObject | kArray;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsArray() || v->IsNullOrUndefined(); }
  static std::vector<T> From(CallCtx& c, v8::Local<v8::Value> v) {
    std::vector<T> out;
    if (!v->IsArray()) return out;
    auto a = v.As<v8::Array>();
    uint32_t n = a->Length();
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      v8::Local<v8::Value> e;
      if (!a->Get(c.Ctx(), i).ToLocal(&e)) e = v8::Undefined(c.isolate);
      out.push_back(Conv<T>::From(c, e));
    }
    return out;
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::vector<T>& v) {
    auto a = v8::Array::New(c.isolate, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
      (void)a->Set(c.Ctx(), static_cast<uint32_t>(i), Conv<T>::To(c, v[i])).IsJust();
    return a;
  }
};

/// A map keyed by text crosses as a plain script object (a copy).
template <class V>
struct Conv<std::map<std::string, V>> {
  static constexpr int kMask = kNone | kScriptObject;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) {
    return v->IsNullOrUndefined() || (v->IsObject() && !v->IsArray() && !v->IsFunction());
  }
  static std::map<std::string, V> From(CallCtx& c, v8::Local<v8::Value> v) {
    std::map<std::string, V> out;
    if (!v->IsObject()) return out;
    auto o = v.As<v8::Object>();
    v8::Local<v8::Array> keys;
    if (!o->GetOwnPropertyNames(c.Ctx()).ToLocal(&keys)) return out;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> k, e;
      if (!keys->Get(c.Ctx(), i).ToLocal(&k) || !o->Get(c.Ctx(), k).ToLocal(&e)) continue;
      out.emplace(ToUtf8(c.isolate, k), Conv<V>::From(c, e));
    }
    return out;
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::map<std::string, V>& m) {
    auto o = v8::Object::New(c.isolate);
    for (const auto& [k, e] : m) {
      v8::Local<v8::String> name;
      if (!TryStr(c.isolate, k).ToLocal(&name)) continue;
      (void)o->Set(c.Ctx(), name, Conv<V>::To(c, e)).IsJust();
    }
    return o;
  }
};

/// A map keyed by integers crosses as a plain script object keyed by the
/// numbers' text (a copy); a key that is not an integer of K's range is
/// left out.
template <class K, class V>
struct Conv<std::map<K, V>, std::enable_if_t<std::is_integral_v<K> && !std::is_same_v<K, bool>>> {
  static constexpr int kMask = kNone | kScriptObject;
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) {
    return Conv<std::map<std::string, V>>::Match(c, v);
  }
  static std::map<K, V> From(CallCtx& c, v8::Local<v8::Value> v) {
    std::map<K, V> out;
    for (auto& [k, e] : Conv<std::map<std::string, V>>::From(c, v)) {
      K key{};
      auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), key);
      if (ec == std::errc() && end == k.data() + k.size()) out.emplace(key, std::move(e));
    }
    return out;
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::map<K, V>& m) {
    std::map<std::string, V> text;
    for (const auto& [k, e] : m) text.emplace(std::to_string(k), e);
    return Conv<std::map<std::string, V>>::To(c, text);
  }
};

/// The five value types copied by field (plain script objects).
template <class T>
struct ValueFields;
#define ENGINE_JS_VALUE_FIELDS(T, ...)       \
  template <>                                \
  struct ValueFields<T> {                    \
    static constexpr const char* kName = #T; \
    template <class F>                       \
    static void Each(T& v, F&& f) {          \
      __VA_ARGS__;                           \
    }                                        \
  };
ENGINE_JS_VALUE_FIELDS(engine::Vector2, f("x", v.x); f("y", v.y))
ENGINE_JS_VALUE_FIELDS(engine::Vector3, f("x", v.x); f("y", v.y); f("z", v.z))
ENGINE_JS_VALUE_FIELDS(engine::Vector2Int, f("x", v.x); f("y", v.y))
ENGINE_JS_VALUE_FIELDS(engine::Color, f("r", v.r); f("g", v.g); f("b", v.b); f("a", v.a))
ENGINE_JS_VALUE_FIELDS(engine::Keyframe, f("time", v.time); f("value", v.value); f("inTangent", v.inTangent);
                       f("outTangent", v.outTangent))

template <class T>
struct Conv<T, std::void_t<decltype(ValueFields<T>::kName)>> {
  static constexpr int kMask = kNone | kNativeObject | kScriptObject;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return (KindOf(v) & kMask) != 0; }
  static T From(CallCtx& c, v8::Local<v8::Value> v) {
    T out{};
    if (!v->IsObject()) return out;
    auto o = v.As<v8::Object>();
    ValueFields<T>::Each(out, [&](const char* name, auto& field) {
      v8::Local<v8::Value> f;
      if (o->Get(c.Ctx(), Str(c.isolate, name)).ToLocal(&f) && f->IsNumber())
        field = Conv<std::decay_t<decltype(field)>>::From(c, f);
    });
    return out;
  }
  static v8::Local<v8::Value> To(CallCtx& c, T v) {
    auto o = v8::Object::New(c.isolate);
    ValueFields<T>::Each(v, [&](const char* name, auto& field) {
      (void)o->Set(c.Ctx(), Str(c.isolate, name), Conv<std::decay_t<decltype(field)>>::To(c, field)).IsJust();
    });
    return o;
  }
};

template <class T>
bool MatchNative(v8::Local<v8::Value> v) {
  if (v->IsNullOrUndefined()) return true;
  return Unwrap(v, InfoOf<T>()) != nullptr;
}

/// Bound classes by shared pointer (the wrapper owns a share).
template <class T>
struct Conv<std::shared_ptr<T>> {
  static constexpr int kMask = kNone | kNativeObject;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return MatchNative<T>(v); }
  static std::shared_ptr<T> From(CallCtx&, v8::Local<v8::Value> v) {
    NativeBox* box = BoxOf(v);
    void* p = Unwrap(v, InfoOf<T>());
    if (!box || !p) return nullptr;
    return std::shared_ptr<T>(box->Owner(), static_cast<T*>(p));
  }
  static v8::Local<v8::Value> To(CallCtx& c, const std::shared_ptr<T>& p) {
    if (!p) return v8::Null(c.isolate);
    return Wrap(c, IdentityKey(p.get()), [&] {
      bool complete;
      const TypeInfo* type = DynamicTypeOf(c, p.get(), &complete);
      auto* b = new SharedBox<T>(p, complete ? CompleteObject(p.get()) : nullptr);
      b->type = type;
      b->key = IdentityKey(p.get());
      return b;
    });
  }
};

/// Bound classes by pointer: components through handles, reference
/// objects by a share, anything else by a plain pointer.
template <class T>
struct Conv<T*, std::enable_if_t<std::is_class_v<T>>> {
  static constexpr int kMask = kNone | kNativeObject;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return MatchNative<T>(v); }
  static T* From(CallCtx&, v8::Local<v8::Value> v) { return static_cast<T*>(Unwrap(v, InfoOf<T>())); }
  static v8::Local<v8::Value> To(CallCtx& c, T* p) {
    if (!p) return v8::Null(c.isolate);
    if constexpr (std::is_base_of_v<engine::RefObject, T>) {
      if (auto sp = std::dynamic_pointer_cast<T>(p->weak_from_this().lock()))
        return Conv<std::shared_ptr<T>>::To(c, sp);
    }
    return Wrap(c, IdentityKey(p), [&]() -> NativeBox* {
      bool complete;
      const TypeInfo* type = DynamicTypeOf(c, p, &complete);
      NativeBox* b;
      if constexpr (std::is_base_of_v<engine::Component, T> || std::is_same_v<T, engine::GameObject>)
        b = new HandleBox<T>(p, complete);
      else
        b = new RawBox<T>(p, complete ? CompleteObject(p) : nullptr);
      b->type = type;
      b->key = IdentityKey(p);
      return b;
    });
  }
};

/// A holder object {value} for by-reference and out parameters.
template <class T>
struct Ref {
  T value{};
};

/// Warns (once per call-back) that native code called a script function
/// whose environment was disposed.
void WarnDeadCallback(ScriptValueRef& fn);

/// Calls a script function from native code; throws ScriptError. A
/// function whose environment was disposed (a binding kept across a
/// reload) is dropped: one warning, then every call does nothing.
template <class R, class... A>
R InvokeScript(ScriptValueRef& fn, A... a) {
  JsEnv* env = fn.env();
  if (!env || env->disposed()) {
    WarnDeadCallback(fn);
    if constexpr (!std::is_void_v<R>)
      return std::decay_t<R>{};
    else
      return;
  }
  v8::Isolate* iso = env->isolate();
  v8::Isolate::Scope is(iso);
  v8::HandleScope hs(iso);
  v8::Local<v8::Context> ctx = env->context();
  v8::Context::Scope cs(ctx);
  CallCtx c{iso, ctx, env};
  v8::Local<v8::Value> argv[sizeof...(A) + 1] = {Conv<std::decay_t<A>>::To(c, a)...};
  v8::Local<v8::Value> r =
      env->CallFunction(fn.Get().As<v8::Function>(), static_cast<int>(sizeof...(A)), argv);
  if constexpr (!std::is_void_v<R>) return Conv<std::decay_t<R>>::From(c, r);
}

/// A native function object calling `fn` (a delegate that came from native code).
v8::Local<v8::Value> NativeFunction(CallCtx& c,
                                    std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)> fn);

template <class R, class... A>
struct Conv<engine::Delegate<R(A...)>> {
  using D = engine::Delegate<R(A...)>;
  static constexpr int kMask = kNone | kNativeObject | kFunction;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsNullOrUndefined() || v->IsFunction(); }
  static D From(CallCtx& c, v8::Local<v8::Value> v) {
    if (!v->IsFunction()) return D();
    if (!c.env->IsDelegateRegistered(JsEnv::SigKey<R(A...)>()))
      throw std::invalid_argument("no call-back signature registered for this parameter");
    auto ref = std::make_shared<ScriptValueRef>(c.env, v);
    return D::WithIdentity(engine::Object(ref),
                           [ref](A... a) -> R { return InvokeScript<R, A...>(*ref, a...); });
  }
  static v8::Local<v8::Value> To(CallCtx& c, const D& d) {
    if (!d) return v8::Null(c.isolate);
    if (auto r = d.identity().template As<ScriptValueRef>(); r && r->env() == c.env && r->alive())
      return r->Get();
    return NativeFunction(c, [d](const v8::FunctionCallbackInfo<v8::Value>& info) {
      CallCtx cc = CallCtx::Current(info.GetIsolate());
      auto args = std::tuple<std::decay_t<A>...>();
      int i = 0;
      std::apply([&](auto&... x) { ((x = Conv<std::decay_t<decltype(x)>>::From(cc, info[i++])), ...); },
                 args);
      if constexpr (std::is_void_v<R>)
        std::apply(d, args);
      else
        info.GetReturnValue().Set(Conv<std::decay_t<R>>::To(cc, std::apply(d, args)));
    });
  }
};

/// Awaitable results: a Promise settled on the main thread when the task ends.
template <class T>
engine::Task<void> SettleTask(engine::Task<T> task, std::shared_ptr<PendingPromise> p) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      p->Resolve([](v8::Isolate* iso) -> v8::Local<v8::Value> { return v8::Undefined(iso); });
    } else {
      T v = co_await task;
      p->Resolve([&v](v8::Isolate* iso) {
        CallCtx c = CallCtx::Current(iso);
        return Conv<std::decay_t<T>>::To(c, v);
      });
    }
  } catch (const std::exception& e) {
    p->Reject(NativeExceptionText(e.what(), "    at (awaited native task)"));
  } catch (...) {
    p->Reject(NativeExceptionText("unknown exception", "    at (awaited native task)"));
  }
}

template <class T>
struct Conv<engine::Task<T>> {
  static constexpr int kMask = kNativeObject;
  static bool Match(CallCtx&, v8::Local<v8::Value>) { return false; }
  static v8::Local<v8::Value> To(CallCtx& c, engine::Task<T> t) {
    v8::Local<v8::Promise::Resolver> resolver;
    if (!v8::Promise::Resolver::New(c.Ctx()).ToLocal(&resolver)) throw ScriptError("script stopped", "");
    auto pending = c.env->NewPending(resolver);
    engine::Spawn(SettleTask<T>(std::move(t), pending));
    return resolver->GetPromise();
  }
};

/* OVERLOADS */

struct Overload {
  virtual ~Overload() = default;
  int min_args = 0;
  int max_args = 0;
  virtual bool Match(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info) const = 0;
  /// Calls with `self` (null for statics); sets the return value.
  virtual void Call(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, void* self) const = 0;
};

/// One call-back: a method (all its overloads), a getter, a setter or a constructor.
struct Member {
  std::string name;
  const TypeInfo* owner = nullptr;
  bool is_static = false;
  bool is_ctor = false;
  bool indexer_get = false;
  /// Single overload without optional parameters: no argument checks.
  bool unchecked = false;
  std::vector<std::unique_ptr<Overload>> overloads;
};

void MemberCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
void ConstructorCallback(const v8::FunctionCallbackInfo<v8::Value>& info);

template <class T>
struct ArgStore {
  using D = std::decay_t<T>;
  D v;
  ArgStore(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, int i, const D* def)
      : v(i >= info.Length() && def ? *def : Conv<D>::From(c, info[i])) {}
  D& get() { return v; }
  void WriteBack(CallCtx&, const v8::FunctionCallbackInfo<v8::Value>&, int) {}
};

template <class T>
struct ArgStore<Ref<T>&> {
  Ref<T> v;
  ArgStore(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, int i, const Ref<T>*) {
    if (info[i]->IsObject()) {
      v8::Local<v8::Value> x;
      if (info[i].As<v8::Object>()->Get(c.Ctx(), Str(c.isolate, "value")).ToLocal(&x) && !x->IsUndefined())
        v.value = Conv<T>::From(c, x);
    }
  }
  Ref<T>& get() { return v; }
  void WriteBack(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, int i) {
    if (info[i]->IsObject())
      (void)info[i].As<v8::Object>()->Set(c.Ctx(), Str(c.isolate, "value"), Conv<T>::To(c, v.value)).IsJust();
  }
};

template <class T>
struct ArgMatch {
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return Conv<std::decay_t<T>>::Match(c, v); }
};
template <class T>
struct ArgMatch<Ref<T>&> {
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsObject(); }
};

template <class T>
struct StoredDefault {
  using type = std::decay_t<T>;
};
template <class T>
struct StoredDefault<Ref<T>&> {
  using type = Ref<T>;
};

/// `Self` is the receiver type (void for statics); F is called as
/// F(self&, args...) or F(args...).
template <class Self, class F, class R, class... A>
class FnOverload : public Overload {
 public:
  using Defaults = std::tuple<typename StoredDefault<A>::type...>;
  FnOverload(F f, std::shared_ptr<Defaults> defaults, int n_optional)
      : fn_(std::move(f)), defaults_(std::move(defaults)) {
    max_args = static_cast<int>(sizeof...(A));
    min_args = max_args - n_optional;
  }
  bool Match(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info) const override {
    return MatchAll(c, info, std::index_sequence_for<A...>{});
  }
  void Call(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, void* self) const override {
    CallAll(c, info, self, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  bool MatchAll(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info,
                std::index_sequence<I...>) const {
    int argc = info.Length();
    return ((static_cast<int>(I) >= argc || ArgMatch<A>::Match(c, info[static_cast<int>(I)])) && ...);
  }
  template <size_t... I>
  void CallAll(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, void* self,
               std::index_sequence<I...>) const {
    std::tuple<ArgStore<A>...> args(
        ArgStore<A>(c, info, static_cast<int>(I), defaults_ ? &std::get<I>(*defaults_) : nullptr)...);
    auto invoke = [&]() -> decltype(auto) {
      if constexpr (std::is_void_v<Self>) {
        (void)self;
        return std::invoke(fn_, std::get<I>(args).get()...);
      } else {
        // Only a member callback passes a receiver; never dereference none.
        if (!self) throw std::logic_error("a member called without its object");
        return std::invoke(fn_, *static_cast<Self*>(self), std::get<I>(args).get()...);
      }
    };
    if constexpr (std::is_void_v<R>) {
      invoke();
      (std::get<I>(args).WriteBack(c, info, static_cast<int>(I)), ...);
    } else {
      R r = invoke();
      (std::get<I>(args).WriteBack(c, info, static_cast<int>(I)), ...);
      SetReturn(c, info, std::move(r));
    }
  }
  // Numbers and booleans go straight into the return slot.
  template <class V>
  static void SetReturn(CallCtx& c, const v8::FunctionCallbackInfo<v8::Value>& info, V&& r) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool>) {
      info.GetReturnValue().Set(r);
    } else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4 && std::is_signed_v<D>) {
      info.GetReturnValue().Set(static_cast<int32_t>(r));
    } else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4) {
      info.GetReturnValue().Set(static_cast<uint32_t>(r));
    } else if constexpr (std::is_floating_point_v<D>) {
      info.GetReturnValue().Set(static_cast<double>(r));
    } else {
      info.GetReturnValue().Set(Conv<D>::To(c, std::forward<V>(r)));
    }
  }

  F fn_;
  std::shared_ptr<Defaults> defaults_;
};

}  // namespace engine::js
