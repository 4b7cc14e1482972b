// The lucky wheel through the real game, on a real store file: opened by a tap on home's chat
// head, spun with the free button (the advert answered by the test) and the coin button, stopped
// where the spin formula says, and paying the slot that the pointer shows -- on the shipped
// twelve-slot wheel and on a seven-slot one. The dialog cannot be closed while the wheel turns,
// counts its spins, charges the current price and shows it, and opens the not-enough-coins popup
// without taking anything. Adverts come from the ad sandbox on a manual scheduler.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdOverlays.h"
#include "ads/RemoteAdValues.h"
#include "content/Content.h"
#include "core/ThePie.h"
#include "content/ScreenTemplates.h"
#include "economy/LuckyWheelController.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/CurrencySystem.h"
#include "foundation/SoundManager.h"
#include "platform/AnalyticsService.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxBridges.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/MenuLuckyWheel.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"
#include "support/GameDataTest.h"
#include "support/InstantSandbox.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

// Holds each rewarded video open until the test answers it.
class HeldAdverts : public AdPresenter {
 public:
  std::vector<std::function<void(AdOutcome)>> open;
  std::vector<int> bannerSpots;
  void ShowFullscreen(const FullscreenAd&, std::function<void(AdOutcome)> done) override { open.push_back(std::move(done)); }
  void ShowBanner(const std::string&, BannerSpot) override {}
  void HideBanner(const std::string&) override {}
  void ShowNative(const NativeCard&) override {}
  void HideNative() override {}
};

class WheelScreenTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    AnalyticsService::SetDataDir(dir.string());
    InstantSandbox made = MakeInstantSandbox(&adverts);
    sandbox = std::move(made.sandbox);
    scheduler = made.scheduler;
    RemoteAdValues remote;
    remote.AdmobNatives.Set("default", "ws-admob-native-0001");
    SetRemoteAdValuesStandIn(remote);
  }
  void TearDown() override {
    host.reset();
    engine.reset();
    sandbox.reset();
    SetWheelSlots(DefaultWheelSlots());
  }

  void Frame() {
    scheduler->RunAll();
    host->Step();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  template <typename F>
  bool Until(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }

  void StartToHome(HeadlessOptions window = {}) {
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine, window);
    engine->Rng().Seed(7);
    RegisterContent(*engine);
    engine->LoadScene(FirstSceneName());
    ASSERT_TRUE(Until([] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(*host, &why)) << why;
    Run(0.5f);
  }
  void TapOn(Button* b) {
    ASSERT_NE(b, nullptr);
    std::string coveredBy;
    ASSERT_TRUE(b->Object().ActiveInHierarchy() && Reachable(*b, &coveredBy)) << b->Object().Name() << " " << coveredBy;
    host->Tap(ScreenPointOf(b->Object()));
    Run(0.4f);
  }
  static Button* ChatHeadButton() {
    SceneObject* head = MenuHome::Instance()->Object().FindDescendant("ButtonLuckyWheel");
    return head ? head->GetComponent<Button>() : nullptr;
  }
  void OpenWheel() {
    TapOn(ChatHeadButton());
    ASSERT_TRUE(Showing<MenuLuckyWheel>());
  }
  void AnswerAdvert(bool reward) {
    ASSERT_TRUE(Until([&] { return !adverts.open.empty(); }, 1)) << "no rewarded video opened";
    auto done = std::move(adverts.open.front());
    adverts.open.erase(adverts.open.begin());
    done(reward ? AdOutcome::Finished : AdOutcome::ClosedEarly);
    Frame();
  }
  // A free spin, answered with a reward; returns the slot the controller drew (its log line).
  int FreeSpin() {
    LogCapture log;
    TapOn(Wheel().buttonFreeSpin.Get());
    AnswerAdvert(true);
    for (const LogLine& line : log.Lines()) {
      const std::string prefix = "Lucky Wheel - Item index: ";
      if (line.text.rfind(prefix, 0) == 0) return std::stoi(line.text.substr(prefix.size()));
    }
    ADD_FAILURE() << "no spin was logged";
    return -1;
  }
  void WaitForRest() {
    ASSERT_TRUE(Until([] { return !Wheel().IsRotating; }, 8)) << "the wheel never stopped";
    Run(0.5f);
  }
  // The slot whose icon is nearest the pointer's flap on the screen.
  static int SlotUnderPointer() {
    Vec2 pointer = ScreenPointOf(*Wheel().Object().FindDescendant("Flap"));
    int best = -1;
    float bestDistance = 1e9f;
    for (size_t i = 0; i < Wheel().luckyWheelItems.size(); ++i) {
      Vec2 at = ScreenPointOf(Wheel().luckyWheelItems[i]->iconImage->Object());
      const float d = (at - pointer).Length();
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
  }
  // Checks that `slot` was paid and announced, given the coins before the spin.
  void ExpectPaid(int slot, int coinsBefore) {
    auto* item = dynamic_cast<LuckyWheelItem_Flowrin*>(Wheel().luckyWheelItems.at(static_cast<size_t>(slot)).Get());
    ASSERT_NE(item, nullptr);
    switch (item->itemType) {
      case LuckyWheelItemType::Coin:
        EXPECT_EQ(Coins(), coinsBefore + item->CoinValue);
        ASSERT_TRUE(Showing<PopupReceiveCoinCongrat>());
        EXPECT_EQ(PopupReceiveCoinCongrat::Instance()->labelCoin->text, PopupReceiveCoinCongrat::Text(item->CoinValue));
        break;
      case LuckyWheelItemType::Pipe:
        EXPECT_EQ(ShopManagerPipe::Instance()->GetCurrentUseItem(), item->itemKey);
        EXPECT_TRUE(ShopManagerPipe::Instance()->IsItemBought(item->itemKey));
        ASSERT_TRUE(Showing<PopupReceiveItem>());
        EXPECT_EQ(PopupReceiveItem::Instance()->label->text, PopupReceiveItem::kNewPipe);
        break;
      case LuckyWheelItemType::Background:
        EXPECT_EQ(ShopManagerBackground::Instance()->GetCurrentUseItem(), item->itemKey);
        ASSERT_TRUE(Showing<PopupReceiveItem>());
        EXPECT_EQ(PopupReceiveItem::Instance()->label->text, PopupReceiveItem::kNewBackground);
        break;
    }
  }
  static void DismissReward() {
    if (Showing<PopupReceiveCoinCongrat>()) PopupReceiveCoinCongrat::Hide();
    if (Showing<PopupReceiveItem>()) PopupReceiveItem::Hide();
  }

  // How many lines of analytics.jsonl name `event`.
  int AnalyticsLines(const std::string& event) const {
    std::ifstream in(dir / AnalyticsService::kFileName);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"" + event + "\"") != std::string::npos;
    return n;
  }
  static std::vector<bool> TilesOperating() {
    std::vector<bool> states;
    for (ThePie* tile : Engine::Current().FindObjectsOfType<ThePie>()) states.push_back(tile->isOperation);
    return states;
  }

  static MenuLuckyWheel& Wheel() { return *MenuLuckyWheel::Instance(); }
  static LuckyWheelController& Controller() { return *Wheel().luckyWheel; }
  static int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }
  static void SetCoins(int n) { CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, n - Coins()); }
  // The settings in force, made editable: a run without a settings address has no manager.
  GameSettings& Settings() {
    if (!RemoteSettingsManager::Instance()) engine->CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    return RemoteSettingsManager::Instance()->GameSettings;
  }

  ManualScheduler* scheduler = nullptr;
  HeldAdverts adverts;
  std::unique_ptr<AdSandbox> sandbox;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
};

TEST_F(WheelScreenTest, AFreeSpinStopsAtTheFormulasAngleAndPaysTheSlotUnderThePointerAndCannotBeClosedMidTurn) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  Shot(*host, "wheel-at-rest");
  ASSERT_EQ(Wheel().luckyWheelItems.size(), 12u);
  EXPECT_EQ(Controller().AnglePerItem(), 30);
  EXPECT_TRUE(Wheel().buttonFreeSpin->Object().ActiveSelf());
  EXPECT_FALSE(Wheel().buttonCoinSpin->Object().ActiveSelf());
  const float startAngle = Controller().CurrentAngle();
  const int coinsBefore = Coins();

  const int slot = FreeSpin();
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(Wheel().IsRotating);
  EXPECT_EQ(Wheel().rotateTime, 1);
  Run(1.5f);
  Shot(*host, "wheel-mid-spin");
  // Neither the back key, the back button nor Hide closes it while it turns.
  host->Back();
  Frame();
  host->Tap(ScreenPointOf(Wheel().buttonBack->Object()));
  MenuLuckyWheel::Hide();
  Run(0.3f);
  EXPECT_TRUE(Showing<MenuLuckyWheel>());
  EXPECT_TRUE(Wheel().IsRotating);
  EXPECT_FALSE(Wheel().buttonFreeSpin->interactable);  // greyed while it turns

  ASSERT_NO_FATAL_FAILURE(WaitForRest());
  // The angle the formula gives: start + (30 i - 180 - 5 * 360 - start), i.e. 30 i - 180.
  const float expected = NormalizeDegrees(startAngle + 30.0f * slot - 180 - 1800 - startAngle);
  EXPECT_NEAR(Controller().CurrentAngle(), expected, 1e-3);
  EXPECT_EQ(SlotUnderPointer(), slot);
  EXPECT_TRUE(Wheel().buttonFreeSpin->interactable);
  ExpectPaid(slot, coinsBefore);
  if (dynamic_cast<LuckyWheelItem_Flowrin*>(Wheel().luckyWheelItems[static_cast<size_t>(slot)].Get())->itemType ==
      LuckyWheelItemType::Pipe)
    Shot(*host, "wheel-reward-skin");
  DismissReward();
  Run(0.3f);
  // At rest, Back closes it.
  TapOn(Wheel().buttonBack.Get());
  EXPECT_FALSE(Showing<MenuLuckyWheel>());
}

TEST_F(WheelScreenTest, OnASevenSlotWheelThePaidSlotIsStillTheOneUnderThePointer) {
  using T = LuckyWheelItemType;
  SetWheelSlots({{T::Coin, 10}, {T::Coin, 20}, {T::Coin, 30}, {T::Coin, 40}, {T::Coin, 50}, {T::Coin, 60}, {T::Coin, 70}});
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  EXPECT_EQ(Controller().maxItems, 7);
  EXPECT_EQ(Controller().AnglePerItem(), 51);
  // Three spins, so more than one slot is checked.
  for (int spin = 0; spin < 3; ++spin) {
    SCOPED_TRACE(spin);
    const int coinsBefore = Coins();
    const int slot = FreeSpin();
    ASSERT_GE(slot, 0);
    ASSERT_NO_FATAL_FAILURE(WaitForRest());
    EXPECT_EQ(SlotUnderPointer(), slot);
    ExpectPaid(slot, coinsBefore);
    DismissReward();
    Run(0.3f);
  }
}

TEST_F(WheelScreenTest, SpinsPastTheFreeOnesCostTheCurrentPriceShownOnTheButton) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  Settings().lucky_spin_times_free = 2;
  Settings().lucky_spin_cost = 1200;
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  for (int spin = 0; spin < 2; ++spin) {
    SCOPED_TRACE(spin);
    ASSERT_TRUE(Wheel().buttonFreeSpin->Object().ActiveSelf());
    const int coinsBefore = Coins();
    FreeSpin();
    ASSERT_NO_FATAL_FAILURE(WaitForRest());
    ExpectPaid(SlotUnderPointer(), coinsBefore);  // a free spin takes nothing
    DismissReward();
    Run(0.3f);
  }
  EXPECT_EQ(AnalyticsLines(MenuLuckyWheel::kClickSpinEvent), 2);
  EXPECT_EQ(AnalyticsLines(MenuLuckyWheel::kClaimEvent), 2);
  EXPECT_FALSE(Wheel().buttonFreeSpin->Object().ActiveSelf());
  ASSERT_TRUE(Wheel().buttonCoinSpin->Object().ActiveSelf());
  EXPECT_EQ(Wheel().textCost->text, "1,200");

  // The price changes while the dialog is closed: shown again, it shows the price it takes.
  TapOn(Wheel().buttonBack.Get());
  Settings().lucky_spin_cost = 2500;
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  EXPECT_EQ(Wheel().textCost->text, "2,500");

  // One coin short: nothing taken, no spin, the not-enough-coins popup.
  SetCoins(2499);
  TapOn(Wheel().buttonCoinSpin.Get());
  EXPECT_TRUE(Showing<PopupNotEnoughCoin>());
  EXPECT_FALSE(Wheel().IsRotating);
  EXPECT_EQ(Coins(), 2499);
  EXPECT_EQ(Wheel().rotateTime, 2);
  PopupNotEnoughCoin::Hide();
  Run(0.3f);

  // Exactly the price: spin three takes it, and pays the slot on top.
  SetCoins(2500);
  TapOn(Wheel().buttonCoinSpin.Get());
  EXPECT_TRUE(Wheel().IsRotating);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Wheel().rotateTime, 3);
  ASSERT_NO_FATAL_FAILURE(WaitForRest());
  ExpectPaid(SlotUnderPointer(), 0);
}

TEST_F(WheelScreenTest, ARefusedAdvertLeavesTheWheelStillAndTheCountUnchanged) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  const float angle = Controller().CurrentAngle();
  TapOn(Wheel().buttonFreeSpin.Get());
  AnswerAdvert(false);
  Run(0.5f);
  EXPECT_FALSE(Wheel().IsRotating);
  EXPECT_EQ(Wheel().rotateTime, 0);
  EXPECT_FLOAT_EQ(Controller().CurrentAngle(), angle);
  EXPECT_TRUE(Wheel().buttonFreeSpin->Object().ActiveSelf());
}

TEST_F(WheelScreenTest, ASkinSlotWhoseSkinIsOwnedWearsItAndStillAnnouncesANewPipe) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  LuckyWheelItem_Flowrin* pipe = nullptr;
  for (const auto& item : Wheel().luckyWheelItems)
    if (auto* f = dynamic_cast<LuckyWheelItem_Flowrin*>(item.Get()); f && f->itemType == LuckyWheelItemType::Pipe) pipe = f;
  ASSERT_NE(pipe, nullptr);
  ASSERT_FALSE(pipe->itemKey.empty());
  // Drawn from the whole catalogue; its face is sprite 1 of the skin's full looks.
  ASSERT_GT(pipe->pipeModel.pipeFulls.size(), 1u);
  EXPECT_EQ(pipe->iconImage->sprite->path, pipe->pipeModel.pipeFulls[1]);
  EXPECT_EQ(pipe->textCoinAmount->text, "+1");
  ShopManagerPipe::Instance()->UnlockItem(pipe->itemKey, false);
  ShopManagerPipe::Instance()->SelectItem(ShopManagerPipe::Instance()->ItemsBoughtData.front() == pipe->itemKey
                                              ? ShopManagerPipe::Instance()->ItemsBoughtData.back()
                                              : ShopManagerPipe::Instance()->ItemsBoughtData.front());
  const size_t owned = ShopManagerPipe::Instance()->ItemsBoughtData.size();
  pipe->ReceiveReward();
  Run(0.4f);
  EXPECT_EQ(ShopManagerPipe::Instance()->GetCurrentUseItem(), pipe->itemKey);
  EXPECT_EQ(ShopManagerPipe::Instance()->ItemsBoughtData.size(), owned);
  ASSERT_TRUE(Showing<PopupReceiveItem>());
  EXPECT_EQ(PopupReceiveItem::Instance()->label->text, PopupReceiveItem::kNewPipe);
  EXPECT_EQ(PopupReceiveItem::Instance()->imageItem->sprite->path, pipe->pipeModel.pipeFulls[1]);
}

TEST_F(WheelScreenTest, ThePointerTicksAsSlotsPassAndTheRimLightsRestWhenTheWheelDoes) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenWheel());
  auto* tick = Wheel().Object().GetComponentInChildren<WheelPointerTick>();
  ASSERT_NE(tick, nullptr);
  const int ticksBefore = tick->Ticks();
  const int soundsBefore = SoundManager::Instance()->PlayCount(SoundType::Sfx_WheelTick);
  // Every frame of the turn is counted: durationRotate 5 in steps of 0.017 is 295 frames.
  FreeSpin();
  int frames = 1;  // the frame the spin started in drew its first step
  while (Controller().IsSpinning() && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 296);  // 295 drawn steps, then the frame that sets the final angle
  // More than five turns pass 60+ boundaries; the rate limit keeps the fast start from
  // ticking every frame.
  const int ticks = tick->Ticks() - ticksBefore;
  EXPECT_GT(ticks, 30);
  EXPECT_LT(ticks, 66);
  EXPECT_EQ(SoundManager::Instance()->PlayCount(SoundType::Sfx_WheelTick) - soundsBefore, ticks);
  EXPECT_EQ(SoundManager::Instance()->PlayCount(SoundType::Sfx_WheelStop), 1);
  Run(0.2f);
  EXPECT_EQ(tick->Ticks() - ticksBefore, ticks) << "the wheel at rest ticked";
  auto* lights = Wheel().Object().GetComponentInChildren<WheelRimLights>();
  ASSERT_NE(lights, nullptr);
  for (const auto& bulb : lights->bulbs) EXPECT_EQ(bulb->color, lights->lit);
}

TEST_F(WheelScreenTest, TheWheelTitleAndButtonKeepApartAndOnScreenInEveryWindowShape) {
  for (HeadlessOptions window : {HeadlessOptions{540, 960}, HeadlessOptions{480, 1066}, HeadlessOptions{960, 540}}) {
    SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
    ASSERT_NO_FATAL_FAILURE(StartToHome(window));
    ASSERT_NO_FATAL_FAILURE(OpenWheel());
    Shot(*host, "wheel-" + std::to_string(window.width) + "x" + std::to_string(window.height));
    const Rect screen{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
    // The gold band reaches 16 px past the face (the rim's soft glow may overlap things).
    const Rect face = ScreenRectOf(*Controller().wheelObject);  // at rest: not turned
    const float band = 16 * face.w / 440;
    const Rect rim{face.x - band, face.y - band, face.w + 2 * band, face.h + 2 * band};
    const Rect flap = ScreenRectOf(*Wheel().Object().FindDescendant("Flap"));
    const Rect title = ScreenRectOf(*Wheel().Object().FindDescendant("Title"));
    const Rect spin = ScreenRectOf(Wheel().buttonFreeSpin->Object());
    for (const Rect& r : {rim, flap, title, spin}) {
      EXPECT_GE(r.x, screen.x);
      EXPECT_GE(r.y, screen.y);
      EXPECT_LE(r.x + r.w, screen.w);
      EXPECT_LE(r.y + r.h, screen.h);
    }
    auto apart = [](const Rect& a, const Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    EXPECT_TRUE(apart(rim, spin));
    EXPECT_TRUE(apart(flap, title));
    EXPECT_TRUE(apart(rim, title));
    host.reset();
    engine.reset();
  }
}

TEST_F(WheelScreenTest, ClosingTheWheelFreesOnlyTheTilesThatWereFreeWhenItOpened) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  TapOn(FindButton("Levels"));
  TapOn(FindButton("1"));
  ASSERT_TRUE(Until([] { return Showing<MenuGamePlay>(); }, 2));
  Run(1.8f);  // the intro
  const std::vector<bool> free = TilesOperating();
  ASSERT_FALSE(free.empty());
  ASSERT_EQ(free, std::vector<bool>(free.size(), true));
  const std::vector<bool> blocked(free.size(), false);

  // Over a board in play: blocked while open, free again once closed.
  MenuLuckyWheel::Show();
  Run(0.4f);
  EXPECT_EQ(TilesOperating(), blocked);
  TapOn(Wheel().buttonBack.Get());
  EXPECT_EQ(TilesOperating(), free);

  // Over the pause popup: they stay blocked until Resume.
  TapOn(MenuGamePlay::Instance()->buttonPause.Get());
  ASSERT_TRUE(Showing<PopupPause>());
  MenuLuckyWheel::Show();
  Run(0.4f);
  TapOn(Wheel().buttonBack.Get());
  EXPECT_TRUE(Showing<PopupPause>());
  EXPECT_EQ(TilesOperating(), blocked);
}

TEST_F(WheelScreenTest, TheLuckyWheelButtonIsHiddenWhenDisabledForRelease) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  EXPECT_TRUE(ChatHeadButton()->Object().ActiveSelf());
  Settings().is_disable_for_release = true;
  SceneObject* o = engine->CreateObject("AnotherButton");
  o->AddComponent<Button>();
  o->AddComponent<ButtonLuckyWheel>();
  Frame();
  EXPECT_FALSE(o->ActiveSelf());
}

}  // namespace
}  // namespace ws
