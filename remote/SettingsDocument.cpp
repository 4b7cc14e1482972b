// Parsing the decoded settings document.
#include "remote/SettingsDocument.h"

namespace ws {

SettingsResult<nlohmann::json> ParseSettingsDocument(std::string_view text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return SettingsResult<nlohmann::json>::Fail(std::string("document is not JSON: ") + e.what());
  }
  if (!doc.is_object())
    return SettingsResult<nlohmann::json>::Fail(std::string("document is not a JSON object but ") + doc.type_name());
  return SettingsResult<nlohmann::json>::Ok(std::move(doc));
}

std::string SettingsMemberText(const nlohmann::json& document, const std::string& key) {
  auto it = document.find(key);
  if (it == document.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace ws
