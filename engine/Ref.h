// Non-owning references that know when their target is gone.
//
// Every scene object and component carries a shared AliveToken. A Ref<T> keeps the target's
// pointer and a share of its token; the token flips to dead the moment the target is destroyed
// (either kind of destroy), so `if (ref)` is the liveness test the whole game relies on. The
// memory behind a destroyed object is kept until the end of the frame, but nobody should read
// it: test the Ref first. Refs are cheap to copy (one pointer plus a shared_ptr).
#pragma once

#include <memory>

namespace ws {

struct AliveToken {
  bool alive = true;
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
  // Identity, alive or not: two Refs to the same target compare equal even after it died.
  bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }
  bool Is(const T* p) const { return ptr_ == p && p != nullptr; }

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
