// Desktop stand-in for the app's host bridge on the phone (the Android-side object the game
// creates by class name). It answers the calls the remote settings and the ad manager make,
// "SetActivity", "SetActiveTime" and "DisableAds", by recording them: one log line each ("host bridge: SetActiveTime(5)") and
// one line appended to host-bridge.log in the data folder, so the version-activation rule can
// be observed from outside the game.
//
//   std::unique_ptr<HostBridge> bridge = HostBridge::Create();   // nullptr: no bridge
//   HostBridge::Activity activity = HostBridge::CurrentActivity();  // nullopt: no activity
//   bridge->SetActivity(*activity);
//   bridge->SetActiveTime(5);
//
// A call whose record cannot be written throws std::runtime_error (on the phone a bridge call
// can raise an exception too); callers catch at their boundary. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ws {

class HostBridge {
 public:
  static constexpr const char* kRecordFile = "host-bridge.log";
  // The app's current activity: on the desktop there is one, the game's window or run.
  struct Activity {
    std::string name = "desktop";
  };

  static std::unique_ptr<HostBridge> Create();
  static std::optional<Activity> CurrentActivity();
  // Where calls are recorded (start-up sets it in the current services; empty: log lines only).
  static void SetDataDir(const std::string& dir);
  // Tests: pretend the bridge class or the activity is missing (until the next services).
  static void SetAvailableForTests(bool bridge, bool activity);

  void SetActivity(const Activity& activity);
  void SetActiveTime(int32_t value);
  // The player removed adverts for good; the host side stops its own adverts.
  void DisableAds();

 private:
  void Record(const std::string& call);
};

}  // namespace ws
