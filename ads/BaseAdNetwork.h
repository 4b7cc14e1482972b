// The contract every ad-network adapter answers for the ad manager. Each show operation returns
// true only when the network has actually started showing the advert; false means "not ready
// here, try the next network". The base versions do nothing and return false.
//
// SDK callbacks arrive on SDK threads. Adapters never touch their state there: MainThreadHop
// gives them a poster that hands the work to the main thread (the engine's work queue, run at
// step 2 of a later frame), where it runs only while the adapter is still alive.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

namespace ws {

class MainThreadDispatcher;

class BaseAdNetwork : public Component {
 public:
  using RewardCallback = std::function<void(bool)>;
  using ShownCallback = std::function<void(bool shown)>;

  std::string nameNetwork;         // display name for log lines; set by Init
  RewardCallback onCompleteReward; // the reward callback of the rewarded video in progress
  // Set before ShowInterstitial by a caller that must know whether the interstitial reached the
  // screen. Called once, on the main thread in a later frame: true when it showed (watched to
  // the end or closed early), false when the network reports that the show failed.
  ShownCallback onInterstitialShown;

  virtual bool ShowInterstitial(bool isContainVideo);
  virtual bool ShowBanner(int anchor);
  virtual void HideBanner();
  virtual bool ShowReward(RewardCallback onComplete);

 protected:
  using Poster = std::function<void(std::function<void()>)>;
  // Main thread, once the engine runs. The poster may be called from any thread.
  Poster MainThreadHop();
  // Main thread: takes onInterstitialShown (so a repeated report finds nothing) and calls it.
  void ReportInterstitialShown(bool shown);
};

}  // namespace ws
