// Call-backs with equality. A plain lambda is equal only to copies of itself;
// a delegate made with an identity (a method on an object, a script
// function) is equal to any other delegate with an equal identity, which is
// what "the same handler bound twice" checks need.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  using Fn = std::function<R(A...)>;

  Delegate() = default;
  Delegate(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F f) : fn_(std::make_shared<Fn>(std::move(f))) {}

  /// A delegate whose equality is that of `identity`.
  template <class F>
  static Delegate WithIdentity(Object identity, F f) {
    Delegate d(std::move(f));
    d.identity_ = std::move(identity);
    return d;
  }

  R operator()(A... a) const { return (*fn_)(std::forward<A>(a)...); }
  explicit operator bool() const { return fn_ && *fn_; }
  const Object& identity() const { return identity_; }

  friend bool operator==(const Delegate& x, const Delegate& y) {
    if (!x.identity_.IsNone() || !y.identity_.IsNone()) return x.identity_.Equals(y.identity_);
    return x.fn_ == y.fn_;
  }

 private:
  std::shared_ptr<Fn> fn_;
  Object identity_;
};

/// Identity of a method on a native object: equal for the same object and method name.
class MethodIdentity : public RefObject {
 public:
  MethodIdentity(const void* obj, const char* method) : obj_(obj), method_(method) {}
  bool Equals(const RefObject& o) const override {
    auto* m = dynamic_cast<const MethodIdentity*>(&o);
    return m && m->obj_ == obj_ && std::string_view(m->method_) == method_;
  }
  size_t Hash() const override {
    return std::hash<const void*>{}(obj_) ^ std::hash<std::string_view>{}(method_);
  }

 private:
  const void* obj_;
  const char* method_;
};

}  // namespace engine
