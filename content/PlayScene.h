// The play scene: the board, the loader, and a runner that plays level after level.
#pragma once

namespace ws {

class Engine;

void RegisterPlayScene(Engine& engine);
// The 0-based level the play scene opens with (from --level N); -1 (the default) opens the
// player's stored selected level.
void SetPlayStartLevel(int index);
inline constexpr const char* kPlaySceneName = "Play";

}  // namespace ws
