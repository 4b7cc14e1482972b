// The advert objects of the game's first scene and the advert demonstration scene.
#pragma once

#include "ads/AdTypes.h"

namespace ws {

class Engine;
class SceneObject;

inline constexpr const char* kAdsDemoSceneName = "AdsDemo";

// The scene-configured ad settings: identifiers, the default network order (empty: ironSource,
// AdMob, Unity Ads), the banner at the bottom, one "default" native placement per network.
AdSettingsView DefaultAdSettings();
// The "AdManager" object (the manager and its three adapters) and the "NativeAdController"
// object, as roots of the active scene; both become persistent when they wake.
SceneObject* CreateAdManagers(Engine& e, const AdSettingsView& settings);
void RegisterAdsDemoScene(Engine& e);

}  // namespace ws
