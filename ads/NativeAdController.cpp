// The native-ad controller.
#include "ads/NativeAdController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "ads/AdManager.h"
#include "ads/RemoteAdValues.h"
#include "engine/Log.h"
#include "foundation/HLog.h"

namespace ws {

std::string NativeAdController::ColourCode(Color c) {
  // Clamping keeps each channel within two hexadecimal digits, and rounding recovers bytes that
  // float division left slightly low. For example, 0.5 gives 127.5, which rounds to 128 and prints
  // as 80; the default title colour prints as #1D2B36.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // Seven characters and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

namespace {
// "default, shop": the placement names of both groups, each once.
std::string PlacementNames(const NativeAdUnitGroup& facebook, const NativeAdUnitGroup& admob) {
  // A vector with a linear search keeps the names in order of first appearance, which a set would
  // not. Facebook names default and shop with AdMob names default and menu give "default, shop,
  // menu".
  std::vector<std::string> names;
  for (const NativeAdUnitGroup* group : {&facebook, &admob})
    for (const auto& [name, id] : *group)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}
}  // namespace

void NativeAdController::Awake() {
  SingletonDontDestroyMono::Awake();
  // A duplicate must not create a second bridge object.
  if (IsDuplicate()) return;
  Init();
}

void NativeAdController::Init() {
  try {
    javaObj = AndroidBridges::Create(bridgeClassName.empty() ? kNativeAdBridgeClass : bridgeClassName);
    if (!javaObj) {
      HLog::E(TAG, "Java Obj is null");
      return;
    }
    // Reached only once javaObj exists, so the methods that test mainActivity alone are covered
    // for a missing bridge as well.
    mainActivity = AndroidBridges::CurrentActivity();
    if (!mainActivity) HLog::D(TAG, "Activity is null");
  } catch (const std::exception& e) {
    HLog::E(TAG, std::string("Admob NativeAds init fail: ") + e.what());
  }
}

void NativeAdController::Start() {
  // Relies on Init having run in Awake. Without an activity the placement groups are still stored
  // for lookups, but nothing is sent to the bridge.
  LoadRemoteConfig();
  SetColorTitle();
  SetColorBody();
}

BridgeValue NativeAdController::Send(const std::string& method, const std::vector<BridgeValue>& args) {
  if (!javaObj) return {};
  try {
    return javaObj->Call(method, args);
  } catch (const std::exception& e) {
    HLog::E(TAG, method + " failed: " + e.what());
    return {};
  }
}

void NativeAdController::LoadRemoteConfig() {
  RemoteAdValues remote = ReadRemoteAdValues();
  // Settings that name no placements at all (the built-in defaults, a document without them)
  // leave the game's own: the ad manager's, which the advert demo uses too. Placements named
  // remotely replace them whole.
  AdManager* ads = AdManager::Instance();
  // Both remote groups have to be empty for the fallback. A single Facebook placement named
  // remotely is enough to keep the game's own AdMob placements out as well.
  if (remote.FacebookNatives.empty() && remote.AdmobNatives.empty() && ads &&
      !(ads->Settings.FacebookNatives.empty() && ads->Settings.AdmobNatives.empty())) {
    HLog::D(TAG, "the remote settings name no native placements; using the game's own (" +
                     PlacementNames(ads->Settings.FacebookNatives, ads->Settings.AdmobNatives) + ")");
    // `remote` is a local copy, so filling it in leaves the remote settings themselves untouched.
    remote.FacebookNatives = ads->Settings.FacebookNatives;
    remote.AdmobNatives = ads->Settings.AdmobNatives;
  }
  PreLoadNativeAds(remote.FacebookNatives, remote.AdmobNatives);
}

void NativeAdController::SetColorTitle() {
  // The colour is read at this moment; after changing the field, call this again for the bridge to
  // learn of it.
  if (mainActivity) Send("SetColorCodeTitle", {ColourCode(colorCodeTitle)});
}

void NativeAdController::SetColorBody() {
  if (mainActivity) Send("SetColorCodeBody", {ColourCode(colorCodeBody)});
}

void NativeAdController::PreLoadNativeAds(const NativeAdUnitGroup& facebook, const NativeAdUnitGroup& admob) {
  if (isLoaded) return;
  // Set before anything is sent and whether or not a bridge exists, so the first call decides the
  // groups for good. A later call with other groups changes neither the preloads nor the lookups.
  isLoaded = true;
  facebookNatives = facebook;
  admobNatives = admob;
  PreloadFacebookNatives();
  PreloadAdmobNatives();
}

void NativeAdController::PreloadFacebookNatives() {
  HLog::D(TAG, "Load Facebook natives");
  for (const auto& [name, id] : facebookNatives) {
    HLog::D(TAG, "Load placement: " + name);
    Load(id, 1, name);
  }
}

void NativeAdController::PreloadAdmobNatives() {
  HLog::D(TAG, "Load Admob natives");
  for (const auto& [name, id] : admobNatives) {
    HLog::D(TAG, "Load placement: " + name);
    Load(id, 0, name);
  }
}

void NativeAdController::Load(const std::string& id, int type, const std::string& name) {
  // An empty id switches off just this placement; the preload loops carry on with the next one.
  if (id.empty()) {
    Log::Info("Native ads id is null, disabled!");
    return;
  }
  if (!mainActivity) return;
  // The activity comes before the id here, while ShowNativeAds takes the id first. The bridge gets
  // its arguments by position, so keep each order.
  Send("LoadNativeAds", {mainActivity, id, static_cast<int32_t>(type), name});
}

// Type 0 searches the AdMob group and other values the Facebook group, by exact name. An unknown
// name is logged and gets the id of "default": with only default configured, asking for shop
// returns default's id. A name that is found returns its id even when that is empty.
std::string NativeAdController::GetAdUnitIdByName(const std::string& name, int type) const {
  const NativeAdUnitGroup& group = type != 0 ? facebookNatives : admobNatives;
  for (const auto& [placement, id] : group)
    if (placement == name) return id;
  HLog::E(TAG, "Key not found with name, return default: " + name);
  std::string fallback;
  group.TryGetValue("default", fallback);
  return fallback;
}

bool NativeAdController::ShowPanelNativeAd(const std::string& unitName, int type, float positionX, float positionY,
                                           float scaleValue) {
  if (!mainActivity) return false;
  HLog::D(TAG, "Show: " + unitName);
  std::string id = GetAdUnitIdByName(unitName, type);
  BridgeValue shown = Send("ShowNativeAds", {id, mainActivity, positionX, positionY, scaleValue, static_cast<int32_t>(type)});
  // Send answers an empty value after a failure, and std::get throws on the wrong alternative, so
  // the type is tested first. Only a bool true from the bridge counts as shown.
  return std::holds_alternative<bool>(shown) && std::get<bool>(shown);
}

void NativeAdController::HidePanelNativeAd() {
  if (mainActivity) Send("HideNativeAds", {});
}

}  // namespace ws
