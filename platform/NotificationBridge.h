// Desktop stand-in for the app's Android-side local-notification bridge. On the phone a tapped
// notification leaves its reward text with the bridge, which keeps it until the game reads and
// clears it. Here the text lives in the preference store under kRewardKey, in the player's data
// folder, so it survives until a run of the game takes it; `wellspring --notification-reward
// TEXT` puts it there before the game starts, as if the game had been opened from a tapped
// notification.
//
//   InstallNotificationBridge();                         // start-up: registers the class name
//   NotificationBridge::SetPendingReward("coin-500");   // what a tapped notification leaves
//
// Calls answered (by name, as the phone's bridge object is called):
//   "GetRewardData"(activity)            -> the pending text, "" when none
//   "SetRewardData"(activity, text)      keeps `text` ("" clears it: the key is removed)
//   "SetCallBack"(activity, callback)    keeps the callback object; "OnClickClaimReward" on it
//                                        is what a notification's claim action calls
//
// A second copy of the game runs on a read-only view of the store (app/DataDir.h): it cannot
// clear the text in the file, so it would pay the reward again on every start. Its bridge
// answers "" to "GetRewardData" and keeps nothing, and the copy that holds the folder pays it.
//
// The text comes from outside the game (a notification, the command line, the store file): the
// bridge only carries it; the gift generator parses it strictly. Log lines carry at most
// kLogExcerpt characters of it, non-printable bytes escaped (LogExcerpt).
//
// No real desktop notification is shown: the game runs the same with or without a desktop
// notification service. Main thread only, except ClickClaimReward, which any thread may call.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AndroidBridge.h"

namespace ws {

// Class names of the bridge and of the callback interface (build settings on the phone).
inline constexpr const char* kNotificationBridgeClass = "com.wellspring.bridge.NotificationBridge";
inline constexpr const char* kNotificationCallbackClass = "com.wellspring.bridge.NotificationCallback";

class NotificationBridge : public AndroidObject {
 public:
  static constexpr const char* kRewardKey = "notification_reward_data";
  // The longest reward text accepted from the command line ("background" and a few digits fit
  // many times over) and the most of any text written to the log.
  static constexpr size_t kMaxRewardText = 64;
  static constexpr size_t kLogExcerpt = 64;

  std::string ClassName() const override { return kNotificationBridgeClass; }
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override;

  // Whether `text` may be kept as a pending reward: 1 to kMaxRewardText characters, each an
  // ASCII letter, digit or '-'. What it means is for the gift generator to decide.
  static bool IsAcceptableRewardText(std::string_view text);
  // Keeps `text` as the pending reward in the current store; false (logged) when it is not
  // acceptable, when the store cannot save it now, or when the store is a read-only view.
  static bool SetPendingReward(const std::string& text);
  // `text` quoted for a log line: at most kLogExcerpt characters, bytes outside printable ASCII
  // as \xNN, "..." after a cut.
  static std::string LogExcerpt(std::string_view text);

  // The desktop side of a tapped claim action: calls "OnClickClaimReward" on the callback the
  // game handed over last, from the calling thread (false when none was handed over).
  static bool ClickClaimReward();
};

// Registers NotificationBridge under kNotificationBridgeClass (replacing what was registered).
void InstallNotificationBridge();

}  // namespace ws
