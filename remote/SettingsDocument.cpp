// Parsing the decoded settings document, with its nesting limit.
#include "remote/SettingsDocument.h"

#include <stdexcept>

#include "remote/SettingsCipher.h"

namespace ws {
namespace {

// Thrown from the parser's callback to stop at the first container past the limit; the part
// already built is freed by nlohmann's iterative destructor.
struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("nested deeper than " + std::to_string(kMaxSettingsDepth) + " levels") {}
};

// `*tooDeep` tells the nesting refusal apart from a syntax error.
Result<nlohmann::json> ParseLimited(std::string_view text, bool* tooDeep) {
  using R = Result<nlohmann::json>;
  // `depth` is the number of containers open around the one starting: 0 for the document.
  auto limit = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using E = nlohmann::json::parse_event_t;
    if ((event == E::object_start || event == E::array_start) && depth >= kMaxSettingsDepth) throw TooDeep();
    return true;
  };
  try {
    return R::Ok(nlohmann::json::parse(text, limit));
  } catch (const nlohmann::json::exception& e) {
    return R::Fail(e.what());
  } catch (const TooDeep& e) {
    *tooDeep = true;
    return R::Fail(e.what());
  }
}

}  // namespace

Result<nlohmann::json> ParseSettingsJson(std::string_view text) {
  bool tooDeep = false;
  return ParseLimited(text, &tooDeep);
}

Result<nlohmann::json> ParseSettingsDocument(std::string_view text) {
  bool tooDeep = false;
  auto parsed = ParseLimited(text, &tooDeep);
  if (!parsed.ok())
    return Result<nlohmann::json>::Fail((tooDeep ? "document is " : "document is not JSON: ") + parsed.error());
  if (!parsed.value().is_object())
    return Result<nlohmann::json>::Fail(std::string("document is not a JSON object but ") +
                                                parsed.value().type_name());
  return parsed;
}

Result<nlohmann::json> DecodeSettingsDocument(std::string_view served, std::string_view key,
                                                      std::string_view iv) {
  using R = Result<nlohmann::json>;
  if (served.size() > kMaxServedBytes)
    return R::Fail("the settings text is " + std::to_string(served.size()) + " bytes, above the limit of " +
                   std::to_string(kMaxServedBytes));
  auto text = settings_cipher::DecodeServedText(served, key, iv);
  if (!text.ok()) return R::Fail(text.error());
  return ParseSettingsDocument(text.value());
}

std::string SettingsMemberText(const nlohmann::json& document, const std::string& key) {
  auto it = document.find(key);
  if (it == document.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace ws
