// The authored data of the game: scene builders and templates, registered with an engine.
#pragma once

#include <string>

namespace ws {

class Engine;

// Registers every scene and template. Safe to call once per engine.
void RegisterContent(Engine& engine);
inline constexpr const char* kFirstSceneName = "First";
// The scene the game opens with: the loading screen, which moves on to the play scene.
std::string FirstSceneName();

}  // namespace ws
