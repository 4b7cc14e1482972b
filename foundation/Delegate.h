// Handlers with identity and liveness, for the event bus and the enumeration broadcasts.
//
// A handler is a receiving object plus an operation on it (a member function), or a free
// function. Its identity is that pair: two handlers built separately from the same object and
// the same member function compare and hash equal, so a listener can unregister with a freshly
// built value. Lambdas have no such identity and are deliberately not accepted.
//
// When the receiver is a component or a scene object (anything with Liveness()), the handler
// keeps a share of its alive token: IsAlive() turns false the moment the receiver is destroyed,
// and the bus skips and drops such handlers. Plain-object receivers have no token; they must
// unregister before they are deleted.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeindex>

#include "engine/Ref.h"

namespace ws {

// Who and what: the receiver's address (of the whole object) and the bytes of the member or
// function pointer, together with that pointer's type.
struct HandlerIdentity {
  static constexpr size_t kMethodBytes = 2 * sizeof(void*);  // a member pointer on this ABI
  const void* receiver = nullptr;
  std::type_index methodType{typeid(void)};
  std::array<unsigned char, kMethodBytes> method{};

  bool operator==(const HandlerIdentity&) const = default;
  size_t Hash() const {
    size_t h = std::hash<const void*>{}(receiver) ^ (methodType.hash_code() * 0x9e3779b97f4a7c15ull);
    for (unsigned char b : method) h = h * 1099511628211ull ^ b;
    return h;
  }
};

struct HandlerIdentityHash {
  size_t operator()(const HandlerIdentity& id) const { return id.Hash(); }
};

template <typename R>
concept HasLiveness = requires(const R* r) {
  { r->Liveness() } -> std::convertible_to<AliveHandle>;
};

// A handler taking one `Arg`. Cheap to copy; calling an empty handler is not allowed.
template <typename Arg>
class BoundHandler {
 public:
  BoundHandler() = default;

  template <typename R, typename C>
    requires std::is_base_of_v<C, R>
  BoundHandler(R* receiver, void (C::*method)(Arg)) {
    if (!receiver || !method) return;
    Bind(static_cast<C*>(receiver), method, &CallMember<C, decltype(method)>);
    Track(receiver);
  }

  template <typename R, typename C>
    requires std::is_base_of_v<C, R>
  BoundHandler(const R* receiver, void (C::*method)(Arg) const) {
    if (!receiver || !method) return;
    Bind(const_cast<C*>(static_cast<const C*>(receiver)), method, &CallMember<const C, decltype(method)>);
    Track(receiver);
  }

  BoundHandler(void (*function)(Arg)) {  // NOLINT: implicit, so a function name can be passed as is
    if (!function) return;
    Bind(nullptr, function, &CallFree);
  }

  explicit operator bool() const { return thunk_ != nullptr; }
  // False once a tracked receiver is destroyed; always true for untracked receivers.
  bool IsAlive() const { return thunk_ && (!alive_ || alive_->alive); }
  void operator()(Arg arg) const { thunk_(receiver_, id_.method, static_cast<Arg>(arg)); }

  const HandlerIdentity& Identity() const { return id_; }
  // The receiver's alive token, or null for untracked receivers and free functions.
  const AliveHandle& ReceiverToken() const { return alive_; }
  size_t Hash() const { return id_.Hash(); }
  bool operator==(const BoundHandler& other) const { return id_ == other.id_; }

 private:
  using MethodBytes = std::array<unsigned char, HandlerIdentity::kMethodBytes>;
  using Thunk = void (*)(void* receiver, const MethodBytes& method, Arg arg);

  template <typename P>
  void Bind(void* receiver, P pointer, Thunk thunk) {
    static_assert(sizeof(P) <= HandlerIdentity::kMethodBytes, "member pointer larger than expected");
    receiver_ = receiver;
    thunk_ = thunk;
    id_.methodType = std::type_index(typeid(P));
    std::memcpy(id_.method.data(), &pointer, sizeof(P));
  }

  template <typename R>
  void Track(const R* receiver) {
    // The whole object's address, so handlers built through different base pointers agree.
    if constexpr (std::is_polymorphic_v<R>)
      id_.receiver = dynamic_cast<const void*>(receiver);
    else
      id_.receiver = static_cast<const void*>(receiver);
    if constexpr (HasLiveness<R>) alive_ = receiver->Liveness();
  }

  template <typename C, typename M>
  static void CallMember(void* receiver, const MethodBytes& bytes, Arg arg) {
    M method;
    std::memcpy(&method, bytes.data(), sizeof(M));
    (static_cast<C*>(receiver)->*method)(static_cast<Arg>(arg));
  }

  static void CallFree(void*, const MethodBytes& bytes, Arg arg) {
    void (*function)(Arg);
    std::memcpy(&function, bytes.data(), sizeof(function));
    function(static_cast<Arg>(arg));
  }

  Thunk thunk_ = nullptr;
  void* receiver_ = nullptr;
  HandlerIdentity id_;
  AliveHandle alive_;
};

}  // namespace ws

template <typename Arg>
struct std::hash<ws::BoundHandler<Arg>> {
  size_t operator()(const ws::BoundHandler<Arg>& h) const { return h.Hash(); }
};
