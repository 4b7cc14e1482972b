// The desktop notification bridge: the pending reward text in the preference store, and the
// callback object the game hands over.
#include "platform/NotificationBridge.h"

#include <cstdio>
#include <mutex>

#include "engine/Log.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

// The callback object of the last "SetCallBack". Process-wide with a lock, because a claim
// action may arrive on any thread (as the phone's does).
struct CallbackHolder {
  std::mutex mutex;
  AndroidObjectPtr callback;
};
CallbackHolder& Holder() {
  static CallbackHolder holder;
  return holder;
}

bool IsReadOnlyView(const PreferenceStore& store) { return store.GetOrigin() == PreferenceStore::Origin::ReadOnly; }

// The pointer leads into `args` and lives only as long as it does. Null means the argument is
// missing or holds another type, which callers must tell apart from an empty text.
const std::string* TextArg(const std::vector<BridgeValue>& args, size_t i) {
  return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

}  // namespace

bool NotificationBridge::IsAcceptableRewardText(std::string_view text) {
  if (text.empty() || text.size() > kMaxRewardText) return false;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Plain ASCII ranges keep the answer independent of the locale; a space, an underscore or any
    // byte of a multi-byte UTF-8 character refuses the whole text.
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

std::string NotificationBridge::LogExcerpt(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kLogExcerpt; ++i) {
    // Where char is signed, byte 0xC3 would otherwise be negative and print as ffffffc3; unsigned,
    // it gives \xc3. Quotes and backslashes are escaped too, so the excerpt's end stays
    // unambiguous.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  out += "\"";
  if (text.size() > kLogExcerpt) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// True means the text was stored and saved. After a failed save the result is false, although the
// text still holds for this run.
bool NotificationBridge::SetPendingReward(const std::string& text) {
  if (!IsAcceptableRewardText(text)) {
    Log::Error("notification: the reward text " + LogExcerpt(text) + " is not 1 to " + std::to_string(kMaxRewardText) +
               " letters, digits and '-'; nothing is kept");
    return false;
  }
  PreferenceStore& store = PreferenceStore::Current();
  if (IsReadOnlyView(store)) {
    Log::Warning("notification: this copy of the game only reads the data folder; the reward " + LogExcerpt(text) +
                 " is not kept");
    return false;
  }
  if (!store.SetString(kRewardKey, text)) {
    Log::Error("notification: the reward " + LogExcerpt(text) + " could not be saved (" + store.SaveTrouble() +
               "); it holds for this run only");
    return false;
  }
  Log::Info("notification: reward " + LogExcerpt(text) + " is waiting for the home screen");
  return true;
}

bool NotificationBridge::ClickClaimReward() {
  AndroidObjectPtr callback;
  {
    // The pointer is copied under the lock and called after it is released. The callback can thus
    // send "SetCallBack" itself without deadlocking on this non-recursive mutex, and the copy
    // keeps the object alive if another thread replaces it meanwhile.
    std::lock_guard<std::mutex> lock(Holder().mutex);
    callback = Holder().callback;
  }
  if (!callback) return false;
  callback->Call("OnClickClaimReward", {});
  return true;
}

// Dispatches on the exact method name. "GetRewardData" answers with a string, and the other calls
// return the empty BridgeValue whether or not they took effect.
BridgeValue NotificationBridge::Call(const std::string& method, const std::vector<BridgeValue>& args) {
  PreferenceStore& store = PreferenceStore::Current();
  if (method == "GetRewardData") {
    if (IsReadOnlyView(store)) return std::string();  // the copy holding the folder pays it
    return store.GetString(kRewardKey);
  }
  if (method == "SetRewardData") {
    const std::string* text = TextArg(args, 1);
    if (!text || IsReadOnlyView(store)) return {};
    if (text->empty()) {
      // Checking for the key first means that clearing an absent reward neither writes to the
      // store nor logs an error.
      if (store.HasKey(kRewardKey) && !store.DeleteKey(kRewardKey))
        Log::Error("notification: clearing the pending reward could not be saved (" + store.SaveTrouble() +
                   "); it is cleared for this run and saved with the next good write");
      return {};
    }
    if (!IsAcceptableRewardText(*text)) {
      Log::Error("notification: refused to keep the reward text " + LogExcerpt(*text));
      return {};
    }
    store.SetString(kRewardKey, *text);
    return {};
  }
  if (method == "SetCallBack") {
    // The callback is the second argument; if that is missing or not an object, the stored
    // callback is cleared.
    const AndroidObjectPtr* callback = args.size() > 1 ? std::get_if<AndroidObjectPtr>(&args[1]) : nullptr;
    std::lock_guard<std::mutex> lock(Holder().mutex);
    Holder().callback = callback ? *callback : nullptr;
    return {};
  }
  Log::Warning("notification: the bridge has no call named " + LogExcerpt(method) + "; ignored");
  return {};
}

void InstallNotificationBridge() {
  {
    std::lock_guard<std::mutex> lock(Holder().mutex);
    Holder().callback.reset();
  }
  // Each Create makes a new bridge, yet all of them act as one, because the callback sits in the
  // shared holder and the reward in the preference store.
  AndroidBridges::RegisterClass(kNotificationBridgeClass,
                                []() -> AndroidObjectPtr { return std::make_shared<NotificationBridge>(); });
}

}  // namespace ws
