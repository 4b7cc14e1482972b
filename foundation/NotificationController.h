// The game's side of the local-notification bridge (platform/NotificationBridge.h on the
// desktop): reads the reward text a tapped notification left, clears it, and hands the bridge a
// callback object for the notification's claim action.
//
//   NotificationController* n = NotificationController::Instance();
//   std::string text = n ? n->GetRewardData() : "";   // "" when nothing is pending
//   if (n) n->ResetRewardData();                        // taken once
//
// A persistent singleton made with the first scene. Without the bridge class ("Java Obj is
// null", an error) or without an activity ("Activity is null") every call is skipped and no
// notification reward is ever granted.
//
// The bridge may call a callback on any thread. CallBackNotification never runs its action
// there: it posts it to the main thread's work queue of the engine that made it, and the
// action runs at step 2 of a later frame. Once that engine's controller is gone, a late call
// is dropped (the callback object may outlive the run: the bridge holds it).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/AndroidBridge.h"

namespace ws {

class WorkQueue;

class CallBackNotification : public AndroidObject {
 public:
  // Where calls are posted; cleared (under the lock) when the controller goes.
  struct Target {
    std::mutex mutex;
    WorkQueue* queue = nullptr;
  };

  explicit CallBackNotification(std::shared_ptr<Target> target) : target_(std::move(target)) {}
  std::function<void()> onClaimReward;  // may be empty; set before handing the object over

  std::string ClassName() const override;
  // "OnClickClaimReward": posts onClaimReward to the main thread. Any thread.
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override;

 private:
  std::shared_ptr<Target> target_;
};

class NotificationController : public SingletonDontDestroyMono<NotificationController> {
 public:
  static constexpr const char* TAG = "[Notification]";

  AndroidObjectPtr context;  // the current activity, or null
  AndroidObjectPtr javaObj;  // the bridge object, or null

  void Awake() override;
  void OnDestroy() override;

  // The pending reward text; "" when there is none or no activity.
  std::string GetRewardData();
  // Clears the pending reward on the bridge (when there is an activity).
  void ResetRewardData();
  // Hands the bridge `callbacks` (when there is an activity).
  void SetCallbacks(const std::shared_ptr<CallBackNotification>& callbacks);
  // A callback object whose calls run on this engine's main thread.
  std::shared_ptr<CallBackNotification> MakeCallback(std::function<void()> onClaimReward) const;

 private:
  std::shared_ptr<CallBackNotification::Target> target_ = std::make_shared<CallBackNotification::Target>();
};

}  // namespace ws
