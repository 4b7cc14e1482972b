// The in-level screen, its tools and the double-coin offer.
#include "screens/MenuGamePlay.h"

#include <string>

#include "ads/AdManager.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/SoundManager.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/DailyPlay.h"
#include "screens/LabelCurrency.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "screens/PopupReceiveCoinCongrat.h"

namespace ws {
namespace {
using MenuState = MenuGamePlayState::MENU_STATE;
using MenuStates = GenericDelegate<MenuState>;
using PieStates = GenericDelegate<ThePieState::PIESTATE>;

void PlayEffect(SoundType type) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(type, 1);
}
constexpr float kSlideSeconds = 0.5f;
// A control that cannot be used now shows at this opacity.
constexpr float kLockedAlpha = 0.45f;
// Just above the cleaner's button (bottom-anchored at 46 and 68 high).
constexpr float kRemovedLabelY = 130;
// The doubled coins are credited first; the congratulation only announces them.
void PayAndAnnounce(int coin) {
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, coin);
  PopupReceiveCoinCongrat::Show(coin);
}
}  // namespace

// ---- the double-coin offer ----

void PanelDoubleBlockCoin::Start() {
  panelRect = Ref<SceneObject>(&Object());
  Ref<PanelDoubleBlockCoin> self(this);
  if (buttonClose) buttonClose->AddListener([self] { if (self) self->Close(); });
  if (buttonDoubleCoin) buttonDoubleCoin->AddListener([self] { if (self) self->OnClickDouble(); });
  // Show may have started a slide before Start runs. The panel is parked at its closed height only
  // when no slide is moving it.
  if (!slide_ || !slide_->IsActive()) {
    Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({p.x, posCloseY, p.z});
  }
}

void PanelDoubleBlockCoin::Show(int coin) {
  bonusCoin = coin;
  if (labelCoin) labelCoin->SetText("+" + LabelCurrency::FormatGrouped(coin));
  Open();
}

void PanelDoubleBlockCoin::Open() { SlideTo(posOpenY); }
void PanelDoubleBlockCoin::Close() { SlideTo(posCloseY); }

void PanelDoubleBlockCoin::SlideTo(float y) {
  // Without this, a close during an open would leave two tweens writing the same y.
  if (slide_) slide_->Kill();
  slide_ = Tweens::MoveLocalY(&Object(), y, kSlideSeconds);
}

void PanelDoubleBlockCoin::OnClickDouble() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("PanelDoubleBlockCoin: no ad manager, no rewarded advert");
    return;
  }
  // The amount is the one offered when the player asked: a later offer does not change it.
  int coin = bonusCoin;
  Ref<PanelDoubleBlockCoin> self(this);
  // The result may arrive after the panel is gone. For an earned advert one of the two branches
  // pays, never both: OnRewardResult while the panel lives, the direct call otherwise. If 50 was
  // offered at the press and 80 since, 50 is paid.
  ads->ShowRewardAd([self, coin](bool earned) {
    if (self) self->OnRewardResult(earned, coin);
    else if (earned) PayAndAnnounce(coin);  // watched: still paid
  });
}

void PanelDoubleBlockCoin::OnRewardResult(bool earned, int coin) {
  if (!earned) return;  // failed or skipped: the offer stays, nothing is paid
  PayAndAnnounce(coin);
  Close();
}

// ---- the in-level screen ----

void MenuGamePlay::Awake() {
  SimpleMenu<MenuGamePlay>::Awake();
  // The finder looks the menu up on each call and keeps no pointer to this one.
  CoinScreen::SetFinder([]() -> CoinScreen* { return MenuGamePlay::Instance(); });
  MenuStates::TheEvent().Add({this, &MenuGamePlay::OnMenuState});
  EventManager::Instance().AddListener<OnGameCompleted>({this, &MenuGamePlay::HandleGameCompleted});
  EventManager::Instance().AddListener<OnGameStart>({this, &MenuGamePlay::HandleGameStart});
}

// Takes back the three registrations made in Awake, each with the same object and method pair;
// left in place, they would call into a destroyed menu.
void MenuGamePlay::OnDestroy() {
  MenuStates::TheEvent().Remove({this, &MenuGamePlay::OnMenuState});
  EventManager::Instance().RemoveListener<OnGameCompleted>({this, &MenuGamePlay::HandleGameCompleted});
  EventManager::Instance().RemoveListener<OnGameStart>({this, &MenuGamePlay::HandleGameStart});
  SimpleMenu<MenuGamePlay>::OnDestroy();
}

void MenuGamePlay::Start() {
  Ref<MenuGamePlay> self(this);
  if (buttonPause) buttonPause->AddListener([] { PopupPause::Show(); });
  // The hint button runs the cleaner, and the price label below shows the same cost_hint setting
  // that the cleaner withdraws.
  if (buttonHint) buttonHint->AddListener([self] { if (self) self->CleanDecoyPipes(); });
  if (labelHintCost) labelHintCost->SetText(LabelCurrency::FormatGrouped(RemoteSettingsManager::Settings().cost_hint));
}

// Ends daily play before the screen opens. The level counts from 0, so 4 shows "LV.5" and
// "Level-5".
void MenuGamePlay::Show(int level) {
  DailyPlay::End();
  ShowTitled("LV." + std::to_string(level + 1), "Level-" + std::to_string(level + 1));
}

// The level should be loaded by now: freeing the tools also checks whether it has tiles to clean,
// and that decides whether the button is enabled.
void MenuGamePlay::ShowTitled(const std::string& title, const std::string& intro) {
  SimpleMenu<MenuGamePlay>::Show();
  MenuGamePlay* m = Instance();
  if (!m) return;
  if (m->labelLevel) m->labelLevel->SetText(title);
  m->SetToolsBlocked(false);  // a level starts: the tools are free again
  m->PlayReady(intro);
  // An offer left open from the level before is put away.
  if (m->panelDoubleCoin) m->panelDoubleCoin->Close();
}

// Plays the intro: the avatar shrinks from 1.7 to 1 in 0.8 s, then grows back while the panel
// fades for another 0.8 s, and the panel is switched off.
void MenuGamePlay::PlayReady(const std::string& intro) {
  PlayEffect(SoundType::Sfx_Ready);
  // Both steps of an earlier intro are stopped, or its fade could hide the panel while the new one
  // is showing.
  if (readyScale_) readyScale_->Kill();
  if (readyFade_) readyFade_->Kill();
  if (!panelReady || !avatarReady) return;
  panelReady->Object().SetActive(true);
  if (Label* label = avatarReady->GetComponentInChildren<Label>(true)) label->SetText(intro);
  panelReady->SetAlpha(1);
  avatarReady->SetLocalScale(1.7f);
  Ref<MenuGamePlay> self(this);
  readyScale_ = Tweens::Scale(avatarReady.Get(), 1.0f, 0.8f)->OnComplete([self] {
    // The objects may have gone during the first 0.8 s, so each is tested again before the second
    // step.
    if (!self || !self->avatarReady || !self->panelReady) return;
    self->readyScale_ = Tweens::Scale(self->avatarReady.Get(), 1.7f, 0.8f);
    Ref<FadeGroup> group = self->panelReady;
    self->readyFade_ = Tweens::Fade(group.Get(), 0.0f, 0.8f)->OnComplete([group] {
      if (group) group->Object().SetActive(false);
    });
  });
}

void MenuGamePlay::LockBtnPause() {
  if (MenuGamePlay* m = Instance()) m->SetPauseInteractable(false);
}

void MenuGamePlay::UnlockBtnPause() {
  if (MenuGamePlay* m = Instance()) m->SetPauseInteractable(true);
}

void MenuGamePlay::SetPauseInteractable(bool on) {
  if (!buttonPause) return;
  buttonPause->SetInteractable(on);
  // A locked button looks it: faded, as the greyed cleaner is.
  if (auto* group = buttonPause->Object().GetComponent<FadeGroup>()) group->SetAlpha(on ? 1.0f : kLockedAlpha);
}

// Sets both flags, but only the cleaner has a button to refresh; the hint flag is read when
// HintMethod runs.
void MenuGamePlay::SetToolsBlocked(bool blocked) {
  cleanerBlocked_ = hintBlocked_ = blocked;
  RefreshCleaner();
}

// With no level manager there is nothing to clean, so the button stays disabled.
bool MenuGamePlay::HasTilesToClean() {
  LevelManager* loader = LevelManager::Instance();
  return loader && !loader->TilesOffPath().empty();
}

// Unblocking alone does not enable the button: a level with no tiles off the path keeps it faded.
void MenuGamePlay::RefreshCleaner() { SetHintInteractable(!cleanerBlocked_ && HasTilesToClean()); }

void MenuGamePlay::SetHintInteractable(bool on) {
  if (!buttonHint) return;
  buttonHint->SetInteractable(on);
  if (auto* group = buttonHint->Object().GetComponent<FadeGroup>()) group->SetAlpha(on ? 1.0f : kLockedAlpha);
}

void MenuGamePlay::OnMenuState(MenuState state) {
  switch (state) {
    // No refresh here, since buttonHint shows the cleaner's state and not this flag.
    case MenuState::HINT_BLOCKING: hintBlocked_ = true; break;
    case MenuState::CLEANER_BLOCKING:
      cleanerBlocked_ = true;
      RefreshCleaner();
      break;
    case MenuState::DEFAULT_OPERATING: SetToolsBlocked(false); break;
  }
}

void MenuGamePlay::HandleGameCompleted(const OnGameCompleted&) { SetToolsBlocked(true); }

// Both checks come before the withdrawal, so a blocked cleaner or a level with nothing to remove
// costs no coins.
void MenuGamePlay::CleanDecoyPipes() {
  if (cleanerBlocked_) return;  // used already in this level, or the level is won
  if (!HasTilesToClean()) {     // nothing to remove: no charge
    // The button was still enabled although the tiles are gone, so its look is brought up to date.
    RefreshCleaner();
    return;
  }
  Ref<MenuGamePlay> self(this);
  CurrencySystem::WithDraw(CurrencyType::Currency_Coin, RemoteSettingsManager::Settings().cost_hint, [self](bool paid) {
    if (!paid) {
      PopupNotEnoughCoin::Show();
      Log::Info("Not enough coin");
      return;
    }
    LevelManager* loader = LevelManager::Instance();
    // Once paid, the tiles go even if this menu no longer exists; only the steps on the menu
    // itself test self. The count is kept for the label at the end.
    int removed = loader ? loader->RemoveTilesOffPath() : 0;
    if (self) self->OnMenuState(MenuState::CLEANER_BLOCKING);  // paid once: blocked even unheard
    PieStates::TriggerEvent(ThePieState::PIESTATE::CLEAR);
    MenuStates::TriggerEvent(MenuState::CLEANER_BLOCKING);  // also makes the button non-interactive
    if (self) self->ShowRemoved(removed);
  });
}

void MenuGamePlay::ShowRemoved(int tiles) {
  // Removing nothing shows no label; 1 gives "-1 pipe" and 3 gives "-3 pipes".
  if (tiles <= 0 || !buttonHint) return;
  SceneObject* o = Engine::Current().CreateObject("CleanerRemoved", &Object());
  const float y = kRemovedLabelY;
  o->SetRectAnchored({0.5f, 0}, {320, 50}, {0, y});
  auto* label = o->AddComponent<Label>();
  label->text = "-" + std::to_string(tiles) + (tiles == 1 ? " pipe" : " pipes");
  label->fontSize = 34;
  label->bold = true;
  label->color = Color::Rgb(0xe8fbff);
  label->outlineColor = Color{0, 0, 0, 0.45f};
  label->outlineWidth = 2;
  // The label floats just above the button and must not catch presses.
  label->raycastTarget = false;
  Ref<SceneObject> ref(o);
  Tweens::MoveLocalY(o, y + 110, 1.2f);
  // The fade waits 0.7 s and lasts 0.5 s, so it ends with the 1.2 s rise; the label is then
  // destroyed.
  Tweens::Fade(label, 0, 0.5f)->SetDelay(0.7f)->OnComplete([ref] {
    if (ref) Engine::Current().Destroy(ref.Get());
  });
}

void MenuGamePlay::HintMethod() {
  // Its own flag, so having used the cleaner does not block a hint, though both cost cost_hint.
  if (hintBlocked_) return;
  Ref<MenuGamePlay> self(this);
  CurrencySystem::WithDraw(CurrencyType::Currency_Coin, RemoteSettingsManager::Settings().cost_hint, [self](bool paid) {
    if (!paid) {
      Log::Info("Not enough coin");
      return;
    }
    // Blocked before the events go out, so a listener that asks for another hint is not charged
    // again.
    if (self) self->OnMenuState(MenuState::HINT_BLOCKING);
    PieStates::TriggerEvent(ThePieState::PIESTATE::HINT);
    MenuStates::TriggerEvent(MenuState::HINT_BLOCKING);
  });
}

void MenuGamePlay::CreateVFXCoinExp() {
  // The effect is optional; the coin sound plays either way.
  if (!vfxCoinExp.empty() && coinTransform) {
    if (SceneObject* fx = Engine::Current().Instantiate(vfxCoinExp, coinTransform.Get())) {
      fx->SetPosition(coinTransform->Position());
      fx->SetLocalScale(1.0f);
    }
  }
  PlayEffect(SoundType::Sfx_Coin);
}

}  // namespace ws
