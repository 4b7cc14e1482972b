// Drives the screens as a player does: finds a visible button by the text it shows and taps the
// screen at its centre. A button covered by something else (an advert, another layer) is not
// reachable, as for a player: the tap must land on the button itself.
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/UiQueries.h"  // IsUnder, ShowsText, ScreenPointOf

namespace ws {

class Button;
class SceneObject;

// Whether the screen or popup T (a class with a static Instance()) is up and visible.
template <typename T>
bool Showing() {
  return T::Instance() && T::Instance()->Object().ActiveInHierarchy();
}

// Steps frames until `done` holds or `seconds` of game time (at 60 frames a second) have
// passed; true when done.
template <typename F>
bool RunUntil(HeadlessHost& host, F done, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) host.Step();
  return done();
}

// The first active, interactable button whose own label (or a label inside it) reads `text`.
Button* FindButton(const std::string& text);
// Whether a tap at the button's centre reaches it; when not, `coveredBy` (optional) names what
// the tap lands on instead ("nothing" when it lands on nothing).
bool Reachable(const Button& button, std::string* coveredBy = nullptr);
// Taps the button reading `text` where the player would; false (and a test failure message in
// `why`) when no such button is visible or the point is covered by another element.
bool TapButton(HeadlessHost& host, const std::string& text, std::string* why = nullptr);
// The welcome popup the first home screen of a run opens over it: when it is up, waits for its
// entry, taps its Close and waits for it to go. True when it was not up or is closed now.
bool CloseWelcomePopup(HeadlessHost& host, std::string* why = nullptr);

}  // namespace ws
