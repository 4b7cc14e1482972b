// Reads the advert values from the remote settings manager, or from the stand-in without one.
#include "ads/RemoteAdValues.h"

#include "engine/Services.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {
namespace {
// The stand-in lives in the services: each run or test starts on the defaults.
struct StandInSlot {
  RemoteAdValues values;
};
RemoteAdValues& StandIn() { return Services::Current().Slot<StandInSlot>().values; }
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
