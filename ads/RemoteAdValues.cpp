// Reads the advert values from the remote settings manager, or from the stand-in without one.
#include "ads/RemoteAdValues.h"

#include "remote/RemoteSettingsManager.h"

namespace ws {
namespace {
RemoteAdValues& StandIn() {
  static RemoteAdValues values;
  return values;
}
}  // namespace

RemoteAdValues ReadRemoteAdValues() {
  RemoteSettingsManager* remote = RemoteSettingsManager::Instance();
  if (!remote) return StandIn();
  RemoteAdValues v;
  v.is_disable_for_release = remote->GameCommonSettings.is_disable_for_release;
  v.FacebookNatives = remote->AdNetworkSetting.FacebookNatives;
  v.AdmobNatives = remote->AdNetworkSetting.AdmobNatives;
  return v;
}

void SetRemoteAdValuesStandIn(RemoteAdValues values) { StandIn() = std::move(values); }

}  // namespace ws
