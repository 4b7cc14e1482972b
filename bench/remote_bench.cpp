// Decoding a 4 KiB settings document into the records, as a start-up or a fetch does it:
// Base64 -> AES-256-CBC -> UTF-8 -> JSON -> the five records (target: at most 200 us). The
// steps are also timed on their own.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "remote/AdNetworkSetting.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsRecords.h"

namespace {

using namespace ws;
using nlohmann::ordered_json;

// The sizes are fixed by the cipher: AES-256 takes a 32-byte key and CBC a 16-byte IV, which is
// what these two strings measure, so changing their length breaks encoding and decoding alike.
const std::string kKey = "bench-key-0123456789abcdefghijkl";
const std::string kIv = "bench-iv-0123456";

// Every record with every member, the ad unit groups grown until the text is 4 KiB.
std::string Document4K() {
  GameSettings gs;
  gs.coin_ice_packs = {50, 100, 150, 200, 250, 500};
  GameCommonSettings gc;
  gc.gift_box_free_coins = {100, 200, 300};
  gc.google_analytics_id = "UA-00000000-1";
  VersionActiveSetting va{"1.2.3", 30, false};
  ordered_json ad = AdNetworkSetting{};
  ad["prioritys"] = {1, 2, 3};
  // Both groups start as empty arrays so the loop below can append to them; keys and values are
  // parallel, entry n of one belonging to entry n of the other.
  ad["FacebookNatives"] = {{"keys", ordered_json::array()}, {"values", ordered_json::array()}};
  ad["AdmobNatives"] = {{"keys", ordered_json::array()}, {"values", ordered_json::array()}};
  // The version is a string holding JSON text, its own quotes included, while the records go in as
  // converted objects.
  ordered_json doc = {{"GameVersion", "\"1.2.3\""},
                      {"GameSettings", gs},
                      {"GameCommonSettings", gc},
                      {"VersionActiveSetting", va}};
  // The size is tested before each growth, so the text returned is the first to reach 4096 bytes
  // and overshoots by less than one key/value pair. Pairs alternate: i = 0 goes to AdmobNatives, i
  // = 1 to FacebookNatives.
  for (int i = 0;; ++i) {
    doc["AdNetworkSetting"] = ad;
    if (doc.dump().size() >= 4096) break;
    auto& group = ad[i % 2 ? "FacebookNatives" : "AdmobNatives"];
    group["keys"].push_back("placement_" + std::to_string(i));
    group["values"].push_back("ca-app-pub-0000000000000000/" + std::to_string(1000000000 + i));
  }
  return doc.dump();
}

struct Records {
  std::string version;
  GameSettings gs;
  GameCommonSettings gc;
  VersionActiveSetting va;
  AdNetworkSetting ad;
};

bool DecodeAll(const std::string& served, Records& r) {
  auto text = settings_cipher::DecodeServedText(served, kKey, kIv);
  if (!text.ok()) return false;
  auto doc = ParseSettingsDocument(text.value());
  if (!doc.ok()) return false;
  // Using &= rather than && reads the remaining records even after one fails; a false result can
  // therefore leave r partly filled.
  bool ok = GetJsonSetting(doc.value(), "GameVersion", r.version);
  ok &= GetJsonSetting(doc.value(), "GameSettings", r.gs);
  ok &= GetJsonSetting(doc.value(), "GameCommonSettings", r.gc);
  ok &= GetJsonSetting(doc.value(), "VersionActiveSetting", r.va);
  ok &= GetJsonSetting(doc.value(), "AdNetworkSetting", r.ad);
  return ok;
}

void BM_Decode4KDocumentIntoRecords(benchmark::State& state) {
  const std::string plain = Document4K();
  const std::string served = settings_cipher::EncodeServedText(plain, kKey, kIv).value();
  Records r;
  // One untimed decode first, so a broken round trip is reported instead of timed; the
  // AdmobNatives test also catches ad groups that were lost on the way.
  if (!DecodeAll(served, r) || r.ad.AdmobNatives.empty()) {
    state.SkipWithError("the document did not decode");
    return;
  }
  for (auto _ : state) {
    // New records each pass keep storage from an earlier decode from being reused; building and
    // destroying them is part of the time.
    Records fresh;
    benchmark::DoNotOptimize(DecodeAll(served, fresh));
  }
  state.counters["document_bytes"] = static_cast<double>(plain.size());
  state.counters["served_bytes"] = static_cast<double>(served.size());
}
BENCHMARK(BM_Decode4KDocumentIntoRecords)->Unit(benchmark::kMicrosecond);

void BM_Base64AesUtf8Only(benchmark::State& state) {
  // Encoding happens once, outside the loop, so only decoding is timed.
  const std::string served = settings_cipher::EncodeServedText(Document4K(), kKey, kIv).value();
  for (auto _ : state) benchmark::DoNotOptimize(settings_cipher::DecodeServedText(served, kKey, kIv));
}
BENCHMARK(BM_Base64AesUtf8Only)->Unit(benchmark::kMicrosecond);

void BM_JsonAndRecordsOnly(benchmark::State& state) {
  const std::string plain = Document4K();
  for (auto _ : state) {
    auto doc = ParseSettingsDocument(plain);
    GameSettings gs;
    AdNetworkSetting ad;
    // Only two of the five records are read here, so this time and the cipher-only time need not
    // add up to the full decode.
    benchmark::DoNotOptimize(GetJsonSetting(doc.value(), "GameSettings", gs));
    benchmark::DoNotOptimize(GetJsonSetting(doc.value(), "AdNetworkSetting", ad));
  }
}
BENCHMARK(BM_JsonAndRecordsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
