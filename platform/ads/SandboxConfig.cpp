// Strict reading of the sandbox file: staged into a fresh config, returned only when all of it
// was understood.
#include "platform/ads/SandboxConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ws {
namespace {

using nlohmann::json;

// Turns the JSON that tunes the sandbox adverts into behaviours per network and format, and later
// answers which one applies. The Read helpers share one contract: on bad input they return false
// with a message naming the member, and the first such message ends the whole parse. Each format
// starts from a complete base whose members the file overwrites, so a stored behaviour has no
// gaps. SandboxConfig::For can therefore pick one stored behaviour whole and merge nothing.
constexpr size_t kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxMessageLength = 200;
const char* const kNetworkNames[] = {kSandboxAdMob, kSandboxIronSource, kSandboxUnity, kSandboxFacebook};

// Both bounds are allowed, and *out is written only on success. The message prints the bounds with
// six decimals: a banner fill of 1.5 under defaults gives "defaults.banner.fill must be from
// 0.000000 to 1.000000".
bool ReadNumber(const json& v, const std::string& where, double lo, double hi, double* out, std::string* error) {
  if (!v.is_number()) {
    *error = where + " must be a number";
    return false;
  }
  double d = v.get<double>();
  if (!(d >= lo && d <= hi)) {  // also refuses NaN
    *error = where + " must be from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  *out = d;
  return true;
}

bool ReadBool(const json& v, const std::string& where, bool* out, std::string* error) {
  if (!v.is_boolean()) {
    *error = where + " must be true or false";
    return false;
  }
  *out = v.get<bool>();
  return true;
}

bool ReadText(const json& v, const std::string& where, std::string* out, std::string* error) {
  // The type test must come first, as get_ref throws on a value that is not a string. The limit
  // counts bytes of UTF-8, so accented text reaches it in fewer than 200 characters.
  if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxMessageLength) {
    *error = where + " must be text of at most " + std::to_string(kMaxMessageLength) + " bytes";
    return false;
  }
  *out = v.get<std::string>();
  return true;
}

// Applies the members of one format object over `b`.
bool ReadBehaviour(const json& o, const std::string& where, FormatBehaviour* b, std::string* error) {
  if (!o.is_object()) {
    *error = where + " must be an object";
    return false;
  }
  for (auto it = o.begin(); it != o.end(); ++it) {
    const std::string& key = it.key();
    std::string at = where + "." + key;
    // Stays false for an unknown member, so a misspelt name refuses the file just as a bad value
    // does.
    bool ok = false;
    if (key == "fill") ok = ReadNumber(*it, at, 0, 1, &b->fill, error);
    else if (key == "loadSeconds") ok = ReadNumber(*it, at, 0, 60, &b->loadSeconds, error);
    else if (key == "failMessage") ok = ReadText(*it, at, &b->failMessage, error);
    else if (key == "showFails") ok = ReadBool(*it, at, &b->showFails, error);
    else if (key == "showFailMessage") ok = ReadText(*it, at, &b->showFailMessage, error);
    else if (key == "closesEarly") ok = ReadBool(*it, at, &b->closesEarly, error);
    else if (key == "repeatsReward") ok = ReadBool(*it, at, &b->repeatsReward, error);
    else if (key == "playSeconds") ok = ReadNumber(*it, at, 0.5, 120, &b->playSeconds, error);
    else if (key == "closableAfter") ok = ReadNumber(*it, at, 0, 120, &b->closableAfter, error);
    else *error = "unknown member " + at;
    if (!ok) return false;
  }
  // Checked after the loop because either member may come from the file or from the base. An
  // interstitial that sets only playSeconds to 2 keeps the built-in closableAfter of 3 and is
  // refused, so it has to lower both.
  if (b->closableAfter > b->playSeconds) {
    *error = where + ".closableAfter must not exceed playSeconds";
    return false;
  }
  return true;
}

std::optional<AdFormat> FormatNamed(const std::string& name) {
  // The index becomes the enum value, so kAdFormatNames must keep the order of AdFormat:
  // "rewarded" at index 2 gives AdFormat::Rewarded.
  for (size_t i = 0; i < kAdFormatNames.size(); ++i)
    if (name == kAdFormatNames[i]) return static_cast<AdFormat>(i);
  return std::nullopt;
}

bool KnownNetwork(const std::string& name) {
  for (const char* n : kNetworkNames)
    if (name == n) return true;
  return false;
}

// Reads {"banner": {...}, ...} into `out`, each format starting from `base(format)`.
template <typename Base>
bool ReadFormats(const json& o, const std::string& where, Base base, std::map<AdFormat, FormatBehaviour>* out,
                 std::string* error) {
  if (!o.is_object()) {
    *error = where + " must be an object";
    return false;
  }
  for (auto it = o.begin(); it != o.end(); ++it) {
    auto format = FormatNamed(it.key());
    if (!format) {
      *error = "unknown format " + where + "." + it.key() + " (banner, interstitial, rewarded, native)";
      return false;
    }
    // Formats the object leaves out get no entry in out, which lets SandboxConfig::For fall
    // through to the next level for them.
    FormatBehaviour b = base(*format);
    if (!ReadBehaviour(*it, where + "." + it.key(), &b, error)) return false;
    (*out)[*format] = b;
  }
  return true;
}

// An empty name passes and means no picture. A refused name is already in *out, so the caller must
// drop the object it was filling, as ParseSandboxConfig does.
bool ReadPicture(const json& v, const std::string& where, std::string* out, std::string* error) {
  if (!ReadText(v, where, out, error)) return false;
  if (std::string why = SandboxPictureNameError(*out); !why.empty()) {
    *error = where + " " + why;
    return false;
  }
  return true;
}

bool ReadNativeContent(const json& o, NativeContent* c, std::string* error) {
  if (!o.is_object()) {
    *error = "nativeContent must be an object";
    return false;
  }
  for (auto it = o.begin(); it != o.end(); ++it) {
    const std::string& key = it.key();
    std::string at = "nativeContent." + key;
    bool ok = false;
    if (key == "headline") ok = ReadText(*it, at, &c->headline, error);
    else if (key == "body") ok = ReadText(*it, at, &c->body, error);
    else if (key == "callToAction") ok = ReadText(*it, at, &c->callToAction, error);
    else if (key == "icon") ok = ReadPicture(*it, at, &c->icon, error);
    else if (key == "adChoices") ok = ReadPicture(*it, at, &c->adChoices, error);
    else if (key == "images") {
      constexpr size_t kMaxImages = 8;
      if (!it->is_array() || it->size() > kMaxImages) {
        *error = at + " must be a list of at most " + std::to_string(kMaxImages) + " picture names";
        return false;
      }
      ok = true;
      // Each name fills a new slot at the end of images, which keeps the file's order. The loop
      // stops at the first refused name, and the message carries its index, such as
      // nativeContent.images[2].
      for (size_t i = 0; ok && i < it->size(); ++i)
        ok = ReadPicture((*it)[i], at + "[" + std::to_string(i) + "]", &c->images.emplace_back(), error);
    } else {
      *error = "unknown member " + at;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string SandboxPictureNameError(const std::string& name) {
  if (name.empty()) return "";
  if (name.size() > 120) return "is longer than 120 bytes";
  if (name.front() == '/') return "must be a name inside the sandbox picture folder, not an absolute path";
  // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
  // control characters. Without the colon test, C:/x.svg would pass the other checks as a relative
  // name.
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7f || ch == '\\' || ch == ':') return "must not hold a control character, a backslash or a colon";
  size_t start = 0;
  // The bound includes name.size() so that a trailing slash shows up as an empty last part: for
  // "a/" the second round starts at 2, the size, and finds nothing there. After the last part
  // start is past the size and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "must not hold an empty, \".\" or \"..\" part";
    start = end + 1;
  }
  if (!name.ends_with(".svg") && !name.ends_with(".png")) return "must name an .svg or .png file";
  return "";
}

FormatBehaviour SandboxConfig::DefaultFor(AdFormat format) {
  FormatBehaviour b;
  switch (format) {
    case AdFormat::Banner: b.loadSeconds = 0.8; break;
    case AdFormat::Interstitial: b.loadSeconds = 1.2; b.playSeconds = 5; b.closableAfter = 3; break;
    case AdFormat::Rewarded: b.loadSeconds = 1.6; b.playSeconds = 8; b.closableAfter = 2; break;
    case AdFormat::Native: b.loadSeconds = 0.8; break;
  }
  return b;
}

FormatBehaviour SandboxConfig::For(const std::string& network, AdFormat format) const {
  // A network's entry is used whole, because ParseSandboxConfig has already laid it over the
  // file's defaults.
  if (auto n = networks.find(network); n != networks.end())
    if (auto f = n->second.find(format); f != n->second.end()) return f->second;
  if (auto d = defaults.find(format); d != defaults.end()) return d->second;
  return DefaultFor(format);
}

void SandboxConfig::Set(const std::string& network, AdFormat format, FormatBehaviour behaviour) {
  networks[network][format] = std::move(behaviour);
}

SandboxConfigResult ParseSandboxConfig(const std::string& text) {
  using R = SandboxConfigResult;
  std::string error;
  if (text.size() > kMaxFileBytes) {
    return R::Fail("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
  }
  // With exceptions turned off, bad input gives a discarded value instead of a throw; empty text
  // ends here too.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    return R::Fail("not valid JSON");
  }
  if (!doc.is_object()) {
    return R::Fail("the top level must be an object");
  }
  SandboxConfig staged;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "defaults") {
      if (!ReadFormats(*it, "defaults", SandboxConfig::DefaultFor, &staged.defaults, &error)) return R::Fail(error);
    } else if (it.key() == "nativeContent") {
      NativeContent c;
      if (!ReadNativeContent(*it, &c, &error)) return R::Fail(error);
      staged.nativeContent = std::move(c);
    } else if (it.key() != "networks") {
      return R::Fail("unknown member " + it.key() + " (defaults, networks, nativeContent)");
    }
  }
  // Read after the loop so that staged.defaults is complete. If defaults sets the interstitial
  // loadSeconds to 0.5 and AdMob sets only fill to 0, the AdMob entry holds 0.5 and 0 and keeps
  // the built-in playSeconds of 5.
  if (doc.contains("networks")) {
    const json& nets = doc["networks"];
    if (!nets.is_object()) {
      return R::Fail("networks must be an object");
    }
    for (auto it = nets.begin(); it != nets.end(); ++it) {
      if (!KnownNetwork(it.key())) {
        return R::Fail("unknown network networks." + it.key() + " (AdMob, ironSource, Unity Ads, Facebook)");
      }
      auto base = [&](AdFormat f) { return staged.For("", f); };  // built-in, then the file's defaults
      if (!ReadFormats(*it, "networks." + it.key(), base, &staged.networks[it.key()], &error)) return R::Fail(error);
    }
  }
  return R::Ok(std::move(staged));
}

SandboxConfigResult LoadSandboxConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return SandboxConfigResult::Fail("cannot open " + path);
  std::string text;
  // One byte beyond the limit is enough to detect a file that is too large: 262145 bytes fail the
  // size check in ParseSandboxConfig and 262144 pass it, without reading a huge file whole.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  SandboxConfigResult r = ParseSandboxConfig(text);
  if (!r.ok()) r.Refuse(path + ": " + r.error());
  return r;
}

}  // namespace ws
