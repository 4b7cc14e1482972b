// Forwards to the analytics service and hands a diagnostic line to the silent debug helper.
#include "remote/CustomEventTracker.h"

#include "foundation/ZQ_DebugHelper.h"

namespace ws {

void CustomEventTracker::TriggerEvent(const std::string& customEventName, const AnalyticsParams& eventData) {
  AnalyticsService::LogEvent(customEventName, eventData);
  ZQ_DebugHelper::LogFormat("Log event: {0}:\n{1}", customEventName, eventData);
}

void CustomEventTracker::TriggerEvent(const std::string& customEventName) {
  AnalyticsService::LogEvent(customEventName);
  ZQ_DebugHelper::LogFormat("Log event: {0}", customEventName);
}

}  // namespace ws
