// The values adverts read live from the remote settings: the advert switch
// (GameCommonSettings.is_disable_for_release) and the remote copy's two native unit groups
// (AdNetworkSetting.FacebookNatives / AdmobNatives).
//
// ReadRemoteAdValues is the one place that reaches the remote settings. It reads the
// RemoteSettingsManager when one is running; without one (the advert demo, unit tests) it
// returns the stand-in set with SetRemoteAdValuesStandIn (default: switch off, no placements),
// kept in the current services.
#pragma once

#include "ads/AdTypes.h"

namespace ws {

struct RemoteAdValues {
  bool is_disable_for_release = false;
  NativeAdUnitGroup FacebookNatives;
  NativeAdUnitGroup AdmobNatives;
};

// Main thread.
RemoteAdValues ReadRemoteAdValues();
void SetRemoteAdValuesStandIn(RemoteAdValues values);

}  // namespace ws
