// Registration of every scene and template the game is made of.
#include "content/Content.h"

#include "content/AdsContent.h"
#include "content/EditorScene.h"
#include "content/PlayScene.h"
#include "engine/Engine.h"

namespace ws {

void RegisterBoardPreview(Engine& e);
void RegisterFirstScene(Engine& e);

void RegisterContent(Engine& engine) {
  RegisterBoardPreview(engine);
  RegisterPlayScene(engine);
  RegisterFirstScene(engine);
  RegisterAdsDemoScene(engine);
  RegisterEditorScene(engine);
}

std::string FirstSceneName() { return kFirstSceneName; }

}  // namespace ws
