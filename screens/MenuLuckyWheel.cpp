// The lucky wheel dialog, its slots, the home button that opens it, and the pointer's tick and
// the rim lights that make a spin feel alive.
#include "screens/MenuLuckyWheel.h"

#include <algorithm>
#include <cmath>

#include "ads/AdManager.h"
#include "core/ThePie.h"
#include "economy/LuckyWheelController.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "foundation/CurrencySystem.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "foundation/SoundManager.h"
#include "remote/CustomEventTracker.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/LabelCurrency.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"

namespace ws {
namespace {
using PieStates = GenericDelegate<ThePieState::PIESTATE>;

void PlayEffect(SoundType type) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(type, 1);
}
}  // namespace

// ---- MenuLuckyWheel ----

void MenuLuckyWheel::Show() {
  Open();
  MenuLuckyWheel* menu = Instance();
  if (!menu) return;  // no template: the menu manager has said so
  if (menu->IsRotating) return;  // shown again mid-spin: the slots must stay what is being won
  menu->tilesFreeBefore_.Remember();
  if (menu->luckyWheel) menu->luckyWheel->SetActive(true);
  menu->UpdateSpinButtons();
  menu->RefreshCost();
  for (const Ref<LuckyWheelItem>& item : menu->luckyWheelItems)
    if (item) item->InitItem();
  PieStates::TriggerEvent(ThePieState::PIESTATE::BLOCKING);
  if (AdManager* ads = AdManager::Instance()) ads->ShowBanner(kBannerAnchor);
}

void MenuLuckyWheel::Hide() {
  MenuLuckyWheel* menu = Instance();
  if (!menu || menu->IsRotating) return;
  Close();
  menu->tilesFreeBefore_.Release();
}

void MenuLuckyWheel::OnDisable() { tilesFreeBefore_.Release(); }

void MenuLuckyWheel::OnBackPressed() {
  if (IsRotating) return;
  Hide();
}

void MenuLuckyWheel::Start() {
  if (started_) return;
  started_ = true;
  Ref<MenuLuckyWheel> self(this);
  if (buttonBack) buttonBack->AddListener([self] { if (self) self->OnBackPressed(); });
  if (buttonFreeSpin) buttonFreeSpin->AddListener([self] { if (self) self->OnClickFreeSpin(); });
  if (buttonCoinSpin) buttonCoinSpin->AddListener([self] { if (self) self->OnClickCoinSpin(); });
  RefreshCost();
  if (luckyWheel) {
    luckyWheel->InitRewards(static_cast<int32_t>(luckyWheelItems.size()));
    luckyWheel->EventWheelRotateFinish_Post.Add([self](int item) { if (self) self->OnWheelRotateFinish(item); });
  } else {
    Log::Error("Lucky Wheel: the dialog has no wheel; its spin buttons do nothing");
  }
}

void MenuLuckyWheel::RefreshCost() {
  if (textCost) textCost->SetText(LabelCurrency::FormatGrouped(RemoteSettingsManager::Settings().lucky_spin_cost));
}

void MenuLuckyWheel::UpdateSpinButtons() {
  const bool free = rotateTime < RemoteSettingsManager::Settings().lucky_spin_times_free;
  if (buttonFreeSpin) buttonFreeSpin->Object().SetActive(free);
  if (buttonCoinSpin) buttonCoinSpin->Object().SetActive(!free);
}

void MenuLuckyWheel::OnClickFreeSpin() {
  if (IsRotating) return;
  CustomEventTracker::Instance().TriggerEvent(kClickSpinEvent);
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("Lucky Wheel: no ad manager, no rewarded advert; the wheel stays still");
    return;
  }
  Ref<MenuLuckyWheel> self(this);
  ads->ShowRewardAd([self](bool earned) {
    // Refused or unfinished: the wheel stays still and the count is unchanged. A dialog gone
    // while the advert played has no wheel to turn.
    if (earned && self && !self->IsRotating) self->Spin();
  });
}

void MenuLuckyWheel::OnClickCoinSpin() {
  if (IsRotating) return;
  const int cost = RemoteSettingsManager::Settings().lucky_spin_cost;
  Ref<MenuLuckyWheel> self(this);
  CurrencySystem::WithDraw(CurrencyType::Currency_Coin, cost, [self, cost](bool paid) {
    if (paid) {
      if (self) self->Spin();
      return;
    }
    // A refusal with the coins there is the store failing to save (it shows its own notice).
    if (CurrencySystem::GetCurrency(CurrencyType::Currency_Coin) >= cost) {
      Log::Error("Lucky Wheel: the coin spin could not be saved; nothing was taken and the wheel stays still");
      return;
    }
    PopupNotEnoughCoin::Show();
  });
}

void MenuLuckyWheel::Spin() {
  if (!luckyWheel || luckyWheel->DoRandomRotate() < 0) return;  // inactive or no slots: logged
  IsRotating = true;
  luckyWheel->SetActive(false);
  ++rotateTime;
  UpdateSpinButtons();
  SetSpinButtonsInteractable(false);  // greyed while it turns: a press would be ignored anyway
}

void MenuLuckyWheel::SetSpinButtonsInteractable(bool on) {
  for (const Ref<Button>& button : {buttonFreeSpin, buttonCoinSpin}) {
    if (!button) continue;
    button->SetInteractable(on);
    // The pills draw their face on a child, which the button's tint does not reach: a fade
    // group over the buttons (when the look has one) shows the pause instead.
    if (SceneObject* holder = button->Object().Parent())
      if (auto* fade = holder->GetComponent<FadeGroup>()) fade->SetAlpha(on ? 1 : 0.5f);
  }
}

void MenuLuckyWheel::OnWheelRotateFinish(int item) {
  if (luckyWheel) luckyWheel->SetActive(true);
  IsRotating = false;
  SetSpinButtonsInteractable(true);
  PlayEffect(SoundType::Sfx_WheelStop);
  if (item >= 0 && static_cast<size_t>(item) < luckyWheelItems.size() && luckyWheelItems[item]) {
    luckyWheelItems[item]->ReceiveReward();
  } else {
    Log::Error("Lucky Wheel: the wheel stopped on slot " + std::to_string(item) + " of " +
               std::to_string(luckyWheelItems.size()) + "; nothing is paid");
  }
  CustomEventTracker::Instance().TriggerEvent(kClaimEvent);
}


// ---- the slots ----

void LuckyWheelItem::Awake() {
  if (SceneObject* icon = Object().FindDescendant("Icon")) iconImage = Ref<Image>(icon->GetComponent<Image>());
  if (SceneObject* text = Object().FindDescendant("TextAmount")) textCoinAmount = Ref<Label>(text->GetComponent<Label>());
}

Sprite LuckyWheelItem_Flowrin::PipeIcon(const ShopItemModel& model) {
  return model.pipeFulls.size() > 1 ? Sprites::FromFile(model.pipeFulls[1]) : Sprite();
}

void LuckyWheelItem_Flowrin::InitItem() {
  if (textCoinAmount) textCoinAmount->SetText("");
  switch (itemType) {
    case LuckyWheelItemType::Coin: {
      if (iconImage && MenuLuckyWheel::Instance()) iconImage->sprite = MenuLuckyWheel::Instance()->defaultIconCoin;
      if (textCoinAmount) textCoinAmount->SetText("+" + std::to_string(CoinValue));
      break;
    }
    case LuckyWheelItemType::Pipe: {
      ShopManagerPipe* pipes = ShopManagerPipe::Instance();
      itemKey = pipes ? pipes->GetRandomItem() : "";
      const ShopItemModel* model = pipes ? pipes->GetShopItemModelByKey(itemKey) : nullptr;
      if (!model) {
        Log::Error("Lucky Wheel: no pipe skin to put on a slot; it pays nothing this time");
        break;
      }
      pipeModel = *model;
      if (iconImage) iconImage->sprite = PipeIcon(pipeModel);
      if (textCoinAmount) textCoinAmount->SetText("+1");
      break;
    }
    case LuckyWheelItemType::Background: {
      ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
      itemKey = backgrounds ? backgrounds->GetRandomItem() : "";
      const ShopBackGroundModel* model = backgrounds ? backgrounds->GetShopItemModelByKey(itemKey) : nullptr;
      if (!model) {
        Log::Error("Lucky Wheel: no background to put on a slot; it pays nothing this time");
        break;
      }
      bgModel = *model;
      if (iconImage) iconImage->sprite = Sprites::FromFile(bgModel.icon);
      if (textCoinAmount) textCoinAmount->SetText("+1");
      break;
    }
  }
}

void LuckyWheelItem_Flowrin::ReceiveReward() {
  switch (itemType) {
    case LuckyWheelItemType::Coin:
      CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, CoinValue);
      PopupReceiveCoinCongrat::Show(CoinValue);
      return;
    case LuckyWheelItemType::Pipe: {
      ShopManagerPipe* pipes = ShopManagerPipe::Instance();
      if (!pipes || itemKey.empty()) {
        Log::Error("Lucky Wheel: the pipe slot has no skin to give; nothing is paid");
        return;
      }
      pipes->UnlockItem(itemKey, true);
      const ShopItemModel* worn = pipes->CurrentItemModel();
      PopupReceiveItem::Show(PipeIcon(worn ? *worn : pipeModel), PopupReceiveItem::kNewPipe);
      return;
    }
    case LuckyWheelItemType::Background: {
      ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
      if (!backgrounds || itemKey.empty()) {
        Log::Error("Lucky Wheel: the background slot has no background to give; nothing is paid");
        return;
      }
      backgrounds->UnlockItem(itemKey, true);
      const ShopBackGroundModel* worn = backgrounds->CurrentItemModel();
      PopupReceiveItem::Show(Sprites::FromFile(worn ? worn->icon : bgModel.icon), PopupReceiveItem::kNewBackground);
      return;
    }
  }
}

// ---- ButtonLuckyWheel ----

void ButtonLuckyWheel::Awake() {
  if (RemoteSettingsManager::Settings().is_disable_for_release) {
    Object().SetActive(false);
    return;
  }
  if (Button* button = Object().GetComponent<Button>()) {
    button->AddListener([] { MenuLuckyWheel::Show(); });
  } else {
    Log::Error("ButtonLuckyWheel on " + Object().Name() + " has no button; it opens nothing");
  }
}

// ---- the pointer's tick ----

void WheelPointerTick::Update() {
  if (!wheel || !wheel->wheelObject || wheel->AnglePerItem() <= 0) return;
  const float step = static_cast<float>(wheel->AnglePerItem());
  // Boundaries lie half a slot either side of each slot's centre. Which slot faces the pointer
  // is read from the angle in [0, 360), so the spin's last frame, which sets the same place as
  // an angle in that range, is not taken for a boundary passing.
  const float angle = NormalizeDegrees(wheel->wheelObject->LocalRotation());
  const int boundary = static_cast<int>(std::floor((angle + step / 2) / step)) % std::max(1, wheel->maxItems);
  if (!seen_) {
    seen_ = true;
    lastBoundary_ = boundary;
    return;
  }
  if (boundary == lastBoundary_) return;
  lastBoundary_ = boundary;
  const double now = Time().unscaledTime;
  if (lastTickTime_ >= 0 && now - lastTickTime_ < kMinTickSeconds) return;
  lastTickTime_ = now;
  ++ticks_;
  PlayEffect(SoundType::Sfx_WheelTick);
  if (flap) {
    // A flick against the turn (the wheel goes clockwise), springing back on real time.
    Engine::Current().GetTweens().KillTweensOf(flap->Liveness());
    flap->SetLocalRotation(14);
    Tweens::RotateLocal(flap.Get(), 0, 0.12f)->SetEase(Ease::OutBack)->SetUpdate(true);
  }
}

// ---- the rim lights ----

void WheelRimLights::Paint(int phase) {
  if (phase == phase_) return;
  phase_ = phase;
  for (size_t i = 0; i < bulbs.size(); ++i)
    if (bulbs[i]) bulbs[i]->SetColor(phase < 0 || static_cast<int>(i % 2) == phase ? lit : dim);
}

void WheelRimLights::Update() {
  const bool spinning = wheel && wheel->IsSpinning();
  if (!spinning) {
    Paint(-1);  // a no-op once painted: a wheel at rest costs nothing to draw
    return;
  }
  const double now = Time().unscaledTime;
  if (phase_ < 0 || now >= nextSwap_) {
    Paint(phase_ == 0 ? 1 : 0);
    nextSwap_ = now + kChaseSeconds;
  }
}

// ---- the layout ----

void WheelScreenLayout::Awake() {
  if (stage) stageAt_ = stage->LocalPosition();
  if (title) titleAt_ = title->LocalPosition(), titleAnchor_ = title->RectData().anchorMin;
  if (buttons) buttonsAt_ = buttons->LocalPosition(), buttonsAnchor_ = buttons->RectData().anchorMin;
}

void WheelScreenLayout::Update() {
  const Vec2 screen = Engine::Current().ScreenSize();
  if (screen == applied_) return;
  applied_ = screen;
  Apply(screen);
}

void WheelScreenLayout::Apply(Vec2 screen) {
  auto place = [](const Ref<SceneObject>& o, Vec2 anchor, Vec3 at) {
    if (!o) return;
    RectLayout& r = o->Rect();
    r.anchorMin = r.anchorMax = anchor;
    o->SetLocalPosition(at);
  };
  if (screen.y >= screen.x) {  // portrait: as authored
    place(stage, {0.5f, 0.5f}, stageAt_);
    if (stage) stage->SetLocalScale(1);
    place(title, titleAnchor_, titleAt_);
    place(buttons, buttonsAnchor_, buttonsAt_);
    return;
  }
  // Landscape: the wheel in the left part, as large as the height allows (a 24 px margin top
  // and bottom), the title and the button centred in the right third.
  const float scale = std::min(1.0f, (screen.y - 48) / stageHeight);
  const float column = screen.x / 3;
  place(stage, {0.5f, 0.5f}, {-screen.x / 2 + column, -18 * scale, stageAt_.z});
  if (stage) stage->SetLocalScale(scale);
  place(title, {0.5f, 0.5f}, {screen.x / 2 - column / 2 - 60, 90, titleAt_.z});
  place(buttons, {0.5f, 0.5f}, {screen.x / 2 - column / 2 - 60, -40, buttonsAt_.z});
}

}  // namespace ws
