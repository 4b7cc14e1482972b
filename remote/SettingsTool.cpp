// Key and IV resolution, encrypting and decrypting the served text, and the records in force.
#include "remote/SettingsTool.h"

#include <cctype>

#include "platform/PreferenceStore.h"
#include "remote/AdNetworkSetting.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsDocument.h"
#include "remote/SettingsRecords.h"

namespace ws::settings_tool {
namespace {

using nlohmann::ordered_json;

// Returns 0 to 15, or -1 for a character outside the three ranges, so the result must be tested
// before it is used in arithmetic. For 'f' it is 5 + 10 = 15, and 'F' gives the same.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One secret: file, else hex, else the fallback; `what` names it in errors ("key", "IV").
Result<std::string> OneSecret(const std::optional<std::string>& file, const std::optional<std::string>& hex,
                                      const std::string& fallback, size_t bytes, const char* what, bool* usedFallback) {
  using R = Result<std::string>;
  std::string value;
  // Giving both sources is refused even when they hold the same bytes, so neither silently wins
  // over the other.
  if (file && hex) return R::Fail(std::string("give the ") + what + " as a file or as hex, not both");
  if (file) {
    auto read = ReadSecretFile(*file);
    if (!read.ok()) return R::Fail(std::string("the ") + what + " file: " + read.error());
    value = read.value();
  } else if (hex) {
    auto decoded = HexBytes(*hex);
    if (!decoded.ok()) return R::Fail(std::string("the ") + what + " hex: " + decoded.error());
    value = decoded.value();
  } else {
    // The flag is only ever raised here, never cleared, so the caller has to start it at false.
    value = fallback;
    *usedFallback = true;
  }
  // The length is checked after the three branches join, so a deployment value of the wrong size
  // fails just like a bad file or hex string. For the key, 64 hex digits decode to the 32 bytes
  // wanted.
  if (value.size() != bytes)
    return R::Fail(std::string("the ") + what + " must be " + std::to_string(bytes) + " bytes, not " +
                   std::to_string(value.size()));
  return R::Ok(std::move(value));
}

// The record read from the document's member exactly as the game reads it, or why not.
template <typename T>
Result<T> ReadRecord(const nlohmann::json& doc, const std::string& key) {
  // Each status becomes its own reason text, because AddRecord shows it as "why" beside the
  // defaults it falls back to. Only Failed carries an error from the reader, so it alone leaves
  // the switch to have that text appended.
  SettingRead<T> read = ReadJsonSetting<T>(doc, key);
  switch (read.status) {
    case SettingReadStatus::Read: return Result<T>::Ok(std::move(read.value));
    case SettingReadStatus::Missing: return Result<T>::Fail("not in the cached document");
    case SettingReadStatus::Empty: return Result<T>::Fail("empty in the cached document");
    case SettingReadStatus::Null: return Result<T>::Fail("null in the cached document");
    case SettingReadStatus::Failed: break;
  }
  return Result<T>::Fail("unreadable in the cached document: " + read.error);
}

// The record in force (from the document, else the defaults) and its entry without "value".
template <typename T>
T AddRecord(ordered_json& out, const nlohmann::json* doc, const std::string& key) {
  ordered_json entry;
  // Value-initialised, so when nothing is read the member defaults of T stand, or an empty string
  // for GameVersion.
  T record{};
  if (doc) {
    auto read = ReadRecord<T>(*doc, key);
    if (read.ok()) {
      record = read.value();
      entry["from"] = "cache";
    } else {
      entry["from"] = "defaults";
      entry["why"] = read.error();
    }
  } else {
    entry["from"] = "defaults";
  }
  // This assignment replaces the whole entry under the key, so "value" and "versionRule" can only
  // be added after this call.
  out[key] = std::move(entry);
  return record;
}

}  // namespace

Result<std::string> HexBytes(const std::string& hex) {
  using R = Result<std::string>;
  // An empty string passes this test and decodes to zero bytes; it is the length check in
  // OneSecret that then rejects it as a key or IV.
  if (hex.size() % 2 != 0) return R::Fail("an odd number of hex digits");
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    // The error gives the zero-based position and not the character, which keeps secret input out
    // of messages. For "4g" the first digit is good and the second is not, so it reports position
    // 1.
    if (hi < 0 || lo < 0) return R::Fail("a character that is not a hex digit at " + std::to_string(i + (hi < 0 ? 0 : 1)));
    // The first digit is the high half of the byte: "4F" gives 4 * 16 + 15 = 79.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return R::Ok(std::move(out));
}

Result<Secrets> ResolveSecrets(const SecretSources& s) {
  using R = Result<Secrets>;
  RemoteDeployment d;
  if (s.deploymentFile) {
    auto loaded = LoadRemoteDeployment(*s.deploymentFile, d);
    // A deployment file that was named but cannot be loaded ends the call, instead of carrying on
    // with the built-in key and IV.
    if (!loaded.ok()) return R::Fail(loaded.error());
    d = loaded.value();
  }
  // A separate untouched copy, since d may by now hold the values of the deployment file.
  const RemoteDeployment defaults;
  Secrets out;
  bool keyFallback = false, ivFallback = false;
  auto key = OneSecret(s.keyFile, s.keyHex, d.code, settings_cipher::kKeyBytes, "key", &keyFallback);
  if (!key.ok()) return R::Fail(key.error());
  auto iv = OneSecret(s.ivFile, s.ivHex, d.codeiv, settings_cipher::kIvBytes, "IV", &ivFallback);
  if (!iv.ok()) return R::Fail(iv.error());
  out.key = key.value();
  out.iv = iv.value();
  // Comparing the bytes as well as the flag tells a deployment file with its own code from one
  // that still holds the default. A default value passed in explicitly as a file or hex does not
  // raise the flag.
  out.usedDefaultKey = (keyFallback && out.key == defaults.code) || (ivFallback && out.iv == defaults.codeiv);
  return R::Ok(std::move(out));
}

size_t ServedSize(size_t documentBytes) {
  const size_t cipher = (documentBytes / 16 + 1) * 16;  // PKCS#7 always adds 1..16 bytes
  // Base64 turns each started group of 3 bytes into 4 characters, so the division must round up
  // and come before the multiplication. A 15-byte document gives 16 cipher bytes and 24
  // characters; a 16-byte one gains a whole padding block, so 32 bytes and 44 characters.
  return (cipher + 2) / 3 * 4;
}

Result<std::string> EncryptDocument(const std::string& document, const Secrets& secrets) {
  using R = Result<std::string>;
  // Checked before parsing: the game refuses such an answer, and parsing it costs ~6x its size.
  if (ServedSize(document.size()) > kMaxServedBytes)
    return R::Fail("the document is " + std::to_string(document.size()) + " bytes; its served text would be " +
                   std::to_string(ServedSize(document.size())) + " bytes, above the game's limit of " +
                   std::to_string(kMaxServedBytes) + " (a document of at most " +
                   std::to_string(kMaxServedBytes / 4 * 3 - 1) + " bytes fits)");
  // The parsed form serves only as a check. The original text is what gets encrypted, so its
  // spacing and member order survive a round trip.
  auto doc = ParseSettingsDocument(document);
  if (!doc.ok()) return R::Fail("the document: " + doc.error());
  return settings_cipher::EncodeServedText(document, secrets.key, secrets.iv);
}

Result<std::string> DecryptServedText(const std::string& served, const Secrets& secrets) {
  // Tested before decoding, so an oversized text costs no Base64 or cipher work.
  if (served.size() > kMaxServedBytes)
    return Result<std::string>::Fail("the served text is " + std::to_string(served.size()) +
                                             " bytes, above the game's limit of " + std::to_string(kMaxServedBytes));
  return settings_cipher::DecodeServedText(served, secrets.key, secrets.iv);
}

// The mask has a fixed width, so it does not reveal the length of the secret.
std::string Mask(const std::string& secret) { return secret.empty() ? "" : "********"; }

ordered_json SettingsInForce(const PreferenceStore& store, const RemoteDeployment& d, int now,
                             const std::string& applicationVersion) {
  ordered_json out;
  // The addresses appear in full and only code and codeiv are masked; any secret added to the
  // deployment needs Mask here too.
  out["deployment"] = {{"from", d.source},
                       {"url", d.url},
                       {"hoursInterval", d.hoursInterval},
                       {"code", Mask(d.code)},
                       {"codeiv", Mask(d.codeiv)},
                       {"connectTimeoutMs", d.connectTimeoutMs},
                       {"totalTimeoutMs", d.totalTimeoutMs},
                       {"promotionUrl", d.promotionUrl}};

  // The spelling is the name the store uses. Changing it here alone would make a filled cache look
  // absent.
  const std::string cached = store.GetString("remote_cofig_key");
  const bool hasStamp = store.HasKey("remote_config_last_time");
  const int stamp = store.GetInt("remote_config_last_time");
  ordered_json cache = {{"store", store.IsPersistent() ? store.FilePath() : std::string("none (memory only)")},
                        {"present", !cached.empty()},
                        {"bytes", cached.size()}};
  if (hasStamp) {
    cache["timeStamp"] = stamp;
    // Widened before subtracting, so two distant int times cannot overflow.
    cache["ageSeconds"] = static_cast<long long>(now) - stamp;
  } else {
    cache["timeStamp"] = nullptr;
  }

  std::optional<nlohmann::json> doc;
  if (!cached.empty()) {
    // A failed decode does not end the report: doc stays empty, every record below comes from the
    // defaults, and the reason is kept once, in the cache entry.
    auto parsed = DecodeSettingsDocument(cached, d.code, d.codeiv);
    if (parsed.ok()) {
      doc = std::move(parsed.value());
      cache["decoded"] = true;
    } else {
      cache["decoded"] = false;
      cache["why"] = parsed.error();
    }
  }
  std::string next;
  // The address is tested first because without one nothing is fetched, even when the cache is
  // empty.
  if (d.url.empty()) {
    next = "never: no settings address";
  } else if (cached.empty()) {
    next = "at the next start: nothing cached";
  } else {
    // Computed in 64 bits, since hours times 3600 added to a time stamp can pass the int range.
    // With stamp 1000 and 2 hours, due is 8200; at 8000 the text says 200 s from now, and at
    // exactly 8200 the fetch is due.
    long long due = static_cast<long long>(stamp) + static_cast<long long>(d.hoursInterval) * 3600;
    next = now >= due ? "at the next start" : "not before " + std::to_string(due - now) + " s from now";
  }
  cache["nextFetch"] = next;
  out["cache"] = std::move(cache);

  // Points into doc, which must stay alive and unchanged until the last AddRecord. Null means no
  // document, and the entries then say "defaults" without a reason.
  const nlohmann::json* source = doc ? &*doc : nullptr;
  // The order of these calls is the order of the records in the output, as ordered_json keeps
  // insertion order.
  const std::string version = AddRecord<std::string>(out, source, "GameVersion");
  const GameSettings game = AddRecord<GameSettings>(out, source, "GameSettings");
  GameCommonSettings common = AddRecord<GameCommonSettings>(out, source, "GameCommonSettings");
  const VersionActiveSetting active = AddRecord<VersionActiveSetting>(out, source, "VersionActiveSetting");
  const AdNetworkSetting ads = AddRecord<AdNetworkSetting>(out, source, "AdNetworkSetting");
  // The game applies the version rule after every load, so the advert switch shown is the one
  // it would use.
  if (ApplyVersionSwitch(active, applicationVersion, common))
    out["GameCommonSettings"]["versionRule"] = "is_disable_for_release is VersionActiveSetting.is_disable_all (" +
                                               std::string(active.is_disable_all ? "true" : "false") +
                                               "): its version is this build's, " + applicationVersion;
  // The values are written only now because the version rule may have changed common; written
  // earlier, the report would show the advert switch as it was before the rule.
  out["GameVersion"]["value"] = version;
  out["GameSettings"]["value"] = ordered_json(game);
  out["GameCommonSettings"]["value"] = ordered_json(common);
  out["VersionActiveSetting"]["value"] = ordered_json(active);
  out["AdNetworkSetting"]["value"] = ordered_json(ads);
  return out;
}

}  // namespace ws::settings_tool
