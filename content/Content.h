// The authored data of the game: scene builders and templates, registered with an engine.
#pragma once

#include <string>

namespace ws {

class Engine;

// Registers every scene and template. Safe to call once per engine.
void RegisterContent(Engine& engine);
// The scene the game opens with.
std::string FirstSceneName();

}  // namespace ws
