// The pre-end screen, the end popup and the stars.
#include "screens/EndScreens.h"

#include "ads/AdManager.h"
#include "core/GameFeatures.h"
#include "core/LevelCompletion.h"
#include "core/LevelManager.h"
#include "core/LevelStars.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundManager.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/DailyPlay.h"
#include "screens/LabelCurrency.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"

namespace ws {
namespace {
void PlayEffect(SoundType type) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(type, 1);
}
}  // namespace

// ---- the pre-end screen ----

void MenuPreEndGame::Show() {
  SimpleMenu<MenuPreEndGame>::Show();
  const int reward = RemoteSettingsManager::Settings().coin_reward_per_level;
  LevelScore* score = LevelScore::Current();
  const int stars = score ? score->Stars() : 0;  // no score kept: nothing to rate
  // A daily puzzle stores its day's result and pays once per date; a numbered level stores
  // unlock, page, coins and stars. Each in one store transaction, then the coin event.
  std::optional<DailyCompletion> daily = DailyPlay::Complete(reward);
  if (!daily) CompleteSelectedLevel(reward, stars);
  const int paid = daily ? daily->coins.amount : reward;
  PlayEffect(SoundType::Sfx_Complete);
  PlayEffect(SoundType::Sfx_Clap);
  if (MenuPreEndGame* m = Instance()) {
    if (m->labelCoin) m->labelCoin->SetText(LabelCurrency::FormatGrouped(paid));
    // The stars pop in from half a second on, so the count is set before the first one shows.
    if (m->starGroup) m->starGroup->earned = score ? stars : -1;
    if (m->labelTaps) {
      m->labelTaps->Object().SetActive(score != nullptr || daily);
      if (daily) m->labelTaps->SetText(DailyPlay::ResultText(*daily));
      else if (score) m->labelTaps->SetText(TapsText(score->Taps(), score->Fewest()));
    }
    if (m->fadeGroup) {
      m->fadeGroup->SetAlpha(0);
      Tweens::Fade(m->fadeGroup.Get(), 1.0f, 0.35f)->SetDelay(0.05f)->SetUpdate(true);
    }
    if (paid > 0) m->StartCoinFlight();  // a daily solved again pays nothing: no coins fly
  }
  if (AdManager* ads = AdManager::Instance()) ads->ShowNative(0.5f, 0.99f, 0.9f, "default");
  EventManager::Instance().TriggerEvent(OnGameOver{});
}

std::string MenuPreEndGame::TapsText(int taps, int fewest) {
  std::string text = std::to_string(taps) + (taps == 1 ? " tap" : " taps");
  if (fewest < 0) return text;
  if (taps <= fewest) return text + " \xE2\x80\x94 the fewest there are!";
  return text + " \xE2\x80\x94 3 stars take " + std::to_string(fewest);
}

void MenuPreEndGame::Start() {
  Ref<MenuPreEndGame> self(this);
  if (buttonNext) buttonNext->AddListener([self] { if (self) self->OnClickNext(); });
  RecordPaths();
}

void MenuPreEndGame::RecordPaths() {
  paths.clear();
  for (auto& t : pathTransforms)
    if (t) paths.push_back(t->Position());
}

void MenuPreEndGame::OnClickNext() {
  PopupEndGame::Show();
  Hide();
}

void MenuPreEndGame::StartCoinFlight() {
  if (flight_) flight_->Kill();
  Ref<MenuPreEndGame> self(this);
  flight_ = Tweens::NewSequence();
  flight_->SetTarget(Liveness());
  flight_->AppendInterval(0.5f);
  for (int i = 0; i < kFlyingCoins; ++i) {
    flight_->AppendCallback([self] { if (self) self->SpawnCoin(); });
    flight_->AppendInterval(0.1f);
  }
}

void MenuPreEndGame::SpawnCoin() {
  if (paths.empty()) RecordPaths();  // shown and flying before the first Start
  if (coinTemplate.empty() || paths.empty()) return;
  Engine& e = Engine::Current();
  SceneObject* coin = e.Instantiate(coinTemplate, &Object());
  if (!coin) return;
  coin->SetPosition(paths.front());
  coin->SetLocalScale(1.0f);
  std::vector<Vec3> way(paths.begin() + 1, paths.end());
  if (way.empty()) way.push_back(paths.front());
  Ref<SceneObject> coinRef(coin);
  Ref<MenuPreEndGame> self(this);
  Tweens::Path(coin, std::move(way), 0.5f)->SetEase(Ease::Linear)->SetUpdate(true)->OnComplete([coinRef, self] {
    if (!coinRef) return;
    if (self && !self->vfxTemplate.empty())
      if (SceneObject* fx = Engine::Current().Instantiate(self->vfxTemplate, &self->Object())) {
        fx->SetPosition(coinRef->Position());
        fx->SetLocalScale(1.0f);
      }
    PlayEffect(SoundType::Sfx_Coin);
    Engine::Current().Destroy(coinRef.Get());
  });
}

// ---- the end popup ----

void PopupEndGame::Show() {
  SimpleMenu<PopupEndGame>::Show();
  PopupEndGame* p = Instance();
  if (!p) return;
  if (Label* next = p->buttonNext ? p->buttonNext->Object().GetComponentInChildren<Label>() : nullptr) {
    if (p->nextText_.empty()) p->nextText_ = next->text;
    next->SetText(DailyPlay::Playing() ? kDailyNextText : p->nextText_);
  }
  if (p->uiImageScreenShot) {
    GameFeatures* features = GameFeatures::Instance();
    Sprite shot = features ? features->screenShotTexture : nullptr;
    if (shot) p->uiImageScreenShot->sprite = shot;
    p->uiImageScreenShot->Object().SetActive(p->uiImageScreenShot->sprite != nullptr);  // no picture: the empty frame
  }
  Tweens::Delay(0.25f, [] {
    if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kAnchorLowerCentre);
  }, p->Liveness());
}

void PopupEndGame::Start() {
  Ref<PopupEndGame> self(this);
  if (buttonRestart) buttonRestart->AddListener([self] { if (self) self->Replay(); });
  if (buttonNext) buttonNext->AddListener([self] { if (self) self->NextLevel(); });
  if (buttonHome) buttonHome->AddListener([self] { if (self) self->BackToHome(); });
}

void PopupEndGame::CreateNewLevel() {
  if (DailyPlay::Restart()) {  // the daily on the board, again
    MenuGamePlay::UnlockBtnPause();
    return;
  }
  LevelManager* loader = LevelManager::Instance();
  int index = PlayerPrefManager::Instance().GetSelectedLevel();
  if (!loader || index < 0 || index >= static_cast<int>(loader->levels.size())) {
    Log::Error("PopupEndGame: no level " + std::to_string(index) + " to load");
    return;
  }
  LevelText text = loader->levels[static_cast<size_t>(index)];  // a copy: cleaning may touch the list
  MenuGamePlay::Show(index);
  loader->CleanLevel();
  loader->LoadLevel(text);
  MenuGamePlay::UnlockBtnPause();
}

void PopupEndGame::Replay() {
  CreateNewLevel();  // the selected index is the solved level's
  Hide();
}

void PopupEndGame::NextLevel() {
  if (DailyPlay::Playing()) {  // after the daily, home, where its entry shows the streak
    BackToHome();
    return;
  }
  const int next = PlayerPrefManager::Instance().GetSelectedLevel() + 1;
  LevelManager* loader = LevelManager::Instance();
  int last = loader ? static_cast<int>(loader->levels.size()) - 1 : -1;
  // One transaction, so a kill never leaves the selection past the last level.
  PreferenceStore::Batch batch;
  if (next > last) {
    // The last level is solved: back to the start of the game, from the home menu. The board
    // stays until the next level is loaded.
    int keep = last < 0 ? 0 : last;
    batch.SetInt(PlayerPrefManager::kUnlockedLevelKey, keep)
        .SetInt(PlayerPrefManager::kSelectedPageKey, keep / GameConfigs::level_items_per_page)
        .SetInt(PlayerPrefManager::kSelectedLevelKey, 0);
    PreferenceStore::Current().Commit(batch);
    // The old layers close before home opens: closing takes the adverts down, and it would take
    // down the banner home has just asked for.
    Hide();
    MenuGamePlay::Hide();
    MenuHome::Show();
    return;
  }
  PreferenceStore::Current().Commit(batch.SetInt(PlayerPrefManager::kSelectedLevelKey, next));
  CreateNewLevel();
  Hide();
}

void PopupEndGame::BackToHome() {
  if (LevelManager* loader = LevelManager::Instance()) loader->CleanLevel();
  // Closed first, then home opens (see NextLevel).
  Hide();
  MenuGamePlay::Hide();
  MenuHome::Show();
}

// ---- stars ----

void StarGroup::OnEnable() {
  for (auto& star : stars) {
    if (!star) continue;
    star->Object().SetLocalScale(2.0f);
    star->color = Color::White();
    star->SetAlpha(0);
    star->Object().SetActive(false);
  }
  if (sequence_) sequence_->Kill();
  Ref<StarGroup> self(this);
  sequence_ = Tweens::NewSequence();
  sequence_->SetTarget(Liveness());
  sequence_->SetUpdate(true);
  sequence_->AppendInterval(0.5f);
  for (size_t i = 0; i < stars.size(); ++i) {
    sequence_->AppendCallback([self, i] {
      if (!self || !self->stars[i]) return;
      Ref<Image> star = self->stars[i];
      float d = self->appearDuration;
      star->Object().SetActive(true);
      if (!self->Lit(i)) {
        // An empty place: it settles in quietly, without the effect and the sound.
        star->color = self->unearnedColor.WithAlpha(0);
        star->Object().SetLocalScale(1.0f);
        Tweens::Fade(star.Get(), 1.0f, d)->SetUpdate(true);
        return;
      }
      Tweens::Scale(&star->Object(), 1.0f, d)->SetUpdate(true)->OnComplete([self, star, i] {
        if (!self || !star) return;
        if (!self->vfxTemplate.empty())
          if (SceneObject* fx = Engine::Current().Instantiate(self->vfxTemplate, &star->Object())) {
            fx->SetLocalPosition({0, 0, 0});
            fx->SetLocalScale(1.0f);
          }
        if (i < self->sounds.size() && self->sounds[i])
          if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(self->sounds[i], 1);
      });
      Tweens::Fade(star.Get(), 1.0f, d)->SetUpdate(true);
    });
    sequence_->AppendInterval(appearDuration);
  }
}

void StarGroup::OnDisable() {
  if (sequence_) sequence_->Kill();
  sequence_.reset();
}

}  // namespace ws
