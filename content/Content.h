// The authored data of the game: scene builders and templates, registered with an engine.
#pragma once

#include <string>

namespace ws {

class Engine;

// Registers every scene and template. Safe to call once per engine.
void RegisterContent(Engine& engine);
inline constexpr const char* kFirstSceneName = "First";
// A window's very first frame: the loading screen's backdrop and drop, shown while the rest of
// the start (and a first run's store) is made; the first scene replaces it a frame later.
inline constexpr const char* kSplashSceneName = "Splash";
// Rasterises the splash's two pictures ahead (~2 ms), on a worker while video starts; the splash
// scene draws them as they are, or rasterises its art itself when they are missing. Once, before
// the splash scene is built.
void PrepareSplashPictures();
// The scene the game opens with: the loading screen, which moves on to the play scene.
std::string FirstSceneName();

}  // namespace ws
