// libFuzzer target for the settings decode path: Base64 -> AES-256-CBC -> UTF-8 -> JSON -> the
// five records, as the game decodes a fetched or cached answer. The first input byte picks the
// mode: even, the rest is the served text as received (Base64 and padding checks); odd, the rest
// is a document that is encrypted here first, so the JSON and record readers see the fuzzed
// bytes. Malformed input must only ever be refused; a record that is read must hold what the
// game relies on (no negative amount, an ordered spawn interval), else the target traps.
//
// Built with -DWELLSPRING_FUZZ=ON and clang; .ci/run runs it for 20 s on fuzz/corpus.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "remote/AdNetworkSetting.h"
#include "remote/RemoteDeployment.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsRecords.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckAmounts(const ws::GameSettings& s) {
  for (int v : {s.coin_reward_per_level, s.coin_reward_watch_ads, s.cost_hint, s.cost_clean, s.gift_box_free_coin_big,
                s.lucky_spin_cost})
    Check(v >= 0);
  for (int v : s.coin_ice_packs) Check(v >= 0);
  Check(!(s.coin_ice_spawn_interval.y < s.coin_ice_spawn_interval.x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const ws::RemoteDeployment deployment;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string served;
  if (data[0] & 1) {
    auto encoded = ws::settings_cipher::EncodeServedText(rest, deployment.code, deployment.codeiv);
    Check(encoded.ok());
    served = encoded.value();
  } else {
    served.assign(rest);
  }
  auto text = ws::settings_cipher::DecodeServedText(served, deployment.code, deployment.codeiv);
  if (!text.ok()) {
    Check(!text.error().empty());
    return 0;
  }
  auto doc = ws::ParseSettingsDocument(text.value());
  if (!doc.ok()) return 0;
  std::string version;
  ws::GameSettings gs;
  ws::GameCommonSettings gc;
  ws::VersionActiveSetting va;
  ws::AdNetworkSetting ad;
  ws::GetJsonSetting(doc.value(), "GameVersion", version);
  if (ws::GetJsonSetting(doc.value(), "GameSettings", gs)) CheckAmounts(gs);
  if (ws::GetJsonSetting(doc.value(), "GameCommonSettings", gc))
    for (int v : gc.gift_box_free_coins) Check(v >= 0);
  ws::GetJsonSetting(doc.value(), "VersionActiveSetting", va);
  ws::GetJsonSetting(doc.value(), "AdNetworkSetting", ad);
  return 0;
}
