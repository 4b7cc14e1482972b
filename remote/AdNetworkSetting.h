// The advert settings record: network order, network identifiers, banner anchor and the native
// placements. The ad manager holds its own scene-configured copy; the remote settings hold a
// second copy read from the settings document's "AdNetworkSetting" member, of which the native
// placements (FacebookNatives, AdmobNatives) are used. JSON member names equal the field names.
// A native unit group's JSON form is the stored form of a serialisable map:
// {"keys": [placement names], "values": [ad-unit ids]}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/SerializableMap.h"

namespace ws {

enum class AdNetwork { Admob = 1, Unity = 2, IronSource = 3 };
enum class NativeAdNetworks { Admob = 0, Facebook = 1 };
enum class BannerAnchor { Bottom = 0, Top = 1 };

struct GoogleAdData {
  std::string appId, rewardId, bannerId, videoId, nativeId, staticId;
};

struct UnityAdData {
  std::string gameId;
};

// Placement name -> ad-unit id, in stored order.
using NativeAdUnitGroup = SerializableMap<std::string, std::string>;

struct AdNetworkSetting {
  std::vector<AdNetwork> prioritys;
  std::vector<NativeAdNetworks> nativePrioritys;
  GoogleAdData googleAdData;
  UnityAdData unityAdData;
  std::string ironSourceAppId;
  BannerAnchor bannerAnchor = BannerAnchor::Bottom;
  NativeAdUnitGroup FacebookNatives;
  NativeAdUnitGroup AdmobNatives;
  std::string facebookNativePlacementId;
};

void from_json(const nlohmann::json& j, GoogleAdData& r);
void from_json(const nlohmann::json& j, UnityAdData& r);
void from_json(const nlohmann::json& j, AdNetworkSetting& r);
void to_json(nlohmann::ordered_json& j, const GoogleAdData& r);
void to_json(nlohmann::ordered_json& j, const UnityAdData& r);
void to_json(nlohmann::ordered_json& j, const AdNetworkSetting& r);

}  // namespace ws
