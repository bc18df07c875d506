#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kq {

template <class Signature>
class FunctionRef;

// A callable borrowed for the length of a call: two pointers, no allocation, one indirect
// call, for callbacks run once per cell where std::function's machinery would cost more
// than the work. REQUIRES: the callable outlives every call through the reference (a
// lambda passed as an argument lives until the called function returns).
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: converts like std::function
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object),
                             std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace kq
