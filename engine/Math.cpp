// Colour parsing for the engine's value types.
#include "engine/Math.h"

namespace ws {

// Packs the hex digits into one integer, four bits each, and writes *out only once every digit has
// passed.
bool Color::FromHex(const std::string& text, Color* out) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
  uint32_t v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char ch = text[i];
    int digit = (ch >= '0' && ch <= '9') ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                           : -1;
    if (digit < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(digit);
  }
  // Six digits get Rgb's default alpha of 1; with eight, alpha is the lowest byte, so "#ff000080"
  // gives 128/255.
  if (text.size() == 7) {
    *out = Rgb(v);
  } else {
    *out = {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
            (v & 0xff) / 255.0f};
  }
  return true;
}

}  // namespace ws
