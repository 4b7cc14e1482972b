// An advert sandbox for screen tests: every format of every network fills at once, the SDKs'
// time moves only when the test pumps `scheduler`, and what is shown goes to `presenter`.
#pragma once

#include <memory>

#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxBridges.h"

namespace ws {

struct InstantSandbox {
  std::unique_ptr<AdSandbox> sandbox;
  ManualScheduler* scheduler = nullptr;  // owned by the sandbox
};

// Also installs the sandbox's bridges, as the game's start does.
inline InstantSandbox MakeInstantSandbox(AdPresenter* presenter) {
  InstantSandbox made;
  auto s = std::make_unique<ManualScheduler>();
  made.scheduler = s.get();
  SandboxConfig config;
  for (auto f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Native}) {
    FormatBehaviour b;
    b.fill = 1;
    b.loadSeconds = 0;
    config.defaults[f] = b;
  }
  made.sandbox = std::make_unique<AdSandbox>(config, std::move(s));
  made.sandbox->Core().SetPresenter(presenter);
  InstallSandboxBridges(made.sandbox->CoreShare());
  return made;
}

}  // namespace ws
