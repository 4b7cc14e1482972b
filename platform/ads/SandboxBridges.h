// Desktop stand-in for the app's Android-side native-ad bridge, registered under its class name
// with AndroidBridges (the host bridge is platform/HostBridge):
//
//   native-ad bridge   "LoadNativeAds"(activity, unit id, network type, placement name)
//                      "ShowNativeAds"(unit id, activity, x, y, scale, network type) -> bool
//                      "HideNativeAds"(), "SetColorCodeTitle"("#RRGGBB"), "SetColorCodeBody"(...)
//
// The native-ad bridge loads through the sandbox ("AdMob" for type 0, "Facebook" for type 1,
// format "native") and draws its card through the sandbox presenter; "ShowNativeAds" answers
// true only for a unit id whose load has filled. A call with the wrong arguments throws
// std::invalid_argument, as a mismatched bridge call raises on the phone.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/AndroidBridge.h"
#include "platform/ads/AdSandbox.h"

namespace ws {

struct NativeBridgeState {
  std::mutex mutex;
  std::set<std::pair<int, std::string>> loaded;  // (network type, unit id) that filled
  std::string titleColour = "#FFFFFF", bodyColour = "#D8E4EA";
};

class NativeAdBridgeSandbox : public AndroidObject {
 public:
  NativeAdBridgeSandbox(std::shared_ptr<SandboxCore> core, std::shared_ptr<NativeBridgeState> state)
      : core_(std::move(core)), state_(std::move(state)) {}
  std::string ClassName() const override { return kNativeAdBridgeClass; }
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) override;

 private:
  void Load(const std::string& id, int type, const std::string& name);
  bool Show(const std::string& id, float x, float y, float scale, int type);
  std::shared_ptr<SandboxCore> core_;
  std::shared_ptr<NativeBridgeState> state_;
};

// Registers the native-ad bridge class (its objects share one state) and a desktop activity.
void InstallSandboxBridges(const std::shared_ptr<SandboxCore>& core);

}  // namespace ws
