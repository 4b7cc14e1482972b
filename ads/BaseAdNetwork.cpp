// The do-nothing contract and the main-thread hop shared by the adapters.
#include "ads/BaseAdNetwork.h"

#include "engine/Ref.h"
#include "foundation/MainThreadDispatcher.h"

namespace ws {

bool BaseAdNetwork::ShowInterstitial(bool) { return false; }
bool BaseAdNetwork::ShowBanner(int) { return false; }
void BaseAdNetwork::HideBanner() {}
bool BaseAdNetwork::ShowReward(RewardCallback) { return false; }

void BaseAdNetwork::ReportInterstitialShown(bool shown) {
  if (!onInterstitialShown) return;
  // Moved out and cleared before the call, so the callback can set a new onInterstitialShown
  // without losing it on return.
  ShownCallback report = std::move(onInterstitialShown);
  onInterstitialShown = nullptr;
  report(shown);
}

BaseAdNetwork::Poster BaseAdNetwork::MainThreadHop() {
  MainThreadDispatcher* dispatcher = MainThreadDispatcher::Instance();
  Ref<BaseAdNetwork> alive(this);
  return [dispatcher, alive](std::function<void()> action) {
    if (!dispatcher) return;
    // `alive` is tested when the queued work runs, not when it is posted, so work still waiting
    // when the adapter is destroyed is dropped.
    dispatcher->Enqueue([alive, action = std::move(action)] {
      if (alive) action();
    });
  };
}

}  // namespace ws
