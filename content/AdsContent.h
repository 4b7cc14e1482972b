// The advert objects of the game's first scene and the advert demonstration scene.
#pragma once

#include "ads/AdTypes.h"
#include "engine/Math.h"

namespace ws {

class Engine;
class SceneObject;

inline constexpr const char* kAdsDemoSceneName = "AdsDemo";
// The native advert layout (a card of kNativeCardSize: icon, title, body, picture, AdChoices
// logo, call-to-action button) whose root names its parts in a NativeAdAssetTemplate.
inline constexpr const char* kNativeAdLayoutTemplate = "NativeAdLayout";
inline constexpr Vec2 kNativeCardSize{500, 200};

class PanelNativeAdUGUI;

// The scene-configured ad settings: identifiers, the default network order (empty: ironSource,
// AdMob, Unity Ads), the banner at the bottom, one "default" native placement per network.
AdSettingsView DefaultAdSettings();
// The "AdManager" object (the manager and its three adapters) and the "NativeAdController"
// object, as roots of the active scene; both become persistent when they wake.
SceneObject* CreateAdManagers(Engine& e, const AdSettingsView& settings);
// Registers the demo scene and the native advert layout template.
void RegisterAdsDemoScene(Engine& e);
void RegisterNativeAdTemplate(Engine& e);
// A native advert panel of kNativeCardSize anchored at `anchor` of `parent`, its pivot there:
// "Loading advert…" until an advert's assets arrive, then the layout with them.
PanelNativeAdUGUI* AddNativeAdPanel(SceneObject* parent, Vec2 anchor, Vec2 at);

}  // namespace ws
