// A value or a readable reason why there is none. The settings decoding steps return it instead
// of throwing, so every failure reaches the log as one clear line.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ws {

template <typename T>
class SettingsResult {
 public:
  static SettingsResult Ok(T value) {
    SettingsResult r;
    r.value_ = std::move(value);
    return r;
  }
  static SettingsResult Fail(std::string error) {
    SettingsResult r;
    r.error_ = std::move(error);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace ws
