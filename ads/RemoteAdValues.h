// The values adverts read live from the remote settings: the advert switch
// (GameCommonSettings.is_disable_for_release) and the remote copy's two native unit groups.
//
// ReadRemoteAdValues is the one place that reaches the remote settings. Until the remote
// settings records are in the build it returns a stand-in copy that tests and the demo set with
// SetRemoteAdValuesStandIn; once RemoteSettingsManager lands, this function reads
// RemoteSettingsManager::Instance()->GameCommonSettings.is_disable_for_release and its
// AdNetworkSetting's FacebookNatives / AdmobNatives instead, and the stand-in goes away.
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
