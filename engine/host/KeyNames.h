// Keys by name: the one table that turns a desktop key (SDL's key code and modifiers, or its
// name as SDL writes it: "Space", "Return", "Escape", "Left", "F12", "Shift+Tab") into what it
// does in the game. The window host and replay files both read it, so a key in a replay does
// exactly what the same key does in the window.
#pragma once

#include <optional>
#include <string>

#include "engine/Input.h"

namespace ws {

// What a key does outside the engine's input state: the host handles these itself.
enum class HostKey { None, Fullscreen, Screenshot };

struct KeyChord {
  int code = 0;  // an SDL_Keycode
  bool shift = false, ctrl = false, alt = false;
};

// "Shift+Tab", "Alt+Return", "F12": modifiers (Shift, Ctrl, Alt) joined by '+' before one SDL
// key name. nullopt for a name SDL does not know.
std::optional<KeyChord> ParseKeyChord(const std::string& text);
// The chord as ParseKeyChord reads it back ("Shift+Tab").
std::string KeyChordName(const KeyChord& chord);
// F11 and Alt+Enter: fullscreen; F12: a screenshot; else None.
HostKey HostKeyFor(const KeyChord& chord);
// The engine key a chord queues (Key::Other: none). Escape and the phone's back key are Back;
// Space and Enter are Activate (Shift+Space TurnBack); Tab is NextFocus and Shift+Tab
// PreviousFocus; Ctrl+Z and Backspace are Undo.
Key EngineKeyFor(const KeyChord& chord);

}  // namespace ws
