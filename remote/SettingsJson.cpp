// Member readers for the settings records.
#include "remote/SettingsJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "foundation/HLog.h"

namespace ws::settings_json {
namespace {

// Turns single members of a parsed JSON object into typed fields for the settings records. Each
// reader finds its member through Member and returns early when there is nothing to read, so the
// caller's default stands. A whole number goes through ToInt32 first and then, where the field
// needs it, through AtLeast or CoinAmount; a fractional one goes through Clamp. A value of the
// wrong type throws std::invalid_argument, while one that is merely out of range is logged and
// adjusted. The output is assigned last, so a throw leaves that field as it was.
constexpr const char* kTag = "REMOTE CONFIG";

// The pointer refers into `j` and is good only while `j` lives unchanged. find() gives end() for a
// value that is not an object, so a wrong container would look like a missing member;
// RequireObject rules that out beforehand.
const nlohmann::json* Member(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void WrongType(const char* name, const char* wanted, const nlohmann::json& v) {
  throw std::invalid_argument(std::string(name) + " must be " + wanted + ", not " + v.type_name());
}

std::string FieldName(const char* record, const char* name) { return std::string(record) + "." + name; }

// The whole number in `v`, saturated to the 32-bit range; fractions are cut toward zero.
int ToInt32(const nlohmann::json& v, const char* record, const char* name) {
  // Held in 64 bits so that hi + 1 and lo - 1 exist and can stand for "too large" and "too small"
  // below.
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (!v.is_number()) WrongType(name, "a number", v);
  int64_t n = 0;
  // Tested first because is_number_integer() is also true for unsigned values, and one above the
  // int64 maximum would turn negative if read as int64. Here 3000000000 becomes hi + 1 and ends as
  // 2147483647.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    n = u > static_cast<uint64_t>(hi) ? hi + 1 : static_cast<int64_t>(u);
  } else if (v.is_number_integer()) {
    n = v.get<int64_t>();
  } else {
    double d = std::trunc(v.get<double>());
    // The range is compared while still a double, since casting a double that does not fit int64
    // is undefined. 2.9 gives 2 and -2.9 gives -2.
    n = d > static_cast<double>(hi) ? hi + 1 : d < static_cast<double>(lo) ? lo - 1 : static_cast<int64_t>(d);
  }
  if (n > hi || n < lo) {
    int32_t clamped = n > hi ? static_cast<int32_t>(hi) : static_cast<int32_t>(lo);
    HLog::E(kTag, FieldName(record, name) + ": " + v.dump() + " is outside the 32-bit range; using " +
                      std::to_string(clamped));
    return clamped;
  }
  return static_cast<int>(n);
}

// Works on the result of ToInt32, so -5000000000 logs two lines: one for the 32-bit range, one for
// the minimum.
int AtLeast(int value, int minimum, const char* record, const char* name) {
  if (value >= minimum) return value;
  HLog::E(kTag, FieldName(record, name) + ": " + std::to_string(value) + " is below " + std::to_string(minimum) +
                    "; using " + std::to_string(minimum));
  return minimum;
}

int CoinAmount(int value, const char* record, const char* name) {
  if (value < 0) {
    HLog::E(kTag, FieldName(record, name) + ": " + std::to_string(value) + " is a negative amount; using 0");
    return 0;
  }
  if (value > kMaxCoinAmount) {
    HLog::E(kTag, FieldName(record, name) + ": " + std::to_string(value) + " is above the ceiling of " +
                      std::to_string(kMaxCoinAmount) + " coins; using " + std::to_string(kMaxCoinAmount));
    return kMaxCoinAmount;
  }
  return value;
}

std::string Number(double v) {
  nlohmann::json j = v;
  return j.dump();  // shortest text that reads back as v; "null" for a value that is not finite
}

double Clamp(double v, const char* record, const char* name, double lo, double hi) {
  double used = v >= lo ? (v <= hi ? v : hi) : lo;  // a NaN fails both tests and becomes lo
  // A NaN differs from everything, so its replacement is logged too.
  if (used != v)
    HLog::E(kTag, FieldName(record, name) + ": " + Number(v) + " is outside " + Number(lo) + ".." + Number(hi) +
                      "; using " + Number(used));
  return used;
}

}  // namespace

void RequireObject(const nlohmann::json& j, const char* what) {
  if (!j.is_object()) throw std::invalid_argument(std::string(what) + " must be a JSON object, not " + j.type_name());
}

// Strict: 1 or "true" throws rather than being converted.
void ReadBool(const nlohmann::json& j, const char* name, bool& out) {
  const nlohmann::json* v = Member(j, name);
  if (!v) return;
  if (!v->is_boolean()) WrongType(name, "true or false", *v);
  out = v->get<bool>();
}

void ReadText(const nlohmann::json& j, const char* name, std::string& out) {
  const nlohmann::json* v = Member(j, name);
  if (!v) return;
  if (!v->is_string()) WrongType(name, "text", *v);
  out = v->get<std::string>();
}

void ReadFloat(const nlohmann::json& j, const char* record, const char* name, float& out, double lo, double hi) {
  const nlohmann::json* v = Member(j, name);
  if (!v) return;
  if (!v->is_number()) WrongType(name, "a number", *v);
  out = static_cast<float>(Clamp(v->get<double>(), record, name, lo, hi));
}

float ClampFloat(float value, const char* record, const char* name, double lo, double hi) {
  return static_cast<float>(Clamp(value, record, name, lo, hi));
}

void ReadInt(const nlohmann::json& j, const char* record, const char* name, int& out) {
  if (const nlohmann::json* v = Member(j, name)) out = ToInt32(*v, record, name);
}

void ReadIntAtLeast(const nlohmann::json& j, const char* record, const char* name, int& out, int minimum) {
  if (const nlohmann::json* v = Member(j, name)) out = AtLeast(ToInt32(*v, record, name), minimum, record, name);
}

void ReadAmount(const nlohmann::json& j, const char* record, const char* name, int& out) {
  if (const nlohmann::json* v = Member(j, name)) out = CoinAmount(ToInt32(*v, record, name), record, name);
}

void ReadAmountList(const nlohmann::json& j, const char* record, const char* name, std::vector<int>& out) {
  const nlohmann::json* v = Member(j, name);
  if (!v) return;
  if (!v->is_array()) WrongType(name, "a list of numbers", *v);
  // Collected aside, so an entry that is not a number throws with `out` still whole. [500, 0,
  // 250000] gives 500 and 100000.
  std::vector<int> list;
  list.reserve(v->size());
  for (const auto& e : *v) {
    int amount = ToInt32(e, record, name);
    // Tested before CoinAmount, which would turn a negative entry into a 0 and keep it.
    if (amount < 1) {
      HLog::E(kTag, FieldName(record, name) + ": " + std::to_string(amount) + " is not a coin amount; left out");
      continue;
    }
    list.push_back(CoinAmount(amount, record, name));
  }
  out = std::move(list);
}

}  // namespace ws::settings_json
