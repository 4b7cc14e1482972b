// The play aids of the desktop game: turning a tile either way, undoing the last turns of a
// level, the glow of the pipes joined to the valve, and the colour-blind look. None of them
// changes what wins a level: the water still decides by the pipe ends (PipeHead.h).
//
//   Turns.      A left press (Space on the cursor) turns a tile a quarter clockwise, a right
//               press (Shift+Space) a quarter counter-clockwise. Both are taps: they count
//               for the stars (LevelStars.h) the same.
//   Undo.       The history of a level's turns (TurnHistory), newest last, at most kMaxTurns.
//               An undo turns the newest turn's tile back the other way, animated like a turn,
//               and counts as a tap: it costs what a turn costs, so undoing never earns stars.
//               The history is emptied by what cannot be taken back: the win (COMPLETE), the
//               cleaner (CLEAR, it took coins and tiles), the hint (HINT, it took coins) and a
//               new or restarted level; a tile gone from the board drops its turns.
//   Glow.       After each finished turn the valve's pipe ends are followed as far as they
//               touch, and the channels reached show a faint water tint; the win hides it and
//               the water runs as always. Stored as "aid_glow" (int 0/1, on when absent).
//   Colour-    A look whose water, glow and pipes differ by lightness and a blue/orange pair
//   blind       rather than by hue alone. Stored as "aid_colour_blind" (int 0/1, off when absent).
//
// Main thread only; the history lives in the current services (one per run or test).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Ref.h"

namespace ws {

class ThePie;

enum class TurnDirection { Clockwise, CounterClockwise };
inline TurnDirection Opposite(TurnDirection d) {
  return d == TurnDirection::Clockwise ? TurnDirection::CounterClockwise : TurnDirection::Clockwise;
}

class TurnHistory {
 public:
  // A board of 12 x 16 solved the slow way takes a few hundred turns; older turns fall off.
  static constexpr size_t kMaxTurns = 256;

  static TurnHistory& Current();

  // A turn the player started on `tile`.
  void Record(ThePie& tile, TurnDirection direction);
  // Turns the newest turn's tile back. False (nothing changes) when there is none, or when
  // that tile is still turning or cannot turn now (blocked, won, leaving).
  bool Undo();
  bool CanUndo();
  void Clear();
  size_t Size() const { return turns_.size(); }

  // Called after every change of CanUndo's answer may have happened (the undo button's look).
  std::function<void()> onChange;

 private:
  struct Turn {
    Ref<ThePie> tile;
    TurnDirection direction;
  };
  void DropGone();
  void Changed() const {
    if (onChange) onChange();
  }
  std::vector<Turn> turns_;
};

// The stored aid settings.
struct PlayAidSettings {
  static constexpr const char* kGlowKey = "aid_glow";
  static constexpr const char* kColourBlindKey = "aid_colour_blind";
  static bool Glow();
  static void SetGlow(bool on);
  static bool ColourBlind();
  static void SetColourBlind(bool on);
  // Raised after either setting changes, so the board can redress itself.
  static std::function<void()>& OnChanged();
};

}  // namespace ws
