// The home screen, the first screen of a run. PLAY opens the newest level the player has
// unlocked and names it ("Level 21"); the levels button opens level selection; the gear opens
// the settings; Daily opens today's daily puzzle (screens/DailyPlay.h) and shows the streak.
// The back key asks whether to leave the game.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class MenuHome : public SimpleMenu<MenuHome> {
 public:
  Ref<Button> buttonPlay;
  Ref<Label> labelPlayLevel;       // on the play button: the level it opens
  Ref<Button> buttonLevels;        // level selection
  Ref<Button> buttonSettings;
  Ref<SceneObject> moreGamesSlot;  // where the more-games button goes (bottom row)
  Ref<Button> buttonDaily;         // today's daily puzzle
  Ref<Label> labelDaily;           // under it: "Daily", or "Solved" once today's is solved
  Ref<Label> labelStreak;          // on its badge: the streak of days; the badge hides at 0

  // Opens the screen. The first showing of a run pays a pending notification reward, or else
  // opens the welcome popup; from the second showing on, a banner is asked for.
  static void Show();
  // The level PLAY opens: the highest unlocked one, within the levels there are; -1 without
  // levels (or without a level manager).
  static int NewestLevel();
  void Start() override;  // connects the buttons
  void OnBackPressed() override { AskToQuit(); }
  void GoToChooseLevel();
  // Stores the newest level as selected, loads it and opens the in-level screen; without levels
  // it opens level selection instead.
  void PlayNewestLevel();
  // "Leave Wellspring?": Yes ends the run through the engine's quit path, No closes the question.
  static void AskToQuit();
  void RefreshPlayLabel();
  void RefreshDaily();
  // Opens today's daily puzzle over the board; home stays when it cannot open.
  void PlayDaily();
};

}  // namespace ws
