// The notification controller and its callback object.
#include "foundation/NotificationController.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"
#include "platform/NotificationBridge.h"

namespace ws {

// ---- CallBackNotification ----

std::string CallBackNotification::ClassName() const { return kNotificationCallbackClass; }

BridgeValue CallBackNotification::Call(const std::string& method, const std::vector<BridgeValue>&) {
  // Any other method name, or an object without an action, gets an empty value back and posts
  // nothing.
  if (method != "OnClickClaimReward" || !onClaimReward) return {};
  // Held through the Post, so OnDestroy cannot clear the queue between the check and its use.
  std::lock_guard<std::mutex> lock(target_->mutex);
  if (!target_->queue) return {};  // the run that made it has ended
  target_->queue->Post(onClaimReward);
  return {};
}

// ---- NotificationController ----

void NotificationController::Awake() {
  SingletonDontDestroyMono::Awake();
  // A duplicate leaves with its queue, context and javaObj still null, so its bridge calls are
  // skipped and callbacks it makes drop their action.
  if (IsDuplicate()) return;
  {
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->queue = &Engine::Current().Work();
  }
  try {
    javaObj = AndroidBridges::Create(kNotificationBridgeClass);
    if (!javaObj) {
      Log::Error(std::string(TAG) + " Java Obj is null");
      return;
    }
    // Reached only with a bridge object. If this throws or returns null, javaObj is set while
    // context is not, which is why the calls below test both.
    context = AndroidBridges::CurrentActivity();
    if (!context) Log::Info(std::string(TAG) + " Activity is null");
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + " " + e.what());
  }
}

void NotificationController::OnDestroy() {
  {
    // Waits for a callback that is posting right now; those arriving later find no queue.
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->queue = nullptr;
  }
  SingletonDontDestroyMono::OnDestroy();
}

std::string NotificationController::GetRewardData() {
  if (!context || !javaObj) return {};
  try {
    BridgeValue v = javaObj->Call("GetRewardData", {context});
    // A result of any other type falls through to the empty string, the same as no reward.
    if (const std::string* text = std::get_if<std::string>(&v)) return *text;
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + " GetRewardData: " + e.what() + "; no reward read");
  }
  return {};
}

void NotificationController::ResetRewardData() {
  if (!context || !javaObj) return;
  try {
    // Clearing means storing an empty text, which GetRewardData then reports as nothing pending.
    javaObj->Call("SetRewardData", {context, std::string()});
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + " SetRewardData: " + e.what());
  }
}

void NotificationController::SetCallbacks(const std::shared_ptr<CallBackNotification>& callbacks) {
  if (!context || !javaObj) return;
  try {
    javaObj->Call("SetCallBack", {context, AndroidObjectPtr(callbacks)});
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + " SetCallBack: " + e.what());
  }
}

std::shared_ptr<CallBackNotification> NotificationController::MakeCallback(std::function<void()> onClaimReward) const {
  // The callback shares target_, so the lock and the cleared queue pointer remain valid for it
  // after the controller is destroyed.
  auto callback = std::make_shared<CallBackNotification>(target_);
  callback->onClaimReward = std::move(onClaimReward);
  return callback;
}

}  // namespace ws
