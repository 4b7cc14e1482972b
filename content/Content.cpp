// Registration of every scene and template the game is made of.
#include "content/Content.h"

#include "engine/Engine.h"

namespace ws {

void RegisterBoardPreview(Engine& e);

void RegisterContent(Engine& engine) { RegisterBoardPreview(engine); }

std::string FirstSceneName() { return "BoardPreview"; }

}  // namespace ws
