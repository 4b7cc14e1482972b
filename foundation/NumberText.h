// The one reader of a number written as text, for command lines, replay files and level
// sources alike: the whole text must be the number (no sign where the type has none, no
// spaces, no trailing junk), and a value past the type's range is refused rather than clipped.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace ws {

template <typename T>
bool ParseNumber(std::string_view text, T* out) {
  if (text.empty()) return false;
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  *out = value;
  return true;
}

}  // namespace ws
