// The play scene: the board, the loader, and a runner that plays level after level.
#pragma once

#include <optional>

#include "core/DailyPuzzle.h"

namespace ws {

class Engine;

void RegisterPlayScene(Engine& engine);
// The 0-based level the play scene opens with (from --level N) instead of the home screen; -1
// (the default) opens home. Opening it raises the stored progress to it (screens/GameManager.h).
// Kept in the current services, so a new run or test starts at home.
void SetPlayStartLevel(int index);
int PlayStartLevel();
// The daily puzzle the play scene opens with (from --daily DATE) instead of the home screen;
// home opens when it cannot be played. Kept in the current services, like the start level.
void SetPlayStartDaily(std::optional<DailyDate> date);
inline constexpr const char* kPlaySceneName = "Play";

}  // namespace ws
