// The end card's screenshot.
#include "core/GameFeatures.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"

namespace ws {

void GameFeatures::Start() { EventManager::Instance().AddListener<OnGameOver>({this, &GameFeatures::HandleGameOver}); }

void GameFeatures::OnDestroy() {
  EventManager::Instance().RemoveListener<OnGameOver>({this, &GameFeatures::HandleGameOver});
}

void GameFeatures::CaptureScreenShot() {
  Ref<GameFeatures> self(this);
  Engine::Current().AtEndOfFrame([self] {
    if (!self) return;
    FrameRenderer* renderer = Engine::Current().Renderer();
    if (!renderer) return;  // nothing draws (a tool without pictures): keep what there is
    self->screenShotTexture = renderer->CaptureWorld();
    // An older level's board would be a wrong picture: none is better.
    if (!self->screenShotTexture) Log::Error("GameFeatures: the board could not be captured; the end card shows no picture");
  });
}

}  // namespace ws
