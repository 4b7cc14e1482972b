// The decoded settings document and the step that reads one record out of it.
//
// The document is a JSON object whose members ("GameVersion", "GameSettings", ...) hold the
// records. A member may hold the record as a nested object or as a JSON string whose text is
// the record's JSON; either way the record is read as if the value were first turned into text
// and that text parsed, so a "GameVersion" holding the string 1.0.5 fails (1.0.5 is not JSON)
// and keeps the previous value.
//
// The document is outside input. Parsing is iterative, but copying, printing and comparing a
// parsed value recurse once per level: a document nested ~90,000 deep overflowed the stack on
// every start that decoded it. So every parse here refuses nesting deeper than
// kMaxSettingsDepth before the tree is complete, and records are read from the tree in place,
// never copied out of it first. Our records nest three levels at most.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/HLog.h"
#include "engine/Result.h"

namespace ws {

constexpr int kMaxSettingsDepth = 64;
// The largest served text (Base64) the game fetches, caches or decodes: 1 MiB, about 190 times
// the 5.5 KiB a full document with every advert placement takes. Decoding costs about 6 bytes
// of memory per served byte at its peak, so a 200 MB answer took 1.3 GB and 2 s at every start.
constexpr size_t kMaxServedBytes = size_t{1} << 20;

// Any JSON value in `text`, nested at most kMaxSettingsDepth deep, or the parser's reason.
Result<nlohmann::json> ParseSettingsJson(std::string_view text);

// The JSON object in `text`, or why not (not JSON, nested too deep, or not an object).
Result<nlohmann::json> ParseSettingsDocument(std::string_view text);

// The served text (as fetched or cached) to the document: the size limit, Base64, AES-256-CBC,
// UTF-8, then ParseSettingsDocument.
Result<nlohmann::json> DecodeSettingsDocument(std::string_view served, std::string_view key,
                                                      std::string_view iv);

// The member's value as text: a JSON string's own text, any other value's JSON text; empty when
// the member is absent.
std::string SettingsMemberText(const nlohmann::json& document, const std::string& key);

// What reading one record out of the document gave.
enum class SettingReadStatus {
  Read,     // `value` holds the record
  Missing,  // the document has no such member
  Empty,    // the member is an empty string
  Null,     // the member (or the JSON text it holds) is null
  Failed,   // the member is not a readable record; `error` says why
};

template <typename T>
struct SettingRead {
  SettingReadStatus status = SettingReadStatus::Missing;
  T value{};
  std::string error;
};

// Reads the record in the document's member `key` without logging. The record readers' own
// adjustment lines (a clamped amount, ...) are still logged by them.
template <typename T>
SettingRead<T> ReadJsonSetting(const nlohmann::json& document, const std::string& key) {
  SettingRead<T> out;
  if (!document.is_object()) return out;
  auto it = document.find(key);
  if (it == document.end()) return out;
  const nlohmann::json& member = *it;
  if (member.is_string() && member.get_ref<const std::string&>().empty()) {
    out.status = SettingReadStatus::Empty;
    return out;
  }
  try {
    // A string member holds the record's JSON text; any other member is read where it stands,
    // which is what parsing its own JSON text would give.
    const nlohmann::json* source = &member;
    nlohmann::json parsedText;
    if (member.is_string()) {
      auto parsed = ParseSettingsJson(member.get_ref<const std::string&>());
      if (!parsed.ok()) {
        out.status = SettingReadStatus::Failed;
        out.error = parsed.error();
        return out;
      }
      parsedText = std::move(parsed.value());
      source = &parsedText;
    }
    if (source->is_null()) {
      out.status = SettingReadStatus::Null;
      return out;
    }
    out.value = source->template get<T>();
    out.status = SettingReadStatus::Read;
  } catch (const std::exception& e) {
    out.status = SettingReadStatus::Failed;
    out.error = e.what();
  }
  return out;
}

// Replaces `record` with the record parsed from the document's member `key`, logging under
// "[REMOTE CONFIG]" what happened. Returns whether the record was replaced; on any failure the
// record is untouched.
template <typename T>
bool GetJsonSetting(const nlohmann::json& document, const std::string& key, T& record) {
  constexpr const char* kTag = "REMOTE CONFIG";
  SettingRead<T> read = ReadJsonSetting<T>(document, key);  // staged: the record changes only on success
  switch (read.status) {
    case SettingReadStatus::Missing:
      HLog::E(kTag, "Key not found: " + key);
      return false;
    case SettingReadStatus::Empty:
      HLog::E(kTag, "Value of key is null: " + key);
      return false;
    case SettingReadStatus::Null:
      HLog::E(kTag, "Data of key is null: " + key);
      return false;
    case SettingReadStatus::Failed:
      HLog::E(kTag, "Get setting fail with error: \n" + read.error);
      return false;
    case SettingReadStatus::Read:
      break;
  }
  record = std::move(read.value);
  HLog::D(kTag, "Get setting successful: " + key);
  return true;
}

}  // namespace ws
