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

// Every adjustment below is logged as "<record>.<name>: <value> ...; using <result>". The rule is
// the same for every field: a value outside the field's range becomes the nearest end of it.

// The largest coin amount one event may pay or charge: 33 times the largest default (3000).
// One mistyped number in the document must not pay 2,147,483,647 coins.
constexpr int kMaxCoinAmount = 100000;

// A number clamped to lo..hi, computed in double so that a value beyond float's range (1e39)
// becomes `hi` rather than infinity.
void ReadFloat(const nlohmann::json& j, const char* record, const char* name, float& out, double lo, double hi);
// `value` clamped to lo..hi (logged): for a float already read.
float ClampFloat(float value, const char* record, const char* name, double lo, double hi);
// A whole number saturated to the 32-bit range; fractions are cut toward zero.
void ReadInt(const nlohmann::json& j, const char* record, const char* name, int& out);
// ReadInt, then at least `minimum`: a period that divides a counter is at least 1, a count 0.
void ReadIntAtLeast(const nlohmann::json& j, const char* record, const char* name, int& out, int minimum);
// A coin amount: ReadInt clamped to 0..kMaxCoinAmount. A negative price would pay the player.
void ReadAmount(const nlohmann::json& j, const char* record, const char* name, int& out);
// A list of coin amounts: entries above kMaxCoinAmount are clamped; entries below 1 are left
// out, since a pack or gift of no coins is no entry at all (and a 0 at the end would make the
// biggest pack 0). An empty result means "none configured".
void ReadAmountList(const nlohmann::json& j, const char* record, const char* name, std::vector<int>& out);

}  // namespace ws::settings_json
