// The in-level screen over the board: level number, the intro that announces the level, the pause
// button, the paid cleaner and the offer to double an ice block's coins.
//
// The tools take part in the tool state broadcast (MENU_STATE): the cleaner stops on
// CLEANER_BLOCKING, the hint on HINT_BLOCKING, both start again on DEFAULT_OPERATING (every board
// clean) or when the screen is shown for a level. A won level blocks both from the moment it is
// complete (OnGameCompleted), so nothing is charged while the water fills the goal.
//
// The cleaner removes what the win would remove (LevelManager::TilesOffPath): the decoys and
// the level's spare tiles. On a board with nothing of that kind it is greyed and takes nothing,
// so a paid tap never does nothing; the button is re-checked whenever a level starts.
#pragma once

#include <string>

#include "core/CoinScreen.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"
#include "foundation/Events.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayStates.h"

namespace ws {

// Slides in from below to offer an ice block's coins once more for a rewarded advert; a watched
// advert pays them and announces them with the coin congratulation (PopupReceiveCoinCongrat).
class PanelDoubleBlockCoin : public Component {
 public:
  Ref<Button> buttonClose;
  Ref<Button> buttonDoubleCoin;
  Ref<Label> labelCoin;
  float posOpenY = 0;   // anchored y when shown
  float posCloseY = 0;  // anchored y when hidden
  int bonusCoin = 0;
  Ref<SceneObject> panelRect;  // the panel's own rect, taken when it starts

  void Start() override;
  void Show(int coin);
  void Open();
  void Close();
  // The double button: a rewarded advert; only a reported reward pays.
  void OnClickDouble();
  // The reward callback of the advert asked for `coin` coins.
  void OnRewardResult(bool earned, int coin);

 private:
  void SlideTo(float y);
  TweenPtr slide_;
};

class MenuGamePlay : public SimpleMenu<MenuGamePlay>, public CoinScreen {
 public:
  Ref<Button> buttonPause;
  Ref<Label> labelLevel;
  Ref<Button> buttonHint;
  Ref<Label> labelHintCost;        // on the hint button: the cleaner's price
  Ref<PanelDoubleBlockCoin> panelDoubleCoin;
  Ref<SceneObject> coinTransform;  // the coin counter, where flying coins land
  std::string vfxCoinExp;          // template of the burst at the coin counter
  Ref<SceneObject> avatarReady;    // the intro's emblem (its child label shows the level)
  Ref<FadeGroup> panelReady;

  // Opens the screen for the 0-based level index (a numbered level: any daily puzzle on the
  // board ends, screens/DailyPlay.h).
  static void Show(int level);
  // Opens the screen titled `title` with the intro announcing `intro` (the daily puzzle).
  static void ShowTitled(const std::string& title, const std::string& intro);
  static void LockBtnPause();
  static void UnlockBtnPause();
  void CleanDecoyPipes();
  // Kept from the design; nothing calls it yet.
  void HintMethod();
  void CreateVFXCoinExp();

  // The coin counter for the board's coin effects (core/CoinScreen.h).
  const SceneObject* CoinCounter() const override { return coinTransform.Get(); }
  void CoinLanded() override { CreateVFXCoinExp(); }
  void OfferDoubleCoins(int coin) override {
    if (panelDoubleCoin) panelDoubleCoin->Show(coin);
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Escape pauses, as the pause button does (not once the level is won).
  void OnBackPressed() override {
    if (buttonPause && buttonPause->interactable) buttonPause->Click();
  }
  void OnMenuState(MenuGamePlayState::MENU_STATE state);
  void HandleGameCompleted(const OnGameCompleted&);
  void HandleGameStart(const OnGameStart&) { RefreshCleaner(); }
  bool CleanerBlocked() const { return cleanerBlocked_; }
  bool HintBlocked() const { return hintBlocked_; }

 private:
  void PlayReady(const std::string& intro);
  void SetToolsBlocked(bool blocked);
  void SetHintInteractable(bool on);
  void SetPauseInteractable(bool on);
  // The cleaner's button: usable while not blocked and the board has tiles off its path.
  void RefreshCleaner();
  static bool HasTilesToClean();
  // "-N pipes" rising over the cleaner: what the paid removal took away.
  void ShowRemoved(int tiles);
  bool cleanerBlocked_ = false;
  bool hintBlocked_ = false;
  TweenPtr readyScale_, readyFade_;
};

}  // namespace ws
