// Game features of the play scene: the pacing of the interruptions the settings control, the
// screenshot of a won level that the end popup shows, and the link to this app's store page.
//
// Pacing, per visit to the play scene (the counters start at 0 with the scene):
//   level start   "played_times" + 1 in the store; 0.5 s of game time later ShowFreeGift
//                 counts it and opens the free-gift popup every times_play_show_free_gift-th
//                 (over the level itself: while a dialog such as the pause popup is up it
//                 waits for it to close; a win or a newer level start first drops it)
//   game over     the screenshot; the rating prompt every times_play_show_rate wins while the
//                 player has not rated; the interstitial every GetTimesPlayed() wins
//   pause         the interstitial every times_pause_show_ads pauses
// is_disable_for_release stops the free gift, the rating prompt and the end interstitial, not the
// pause interstitial: the ad manager applies its own switches to that one. A counter that reaches
// its period is reset whether or not the popup or advert then appears (no network may fill).
//
// The screenshot is the world alone (the board, the basin, the sky behind): the screens drawn
// over it (the in-level bar, the level-complete screen fading in, adverts) would otherwise end
// up inside the end card's picture, with buttons that do nothing.
#pragma once

#include <functional>

#include "engine/Routine.h"
#include "engine/ui/Sprite.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class GameFeatures : public SingletonMono<GameFeatures> {
 public:
  static constexpr float kFreeGiftDelaySeconds = 0.5f;  // scaled: a paused game waits
  static constexpr const char* kStorePagePrefix = "market://details?id=";

  int playedTimesRate = 0;
  int playedTimesAds = 0;
  int playedTimesFreeGift = 0;
  int pauseTimes = 0;
  // The last captured board (a sprite of the whole screen's pixels without the screen
  // canvases, 100 pixels per unit), or null.
  Sprite screenShotTexture;
  // Scene-configured: how the popups this class paces are opened (the screens live above core).
  std::function<void()> openFreeGift;
  std::function<void()> openRate;
  // Whether a dialog covers the level (the pause popup, the level-complete screen): the free
  // gift waits while it does. The play scene sets it; unset, nothing covers the level.
  std::function<bool()> levelCovered;

  // A run that drives levels for another purpose (a test of other screens, a benchmark) may
  // switch the pacing off for the current services: nothing is counted or opened, the
  // screenshot is still taken. On by default.
  static void SetPacingEnabled(bool enabled);
  static bool PacingEnabled();

  // Listens from its wake, not its first frame: the play scene opens its first level in the
  // game manager's first frame, which may come before this one's.
  void Awake() override;
  void OnDestroy() override;

  // Counts this start towards the free gift; true when the popup is due now.
  bool FreeGiftDue();
  void ShowFreeGift();
  void HandleRateEndGame();
  void HandleAdsEndGame();
  // The end-of-level interstitial period: times_play_show_ads while "played_times" is below
  // times_play_start_show_extend_ads, then times_play_show_ads_extend.
  int GetTimesPlayed() const;
  // Captures the board at the end of the current frame (or of the next one, outside a frame).
  void CaptureScreenShot();
  // This app's store page through the URL opener (its allow-list decides); false when refused.
  static bool GoToStore();

  void HandleGameStart(const OnGameStart&);
  void HandleGameOver(const OnGameOver&);
  void HandleGamePause(const OnGamePause&);

 private:
  Routine FreeGiftAfterStart();
  int startSerial_ = 0;  // level starts of this visit, so a waiting free gift knows it is stale
};

}  // namespace ws
