// The one place custom analytics events leave the game: level starts, claimed rewards, shop
// purchases and unlocks, rate buttons. Event names are fixed strings the reports are built on.
// Callers never look at a result; an event the service cannot store is lost quietly.
#pragma once

#include <string>

#include "foundation/Singleton.h"
#include "platform/AnalyticsService.h"

namespace ws {

class CustomEventTracker : public Singleton<CustomEventTracker> {
 public:
  // Sends `customEventName` with these values.
  void TriggerEvent(const std::string& customEventName, const AnalyticsParams& eventData);
  // Sends `customEventName` without values.
  void TriggerEvent(const std::string& customEventName);
};

}  // namespace ws
