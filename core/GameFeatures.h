// Game features of the play scene. For now only the screenshot of a won level that the end
// popup shows: on every OnGameOver it captures the frame at the end of that frame, after
// everything is drawn, replacing the previous capture. The pacing of the free-gift popup, the
// rating prompt and the interstitials joins this class later.
#pragma once

#include "engine/ui/Sprite.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class GameFeatures : public SingletonMono<GameFeatures> {
 public:
  // The last captured screen (a sprite of its pixels, 100 pixels per unit), or null.
  Sprite screenShotTexture;

  void Start() override;
  void OnDestroy() override;
  // Captures the screen at the end of the current frame (or of the next one, outside a frame).
  void CaptureScreenShot();
  void HandleGameOver(const OnGameOver&) { CaptureScreenShot(); }
};

}  // namespace ws
