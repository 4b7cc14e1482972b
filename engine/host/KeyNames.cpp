// Key names and what each key does.
#include "engine/host/KeyNames.h"

#include <SDL.h>


namespace ws {
namespace {

// Turns key text into a chord of key code and modifiers and back, then sorts a chord: the host's
// own action first, and only failing that an engine key. The two lookups are chained, so a chord
// the host handles never also acts in the game. Nothing is kept between calls.
bool SameName(const std::string& a, const char* b) { return SDL_strcasecmp(a.c_str(), b) == 0; }

}  // namespace

std::optional<KeyChord> ParseKeyChord(const std::string& text) {
  KeyChord chord;
  std::string rest = text;
  // Modifiers first; a lone "+" (SDL's name for the plus key) is a key, not a separator.
  for (;;) {
    size_t plus = rest.find('+');
    // A '+' at the very start or end is left in the key name: "Shift++" gives shift and then the
    // key "+", while "Ctrl+" goes to SDL whole and is refused as unknown.
    if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
    std::string mod = rest.substr(0, plus);
    if (SameName(mod, "Shift")) chord.shift = true;
    else if (SameName(mod, "Ctrl")) chord.ctrl = true;
    else if (SameName(mod, "Alt")) chord.alt = true;
    else return std::nullopt;
    rest = rest.substr(plus + 1);
  }
  if (rest.empty()) return std::nullopt;
  SDL_Keycode code = SDL_GetKeyFromName(rest.c_str());
  if (code == SDLK_UNKNOWN) return std::nullopt;
  chord.code = code;
  return chord;
}

std::string KeyChordName(const KeyChord& chord) {
  std::string out;
  // The order is fixed, whatever order was parsed: "shift+ctrl+s" comes back as "Ctrl+Shift+S".
  if (chord.ctrl) out += "Ctrl+";
  if (chord.alt) out += "Alt+";
  if (chord.shift) out += "Shift+";
  return out + SDL_GetKeyName(static_cast<SDL_Keycode>(chord.code));
}

HostKey HostKeyFor(const KeyChord& chord) {
  SDL_Keycode k = chord.code;
  if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && chord.alt)) return HostKey::Fullscreen;
  if (k == SDLK_F12) return HostKey::Screenshot;
  return HostKey::None;
}

Key EngineKeyFor(const KeyChord& chord) {
  // Without this, Alt+Return would reach the Return case below and also count as Activate.
  if (HostKeyFor(chord) != HostKey::None) return Key::Other;
  switch (static_cast<SDL_Keycode>(chord.code)) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_SPACE: return chord.shift ? Key::TurnBack : Key::Activate;
    case SDLK_BACKSPACE: return Key::Undo;
    // A plain z stays Other, so the window host can pass it on as a character key.
    case SDLK_z: return chord.ctrl ? Key::Undo : Key::Other;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Activate;
    case SDLK_TAB: return chord.shift ? Key::PreviousFocus : Key::NextFocus;
    default: return Key::Other;
  }
}

}  // namespace ws
