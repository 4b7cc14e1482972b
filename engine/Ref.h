// Identities and non-owning references that know when their target is gone.
//
// Every scene object and component carries a shared AliveToken. A Ref<T> keeps the target's
// pointer and a share of its token; the token flips to dead the moment the target is destroyed
// (either kind of destroy), so `if (ref)` is the liveness test the whole game relies on. The
// memory behind a destroyed object is kept until the end of the frame, but nobody should read
// it: test the Ref first. Refs are cheap to copy (one pointer plus a shared_ptr).
//
// The token also carries the target's ObjectId, and Refs compare and order by it, never by
// address: the allocator hands a freed object's address to the next object of its size, so an
// address says nothing about which object a Ref was made for, and address order changes from
// run to run.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ws {

// An object's or component's identity, passed by value; zero is the null id. Ids are a 64-bit
// serial handed out once per process in creation order, so each id is its own generation: one
// is never given out twice (at a billion objects a second the serial lasts 584 years), and
// creation order is the same from run to run of the same input. A serial rather than a slot
// index plus a generation, because liveness already comes from the token: nothing looks an id
// up, so there is no slot table to keep. Process-wide rather than per engine, because objects
// can be built while no engine is current (detached builders, tests) and engines nest, and a
// Ref must never match an object of another engine either. The numbers themselves differ
// between two runs in one process; their order does not, so only their order may be relied on.
struct ObjectId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend auto operator<=>(ObjectId, ObjectId) = default;
  static ObjectId Next() {
    static std::atomic<uint64_t> serial{0};
    return ObjectId{serial.fetch_add(1, std::memory_order_relaxed) + 1};
  }
};

struct AliveToken {
  bool alive = true;
  ObjectId id = ObjectId::Next();
};
using AliveHandle = std::shared_ptr<AliveToken>;

// Anything that can be referenced weakly exposes its token through Liveness().
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), token_(target ? target->Liveness() : nullptr) {}
  template <typename U>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), token_(other.Token()) {}

  bool IsAlive() const { return ptr_ && token_ && token_->alive; }
  explicit operator bool() const { return IsAlive(); }
  // Returns the target if it is alive, else nullptr.
  T* Get() const { return IsAlive() ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }
  // The target's id, alive or not; the null id for an empty Ref.
  ObjectId Id() const { return token_ ? token_->id : ObjectId{}; }
  // Identity, alive or not: two Refs to the same target compare equal even after it died, and
  // a Ref to a dead object never equals one to a new object at the same address. Ordered by
  // id (creation order), so sets and maps of Refs iterate alike in every run.
  bool operator==(const Ref& o) const { return Id() == o.Id(); }
  std::strong_ordering operator<=>(const Ref& o) const { return Id() <=> o.Id(); }
  // True when `p` is the live object this Ref was made for. `p` must point at a live object
  // (its token is read); a new object at a dead target's address does not match.
  bool Is(const T* p) const { return p != nullptr && ptr_ == p && token_ == p->Liveness(); }

  T* Raw() const { return ptr_; }
  const AliveHandle& Token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  AliveHandle token_;
};

template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& r) {
  T* p = dynamic_cast<T*>(r.Get());
  return p ? Ref<T>(p) : Ref<T>();
}

}  // namespace ws

// Refs key unordered containers by id, like ordered ones.
template <typename T>
struct std::hash<ws::Ref<T>> {
  size_t operator()(const ws::Ref<T>& r) const noexcept { return std::hash<uint64_t>{}(r.Id().value); }
};
