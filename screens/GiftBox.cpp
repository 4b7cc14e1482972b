// The gift box on the home screen.
#include "screens/GiftBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/AdManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "remote/CustomEventTracker.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/PopupFreeGift.h"

namespace ws {
namespace {

// When the box shows again, in the engine's real time; kept per run (per services).
struct HiddenUntilSlot {
  double until = -1;
};
double& HiddenUntil() { return Services::Current().Slot<HiddenUntilSlot>().until; }
double Now() { return Engine::Current().Time().unscaledTime; }

// Whole seconds shown for `secondsLeft`, rounded up; a millisecond over a whole second (frame
// times do not add up exactly) counts as that second.
long long ShownSeconds(double secondsLeft) {
  return static_cast<long long>(std::ceil(std::max(0.0, secondsLeft - 1e-3)));
}

}  // namespace

std::string GiftBox::CountdownText(double secondsLeft) {
  const long long whole = ShownSeconds(secondsLeft);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

bool GiftBox::HiddenNow() { return Engine::HasCurrent() && Now() < HiddenUntil(); }

void GiftBox::Awake() {
  if (auto* gift = dynamic_cast<GiftDefination_Flowrin*>(defination.Get())) {
    gift->Init(nullptr, nullptr);
    gift->CreateRandomGift();
  }
}

void GiftBox::Start() {
  if (countdown) countdown->SetActive(false);
  if (RemoteSettingsManager::Settings().is_disable_for_release) {
    if (buttonGift) buttonGift->Object().SetActive(false);
    return;
  }
  if (!buttonGift) {
    Log::Error("gift box on " + Object().Name() + ": no button; it does nothing");
    return;
  }
  Ref<GiftBox> self(this);
  buttonGift->AddListener([self] {
    if (self) self->OnPress();
  });
  if (HiddenNow()) {
    buttonGift->Object().SetActive(false);
    if (countdown) countdown->SetActive(true);
    StartRoutine(WaitThenShow());
  }
}

void GiftBox::OnPress() {
  if (RemoteSettingsManager::Settings().is_disable_for_release) return;
  if (PopupFreeGift::Instance()) return;  // the free-gift popup has the player's attention
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    Log::Info("gift box: no ad manager, no rewarded advert");
    return;
  }
  Ref<GiftBox> self(this);
  ads->ShowRewardAd([self](bool earned) {
    if (self) self->OnRewardResult(earned);
    else if (earned) Log::Error("gift box: the box was gone when the advert paid out; nothing is paid");
  });
}

void GiftBox::OnRewardResult(bool earned) {
  if (!earned) return;
  if (!defination) {
    Log::Error("gift box: no gift to pay");
    return;
  }
  if (!defination->ClaimGift()) return;  // logged; the box keeps its gift
  defination->CreateRandomGift();
  Hide();
  CustomEventTracker::Instance().TriggerEvent(kClaimEvent);
}

void GiftBox::Hide() {
  HiddenUntil() = Now() + RemoteSettingsManager::Settings().gift_box_interval;
  if (buttonGift) buttonGift->Object().SetActive(false);
  if (countdown) countdown->SetActive(true);
  StartRoutine(WaitThenShow());
}

void GiftBox::ShowAgain() {
  if (countdown) countdown->SetActive(false);
  if (buttonGift) buttonGift->Object().SetActive(true);
}

Routine GiftBox::WaitThenShow() {
  // One wait per shown second: each ends when the number should drop, the last on the moment
  // the box comes back.
  for (double left = HiddenUntil() - Now(); ShownSeconds(left) > 0; left = HiddenUntil() - Now()) {
    if (labelCountdown) labelCountdown->SetText(CountdownText(left));
    const double untilNext = left - static_cast<double>(ShownSeconds(left) - 1);
    co_await WaitForSecondsRealtime(static_cast<float>(std::max(untilNext, 1e-3)));
  }
  ShowAgain();
}

}  // namespace ws
