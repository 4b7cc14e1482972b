// The home screen: play, level selection, settings, and the question before leaving.
#include "screens/MenuHome.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "remote/CustomEventTracker.h"
#include "screens/DailyPlay.h"
#include "screens/GiftGeneratorManager.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupSettings.h"
#include "screens/PopupSplashAds.h"

namespace ws {

void MenuHome::Show() {
  DailyPlay::End();  // home: whatever comes next is chosen here
  SimpleMenu<MenuHome>::Show();
  if (MenuHome* home = Instance()) {
    home->RefreshPlayLabel();
    home->RefreshDaily();
  }
  if (GameConfigs::SplashShowed()) {
    if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kAnchorLowerCentre);
    return;
  }
  GameConfigs::SetSplashShowed(true);
  // The first showing of the run hands out a pending notification reward (announced by its
  // reward dialog); when none was paid, the welcome popup opens. No banner on this showing.
  GiftGeneratorManager* gifts = GiftGeneratorManager::Instance();
  if (gifts && gifts->HandleRewardData()) return;
  PopupSplashAds::Show();
}

int MenuHome::NewestLevel() {
  LevelManager* loader = LevelManager::Instance();
  if (!loader || loader->levels.empty()) return -1;
  int last = static_cast<int>(loader->levels.size()) - 1;
  return std::clamp(PlayerPrefManager::Instance().GetUnlockedLevel(), 0, last);
}

void MenuHome::RefreshPlayLabel() {
  if (!labelPlayLevel) return;
  int level = NewestLevel();
  labelPlayLevel->SetText(level < 0 ? "" : "Level " + std::to_string(level + 1));
}

void MenuHome::Start() {
  Ref<MenuHome> self(this);
  if (buttonPlay) buttonPlay->AddListener([self] { if (self) self->PlayNewestLevel(); });
  if (buttonLevels) buttonLevels->AddListener([self] { if (self) self->GoToChooseLevel(); });
  if (buttonSettings) buttonSettings->AddListener([] { PopupSettings::Show(); });
  if (buttonDaily) buttonDaily->AddListener([self] { if (self) self->PlayDaily(); });
  RefreshPlayLabel();
  RefreshDaily();
}

void MenuHome::RefreshDaily() {
  const DailyDate today = DailyToday();
  if (labelDaily) labelDaily->SetText(LoadDailyResult(today).solved ? "Solved" : "Daily");
  if (!labelStreak) return;
  const int streak = DailyStreak(today);
  labelStreak->SetText(std::to_string(streak));
  // The badge is the label's parent (its pill).
  SceneObject* badge = labelStreak->Object().Parent();
  if (badge) badge->SetActive(streak > 0);
}

void MenuHome::PlayDaily() {
  MenuHome::Hide();
  if (DailyPlay::Open(DailyToday())) return;
  MenuHome::Show();  // the reason is logged; home stays
}

void MenuHome::GoToChooseLevel() {
  // Home closes first: closing a screen takes the adverts down, and it would take down the
  // native advert the selection screen has just asked for.
  MenuHome::Hide();
  MenuChooseLevel::Show();
}

void MenuHome::PlayNewestLevel() {
  int index = NewestLevel();
  if (index < 0) {
    Log::Error("home: there are no levels to play; opening level selection instead");
    GoToChooseLevel();
    return;
  }
  LevelManager* loader = LevelManager::Instance();
  LevelText text = loader->levels[static_cast<size_t>(index)];
  PlayerPrefManager::Instance().SetSelectedLevel(index);
  MenuHome::Hide();
  loader->CleanLevel();
  loader->LoadLevel(text);
  MenuGamePlay::Show(index);
  CustomEventTracker::Instance().TriggerEvent("play_level", {{"level", index + 1}});
}

void MenuHome::AskToQuit() {
  PopupCommon::Show(
      "Leave Wellspring?",
      [] {
        Log::Info("home: the player leaves the game");
        Engine::Current().RequestQuit();
      },
      nullptr);
}

}  // namespace ws
