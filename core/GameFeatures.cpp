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
    if (Sprite shot = renderer->CaptureFrame()) self->screenShotTexture = std::move(shot);
    else Log::Error("GameFeatures: the screenshot could not be captured");
  });
}

}  // namespace ws
