// Time stamps, duration texts and a parent walk for components.
#pragma once

#include <string>

#include "engine/SceneObject.h"
#include "foundation/Singleton.h"

namespace ws {

// A date and time on the device's local calendar.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class GameUtilitiesHelper : public Singleton<GameUtilitiesHelper> {
 public:
  // Whole seconds from 1970-01-01 00:00 to the local date and time now (local clock, not UTC).
  // 32 bits, as stored in the preference store: good until 2038.
  int GetCurrentTimeStamp() const;
  // The same count for a given local date and time.
  // Kept from the design; nothing calls it yet.
  int GetTimeStamp(const LocalDateTime& date) const;
  // A duration of `times` seconds (>= 0): "mm:ss", "hh:mm:ss", or "Nd, hh:mm:ss" from one day.
  // Kept from the design; nothing calls it yet.
  std::string GetTextTime(int times) const;

  // The T on `object` or, failing that, on the nearest ancestor that has one (active or not);
  // nullptr when the walk reaches the root without finding one.
  template <typename T>
  T* GetComponentOnParent(const SceneObject* object) const {
    const SceneObject* current = object;
    while (current && !current->GetComponent<T>() && current->Parent()) current = current->Parent();
    return current ? current->GetComponent<T>() : nullptr;
  }
};

}  // namespace ws
