// Member readers shared by the settings records: each reads one member when present (a missing
// or null member leaves the field at its default) and throws when the member has the wrong type.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ws::settings_json {

// Throws std::invalid_argument unless `j` is an object.
void RequireObject(const nlohmann::json& j, const char* what);
void ReadBool(const nlohmann::json& j, const char* name, bool& out);
void ReadText(const nlohmann::json& j, const char* name, std::string& out);
void ReadFloat(const nlohmann::json& j, const char* name, float& out);
// A whole number saturated to the 32-bit range (logged as "<record>.<name>: ...").
void ReadInt(const nlohmann::json& j, const char* record, const char* name, int& out);
// ReadInt, then a value below 0 becomes 0 (logged).
void ReadAmount(const nlohmann::json& j, const char* record, const char* name, int& out);
void ReadAmountList(const nlohmann::json& j, const char* record, const char* name, std::vector<int>& out);

}  // namespace ws::settings_json
