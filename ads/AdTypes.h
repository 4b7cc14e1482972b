// The advert enumerations and the ad manager's settings record, as the ads code names them.
//
// The record (AdNetworkSetting: network order, identifiers, banner anchor, native placements)
// and its enumerations belong to the remote settings; the ad manager keeps its own
// scene-configured copy of it (AdManager::Settings) and the native-ad controller reads the
// remote copy's native groups (RemoteAdValues.h). Ads code reaches these types through
// ws::adsview so that the manager reads the record through one place.
#pragma once

#include "remote/AdNetworkSetting.h"

namespace ws {

namespace adsview {
using ws::AdNetwork;
using ws::BannerAnchor;
using ws::NativeAdNetworks;
using ws::NativeAdUnitGroup;
}  // namespace adsview

using AdSettingsView = AdNetworkSetting;

// Screen anchor codes: a cell of a three-by-three grid, row-major from the upper left.
inline constexpr int kAnchorUpperCentre = 1;
inline constexpr int kAnchorLowerCentre = 7;

}  // namespace ws
