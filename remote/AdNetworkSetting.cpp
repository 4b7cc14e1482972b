// Reading and writing the advert settings record.
#include "remote/AdNetworkSetting.h"

#include <stdexcept>

#include "remote/SettingsJson.h"

namespace ws {
namespace {

using settings_json::ReadText;

// Converts the advert settings between JSON and their structs, through from_json and to_json
// overloads that nlohmann::json finds by argument type. Lists and groups are read into a local and
// moved over at the end, so a wrong entry throws without half filling the target. A missing or
// null list, group, nested record or bannerAnchor leaves what the record held. Writing uses
// ordered_json, so members come out in the order they are added.
template <typename E>
void ReadEnumList(const nlohmann::json& j, const char* name, std::vector<E>& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) throw std::invalid_argument(std::string(name) + " must be a list of numbers");
  std::vector<E> list;
  for (const auto& e : *it) {
    if (!e.is_number_integer()) throw std::invalid_argument(std::string(name) + " must be a list of whole numbers");
    list.push_back(static_cast<E>(e.get<int>()));
  }
  out = std::move(list);
}

void ReadGroup(const nlohmann::json& j, const char* name, NativeAdUnitGroup& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  settings_json::RequireObject(*it, name);
  NativeAdUnitGroup group;
  if (it->contains("keys")) group.keys = it->at("keys").get<std::vector<std::string>>();
  if (it->contains("values")) group.values = it->at("values").get<std::vector<std::string>>();
  // Needs both arrays in place, so it runs after the two reads and before the move.
  group.OnAfterDeserialize();  // arrays of unequal length are logged and leave the group empty
  out = std::move(group);
}

nlohmann::ordered_json GroupJson(const NativeAdUnitGroup& g) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array(), values = nlohmann::ordered_json::array();
  // Walks the group's entries, not its keys and values members. Both arrays grow together, so
  // index i in one belongs to index i in the other.
  for (const auto& [k, v] : g) {
    keys.push_back(k);
    values.push_back(v);
  }
  return {{"keys", keys}, {"values", values}};
}

template <typename E>
nlohmann::ordered_json EnumListJson(const std::vector<E>& list) {
  // Made an array at once so that an empty list is written as [] and not null: ReadEnumList
  // replaces the old list for [] but keeps it for null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (E e : list) out.push_back(static_cast<int>(e));
  return out;
}

}  // namespace

void from_json(const nlohmann::json& j, GoogleAdData& r) {
  settings_json::RequireObject(j, "googleAdData");
  ReadText(j, "appId", r.appId);
  ReadText(j, "rewardId", r.rewardId);
  ReadText(j, "bannerId", r.bannerId);
  ReadText(j, "videoId", r.videoId);
  ReadText(j, "nativeId", r.nativeId);
  ReadText(j, "staticId", r.staticId);
}

void from_json(const nlohmann::json& j, UnityAdData& r) {
  settings_json::RequireObject(j, "unityAdData");
  ReadText(j, "gameId", r.gameId);
}

void from_json(const nlohmann::json& j, AdNetworkSetting& r) {
  settings_json::RequireObject(j, "AdNetworkSetting");
  ReadEnumList(j, "prioritys", r.prioritys);
  ReadEnumList(j, "nativePrioritys", r.nativePrioritys);
  // On a const object [] needs the member to exist, hence the contains test first. get builds a
  // new GoogleAdData, so members the JSON leaves out do not keep what r.googleAdData held before.
  if (j.contains("googleAdData") && !j["googleAdData"].is_null()) r.googleAdData = j["googleAdData"].get<GoogleAdData>();
  if (j.contains("unityAdData") && !j["unityAdData"].is_null()) r.unityAdData = j["unityAdData"].get<UnityAdData>();
  ReadText(j, "ironSourceAppId", r.ironSourceAppId);
  if (auto it = j.find("bannerAnchor"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer()) throw std::invalid_argument("bannerAnchor must be 0 or 1");
    r.bannerAnchor = static_cast<BannerAnchor>(it->get<int>());
  }
  ReadGroup(j, "FacebookNatives", r.FacebookNatives);
  ReadGroup(j, "AdmobNatives", r.AdmobNatives);
  ReadText(j, "facebookNativePlacementId", r.facebookNativePlacementId);
}

void to_json(nlohmann::ordered_json& j, const GoogleAdData& r) {
  j = {{"appId", r.appId},     {"rewardId", r.rewardId}, {"bannerId", r.bannerId},
       {"videoId", r.videoId}, {"nativeId", r.nativeId}, {"staticId", r.staticId}};
}

void to_json(nlohmann::ordered_json& j, const UnityAdData& r) { j = {{"gameId", r.gameId}}; }

// The member names must match those from_json looks up, since it passes over a name it does not
// know without an error.
void to_json(nlohmann::ordered_json& j, const AdNetworkSetting& r) {
  j = nlohmann::ordered_json::object();
  j["prioritys"] = EnumListJson(r.prioritys);
  j["nativePrioritys"] = EnumListJson(r.nativePrioritys);
  j["googleAdData"] = r.googleAdData;
  j["unityAdData"] = r.unityAdData;
  j["ironSourceAppId"] = r.ironSourceAppId;
  j["bannerAnchor"] = static_cast<int>(r.bannerAnchor);
  j["FacebookNatives"] = GroupJson(r.FacebookNatives);
  j["AdmobNatives"] = GroupJson(r.AdmobNatives);
  j["facebookNativePlacementId"] = r.facebookNativePlacementId;
}

}  // namespace ws
