#pragma once
// FnRef: a light non-owning reference to a callable, for operations that give
// several solutions in a fixed order.
//
// Convention: the operation calls the callback once per solution, in order.
// The callback returns true when the caller is satisfied (stop) and false to
// ask for the next solution. The operation returns whether some call returned
// true. A rule that commits returns after its first accepted solution.
//
// REQUIRES: the referenced callable outlives every call through the FnRef
// (pass lambdas directly as arguments; never store an FnRef).

#include <type_traits>
#include <utility>

namespace kq {

template <class Sig>
class FnRef;

template <class R, class... Args>
class FnRef<R(Args...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FnRef> &&
                                              std::is_invocable_r_v<R, F&, Args...>>>
  FnRef(F&& f) noexcept  // NOLINT(google-explicit-constructor)
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... a) -> R {
          return (*static_cast<std::add_pointer_t<std::remove_reference_t<F>>>(o))(
              std::forward<Args>(a)...);
        }) {}

  R operator()(Args... a) const { return call_(obj_, std::forward<Args>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, Args...);
};

}  // namespace kq
