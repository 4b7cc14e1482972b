// The decoded settings document and the step that reads one record out of it.
//
// The document is a JSON object whose members ("GameVersion", "GameSettings", ...) hold the
// records. A member may hold the record as a nested object or as a JSON string whose text is
// the record's JSON; either way the record is read as if the value were first turned into text
// and that text parsed, so a "GameVersion" holding the string 1.0.5 fails (1.0.5 is not JSON)
// and keeps the previous value.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/HLog.h"
#include "remote/SettingsResult.h"

namespace ws {

// The JSON object in `text`, or why not (not JSON, or JSON but not an object).
SettingsResult<nlohmann::json> ParseSettingsDocument(std::string_view text);

// The member's value as text: a JSON string's own text, any other value's JSON text; empty when
// the member is absent.
std::string SettingsMemberText(const nlohmann::json& document, const std::string& key);

// Replaces `record` with the record parsed from the document's member `key`, logging under
// "[REMOTE CONFIG]" what happened. Returns whether the record was replaced; on any failure the
// record is untouched.
template <typename T>
bool GetJsonSetting(const nlohmann::json& document, const std::string& key, T& record) {
  constexpr const char* kTag = "REMOTE CONFIG";
  if (!document.is_object() || !document.contains(key)) {
    HLog::E(kTag, "Key not found: " + key);
    return false;
  }
  const nlohmann::json& member = document.at(key);
  if (member.is_string() && member.get_ref<const std::string&>().empty()) {
    HLog::E(kTag, "Value of key is null: " + key);
    return false;
  }
  try {
    // A string member holds the record's JSON text; any other member is used as it stands,
    // which is what parsing its own JSON text would give, without writing and re-reading it
    // (that doubled the cost of a load).
    nlohmann::json parsed = member.is_string() ? nlohmann::json::parse(member.get_ref<const std::string&>()) : member;
    if (parsed.is_null()) {
      HLog::E(kTag, "Data of key is null: " + key);
      return false;
    }
    T fresh = parsed.template get<T>();  // staged: the record changes only once this succeeded
    record = std::move(fresh);
    HLog::D(kTag, "Get setting successful: " + key);
    return true;
  } catch (const std::exception& e) {
    HLog::E(kTag, std::string("Get setting fail with error: \n") + e.what());
    return false;
  }
}

}  // namespace ws
