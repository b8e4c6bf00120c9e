// Declaring the script bindings of a class.
//
// A class's bindings sit in a file beside it, `foo_bindings.cpp`, compiled
// into the folder's `<lib>_bindings` library, a registering library (an
// OBJECT library, so no registrar can be left out of a binary):
//
//   # CMakeLists.txt of the folder
//   client_registering_library(client_net_bindings SOURCES http_utils_bindings.cpp DEPS client_net engine_js)
//   # tests / executables: client_test(... REGISTERED client_net_bindings)
//   # or client_link_registered(target client_net_bindings)
//
// Worked example (src/net/http_utils_bindings.cpp):
//
//   #include "engine/js/bindings.h"
//   #include "src/net/http_utils.h"
//
//   ENGINE_JS_CLASS(HttpResult, "HttpResult") {
//     c.Constructor<>();                                 // new CS.HttpResult()
//     c.Property("isSuccess", &HttpResult::isSuccess);   // field: getter and setter
//     c.ReadOnly("text", &HttpResult::text);             // getter only
//   }
//
//   ENGINE_JS_CLASS(HttpUtils, "HttpUtils") {            // static class: no Constructor
//     // Overloads are tried in the order declared here; trailing optional
//     // parameters get their defaults when not passed.
//     c.StaticMethod("Post", &HttpUtils::PostForm, js::Defaults(std::vector<std::string>{}, 10));
//     c.StaticMethod("Post", &HttpUtils::PostJson);
//     // An awaitable member: return engine::Task<T>; the script gets a Promise.
//     c.StaticMethod("Get", [](const std::string& url) -> engine::Task<HttpResult*> { ... });
//   }
//
// What the script then sees: `CS.HttpUtils.Post(url)`, `await CS.HttpUtils.Get(url)`,
// `new CS.HttpResult().isSuccess`.
//
// Members:
//   Constructor<A...>() / Constructor(factory)      ".ctor"; a class without one
//                                                   fails "invalid arguments to X constructor"
//   Method(name, &T::M | [](T& self, ...) {...}, [Defaults(...)])   instance method (prototype)
//   StaticMethod(name, &T::S | lambda, [Defaults(...)])             static ("name_static")
//   Property(name, &T::field) | Property(name, getter[, setter])    instance property
//   ReadOnly(name, &T::field)
//   StaticProperty(name, &T::staticField) | StaticProperty(name, getter[, setter])
//   Constant(name, value)                           static getter answering the value
//   Event(name, add, remove)                        methods "add_"+name / "remove_"+name
//   Indexer(get[, set])                             "get_Item" / "set_Item"; a non-numeric
//                                                   index read answers nothing
//   Operator("op_Addition", fn)                     static method
//   Base<B>()                                       prototype chain to B's record
//
// Parameter and result types: arithmetic types and enums (numbers; 64-bit
// integers as BigInt), bool, std::string, std::optional<std::string>,
// engine::Object / ObjectArray (any value), std::vector<T>, engine::ByteArray
// (ArrayBuffer, shared), the value types Vector2/Vector3/Vector2Int/Color/
// Keyframe (plain objects, copied), bound classes by std::shared_ptr<T> or T*
// (components and game objects are held by handle), engine::Delegate<Sig>
// (script functions; the host registers the signatures), js::Ref<T>& (the
// script passes a holder {value}), and engine::Task<T> results (Promises).
// Bytes that another thread will use: copy them with js::CopyForThread.
//
// A native exception thrown by a member reaches the script as an Error
// "c++ exception:" + message + ",stack:" + stack.
#pragma once

#include "engine/js/types.h"

namespace engine::js {

template <class... D>
struct DefaultArgs {
  std::tuple<D...> values;
};
/// The defaults of the trailing optional parameters of one overload.
template <class... D>
DefaultArgs<std::decay_t<D>...> Defaults(D&&... d) {
  return {std::tuple<std::decay_t<D>...>(std::forward<D>(d)...)};
}
using NoDefaults = DefaultArgs<>;

/// Collects the members of one type while its record is built.
class ClassBuilderBase {
 public:
  struct Entry {
    std::string key;
    MemberRecord record;
    std::unique_ptr<Member> method, getter, setter;
  };

  explicit ClassBuilderBase(TypeInfo* info);
  virtual ~ClassBuilderBase() = default;

  TypeInfo* info() const { return info_; }
  std::vector<Entry>& entries() { return entries_; }
  Member& ctor() { return ctor_; }

 protected:
  Entry& EntryFor(const std::string& name, bool is_static, MemberKind kind);
  void AddMethod(const std::string& name, bool is_static, std::unique_ptr<Overload> o);
  void AddGetter(const std::string& name, bool is_static, std::unique_ptr<Overload> o, bool indexer = false);
  void AddSetter(const std::string& name, bool is_static, std::unique_ptr<Overload> o);
  void AddCtor(std::unique_ptr<Overload> o);

  TypeInfo* info_;
  std::vector<Entry> entries_;
  Member ctor_;
};

namespace detail {

template <class... T>
struct TL {};
template <class L>
struct Tail;
template <class H, class... T>
struct Tail<TL<H, T...>> {
  using type = TL<T...>;
};

template <class M>
struct MemFn;
#define ENGINE_JS_MEMFN(QUAL)             \
  template <class C, class R, class... A> \
  struct MemFn<R (C::*)(A...) QUAL> {     \
    using Ret = R;                        \
    using Args = TL<A...>;                \
  };
ENGINE_JS_MEMFN()
ENGINE_JS_MEMFN(const)
ENGINE_JS_MEMFN(noexcept)
ENGINE_JS_MEMFN(const noexcept)
#undef ENGINE_JS_MEMFN

template <class F, class = void>
struct CallSig;
template <class R, class... A>
struct CallSig<R (*)(A...)> {
  using Ret = R;
  using Args = TL<A...>;
};
template <class R, class... A>
struct CallSig<R (*)(A...) noexcept> {
  using Ret = R;
  using Args = TL<A...>;
};
template <class F>
struct CallSig<F, std::enable_if_t<std::is_class_v<F>>> : MemFn<decltype(&F::operator())> {};

template <class Self, class F, class R, class... A, class... D>
std::unique_ptr<Overload> MakeOverload(F f, TL<A...>, const DefaultArgs<D...>& d) {
  using O = FnOverload<Self, F, R, A...>;
  constexpr size_t N = sizeof...(A), K = sizeof...(D);
  static_assert(K <= N, "more defaults than parameters");
  std::shared_ptr<typename O::Defaults> full;
  if constexpr (K > 0) {
    full = std::make_shared<typename O::Defaults>();
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((std::get<N - K + I>(*full) = std::get<I>(d.values)), ...);
    }
    (std::make_index_sequence<K>{});
  }
  return std::make_unique<O>(std::move(f), std::move(full), static_cast<int>(K));
}

template <class G>
constexpr bool kIsVarPtr = std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>;

}  // namespace detail

template <class T>
class Class : public ClassBuilderBase {
 public:
  using ClassBuilderBase::ClassBuilderBase;

  template <class... A>
  Class& Constructor() {
    auto f = [](A... a) { return std::make_shared<T>(std::forward<A>(a)...); };
    AddCtor(detail::MakeOverload<void, decltype(f), std::shared_ptr<T>>(f, detail::TL<A...>{}, NoDefaults{}));
    return *this;
  }
  template <class F, class D = NoDefaults>
  Class& Constructor(F f, D d = {}) {
    using S = detail::CallSig<F>;
    AddCtor(detail::MakeOverload<void, F, typename S::Ret>(f, typename S::Args{}, d));
    return *this;
  }

  template <class F, class D = NoDefaults>
  Class& Method(const std::string& name, F f, D d = {}) {
    AddMethod(name, false, Instance(f, d));
    return *this;
  }
  template <class F, class D = NoDefaults>
  Class& StaticMethod(const std::string& name, F f, D d = {}) {
    using S = detail::CallSig<F>;
    AddMethod(name, true, detail::MakeOverload<void, F, typename S::Ret>(f, typename S::Args{}, d));
    return *this;
  }
  template <class F>
  Class& Operator(const std::string& name, F f) {
    return StaticMethod(name, f);
  }
  template <class A, class R>
  Class& Event(const std::string& name, A add, R remove) {
    Method("add_" + name, add);
    return Method("remove_" + name, remove);
  }

  template <class V, class = std::enable_if_t<!std::is_function_v<V>>>
  Class& Property(const std::string& name, V T::*pm) {
    Property(
        name, [pm](T& s) -> V { return s.*pm; }, [pm](T& s, V v) { s.*pm = std::move(v); });
    return *this;
  }
  template <class V, class = std::enable_if_t<!std::is_function_v<V>>>
  Class& ReadOnly(const std::string& name, V T::*pm) {
    return Property(name, [pm](T& s) -> V { return s.*pm; });
  }
  template <class G, class = std::enable_if_t<!std::is_member_object_pointer_v<G>>, class = void>
  Class& Property(const std::string& name, G get) {
    AddGetter(name, false, Instance(get, NoDefaults{}));
    return *this;
  }
  template <class G, class S>
  Class& Property(const std::string& name, G get, S set) {
    AddGetter(name, false, Instance(get, NoDefaults{}));
    AddSetter(name, false, Instance(set, NoDefaults{}));
    return *this;
  }

  template <class G>
  Class& StaticProperty(const std::string& name, G get) {
    if constexpr (detail::kIsVarPtr<G>) {
      using V = std::remove_pointer_t<G>;
      return StaticProperty(
          name, [get]() -> V { return *get; }, [get](V v) { *get = std::move(v); });
    } else {
      using S = detail::CallSig<G>;
      AddGetter(name, true,
                detail::MakeOverload<void, G, typename S::Ret>(get, typename S::Args{}, NoDefaults{}));
      return *this;
    }
  }
  template <class G, class S>
  Class& StaticProperty(const std::string& name, G get, S set) {
    using GS = detail::CallSig<G>;
    using SS = detail::CallSig<S>;
    AddGetter(name, true,
              detail::MakeOverload<void, G, typename GS::Ret>(get, typename GS::Args{}, NoDefaults{}));
    AddSetter(name, true,
              detail::MakeOverload<void, S, typename SS::Ret>(set, typename SS::Args{}, NoDefaults{}));
    return *this;
  }
  template <class V>
  Class& Constant(const std::string& name, V value) {
    return StaticProperty(name, [value]() { return value; });
  }

  template <class G>
  Class& Indexer(G get) {
    AddGetter("get_Item", false, Instance(get, NoDefaults{}), true);
    return *this;
  }
  template <class G, class S>
  Class& Indexer(G get, S set) {
    Indexer(get);
    AddMethod("set_Item", false, Instance(set, NoDefaults{}));
    return *this;
  }

  template <class B>
  Class& Base() {
    info_->base = InfoOf<B>();
    info_->to_base = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

 private:
  template <class F, class D>
  static std::unique_ptr<Overload> Instance(F f, const D& d) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      using S = detail::MemFn<F>;
      return detail::MakeOverload<T, F, typename S::Ret>(f, typename S::Args{}, d);
    } else {
      using S = detail::CallSig<F>;
      return detail::MakeOverload<T, F, typename S::Ret>(f, typename detail::Tail<typename S::Args>::type{},
                                                         d);
    }
  }
};

/// Registers a type's builder at static initialisation.
template <class T>
struct Registrar {
  Registrar(const char* name, void (*fn)(Class<T>&), bool copy = false) {
    auto* info = new TypeInfo();
    info->name = name;
    info->cpp = typeid(T);
    info->copy = copy;
    if constexpr (std::is_base_of_v<engine::RefObject, T>)
      info->from_ref = [](engine::RefObject* r) -> void* { return dynamic_cast<T*>(r); };
    info->build = [fn](ClassBuilderBase& b) { fn(static_cast<Class<T>&>(b)); };
    InfoSlot<T>() = info;
    Registry::Add(info);
  }
};

}  // namespace engine::js

#define ENGINE_JS_CONCAT2(a, b) a##b
#define ENGINE_JS_CONCAT(a, b) ENGINE_JS_CONCAT2(a, b)
#define ENGINE_JS_CLASS_IMPL(Type, Name, Fn)                                        \
  static void Fn(::engine::js::Class<Type>& c);                                     \
  static const ::engine::js::Registrar<Type> ENGINE_JS_CONCAT(Fn, _reg)(Name, &Fn); \
  static void Fn([[maybe_unused]] ::engine::js::Class<Type>& c)
/// Declares the bindings of `Type` under `CS.<Name>`; the body fills `c`.
#define ENGINE_JS_CLASS(Type, Name) \
  ENGINE_JS_CLASS_IMPL(Type, Name, ENGINE_JS_CONCAT(EngineJsBind_, __LINE__))
