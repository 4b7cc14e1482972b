// Game features of the play scene. For now only the screenshot of a won level that the end
// popup shows: on every OnGameOver it captures the board at the end of that frame, replacing
// the previous capture. The capture is the world alone (the board, the basin, the sky behind):
// the screens drawn over it (the in-level bar, the level-complete screen fading in, adverts)
// would otherwise end up inside the end card's picture, with buttons that do nothing. The pacing of the free-gift popup, the
// rating prompt and the interstitials joins this class later.
#pragma once

#include "engine/ui/Sprite.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class GameFeatures : public SingletonMono<GameFeatures> {
 public:
  // The last captured board (a sprite of the whole screen's pixels without the screen
  // canvases, 100 pixels per unit), or null.
  Sprite screenShotTexture;

  void Start() override;
  void OnDestroy() override;
  // Captures the board at the end of the current frame (or of the next one, outside a frame).
  void CaptureScreenShot();
  void HandleGameOver(const OnGameOver&) { CaptureScreenShot(); }
};

}  // namespace ws
