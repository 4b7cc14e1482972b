// Enumeration broadcasts: one process-wide subscriber list per enumeration type T. Subscribing
// appends (the same subscriber may stand in the list several times and is then called as
// often); unsubscribing removes the last equal occurrence; TriggerEvent calls every subscriber
// in order on the list as it stood when the raise began.
//
//   GenericDelegate<ThePieState::PIESTATE>::TheEvent().Add({this, &PipeTile::OnPieState});
//   GenericDelegate<ThePieState::PIESTATE>::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
//
// with `void OnPieState(ThePieState::PIESTATE state)`. Lists are never cleared by scene changes;
// each subscriber removes itself. A subscriber whose receiver (component or scene object) has
// been destroyed is skipped and dropped.
//
// The list is an immutable vector behind an atomic shared pointer: every change builds a new
// vector and swaps it in with compare-and-swap, retried until it succeeds, so a raise always
// sees a complete list and subscribing from several threads loses nothing. Raising is for the
// main thread.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/Delegate.h"

namespace ws {

template <typename T>
class GenericDelegate {
 public:
  using TheDelegate = BoundHandler<T>;
  using List = std::vector<TheDelegate>;

  class SubscriberList {
   public:
    void Add(TheDelegate subscriber) {
      if (!subscriber) return;
      Replace([&](const List& current, List& next) {
        next = current;
        next.push_back(subscriber);
        return true;
      });
    }
    // Removes the last occurrence of an equal subscriber; nothing when there is none.
    void Remove(const TheDelegate& subscriber) {
      Replace([&](const List& current, List& next) {
        for (size_t i = current.size(); i-- > 0;) {
          if (!(current[i] == subscriber)) continue;
          next = current;
          next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
          return true;
        }
        return false;
      });
    }
    // Drops every subscriber whose receiver has been destroyed.
    void RemoveDead() {
      Replace([&](const List& current, List& next) {
        for (const auto& s : current)
          if (s.IsAlive()) next.push_back(s);
        return next.size() != current.size();
      });
    }
    // Tests only: forgets every subscriber.
    void Clear() { list_.store(nullptr); }

    std::shared_ptr<const List> Snapshot() const { return list_.load(); }
    size_t Count() const {
      auto list = Snapshot();
      return list ? list->size() : 0;
    }

   private:
    // `build(current, next)` fills `next` from `current` and says whether anything changed.
    template <typename Build>
    void Replace(Build&& build) {
      std::shared_ptr<const List> current = list_.load();
      for (;;) {
        static const List kEmpty;
        auto next = std::make_shared<List>();
        if (!build(current ? *current : kEmpty, *next)) return;
        std::shared_ptr<const List> replacement = std::move(next);
        if (list_.compare_exchange_weak(current, replacement)) return;
      }
    }

    std::atomic<std::shared_ptr<const List>> list_;
  };

  static SubscriberList& TheEvent() {
    static SubscriberList list;
    return list;
  }

  static void TriggerEvent(T eventParam) {
    std::shared_ptr<const List> list = TheEvent().Snapshot();
    if (!list) return;
    bool sawDead = false;
    for (const auto& subscriber : *list) {
      if (!subscriber.IsAlive()) {
        sawDead = true;
        continue;
      }
      subscriber(eventParam);
    }
    if (sawDead) TheEvent().RemoveDead();
  }

 private:
  GenericDelegate() = delete;
};

}  // namespace ws
