// The gifts through the real game on a real store file, by taps where the player taps: a
// notification reward paid on the first home screen (and the welcome popup kept away), bad
// reward texts dropped with a log line, the fall-backs of an item reward when the player owns
// everything, a reward the store cannot save reported as not paid, the gift box's advert, its
// hidden period and its return, the free-gift popup, the draw's odds at the ends of the chance,
// and the welcome popup's once-a-run bonus. Adverts come from the ad sandbox on a manual
// scheduler; the test answers each rewarded video itself. The shipped catalogues are used; the
// tests own whatever they need by the catalogues' own keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdOverlays.h"
#include "content/Content.h"
#include "economy/ShopManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/CurrencySystem.h"
#include "foundation/GameConstants.h"
#include "platform/AnalyticsService.h"
#include "platform/AndroidBridge.h"
#include "platform/NotificationBridge.h"
#include "platform/PreferenceStore.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxBridges.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/GiftBox.h"
#include "screens/GiftDefination.h"
#include "screens/GiftGeneratorManager.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuHome.h"
#include "screens/PopupFreeGift.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"
#include "screens/PopupSplashAds.h"
#include "support/GameDataTest.h"
#include "support/InstantSandbox.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Holds each rewarded video open until the test answers it; counts banners and native cards.
class HeldAdverts : public AdPresenter {
 public:
  std::vector<std::function<void(AdOutcome)>> open;
  int banners = 0, natives = 0;
  void ShowFullscreen(const FullscreenAd&, std::function<void(AdOutcome)> done) override { open.push_back(std::move(done)); }
  void ShowBanner(const std::string&, BannerSpot) override { ++banners; }
  void HideBanner(const std::string&) override {}
  void ShowNative(const NativeCard&) override { ++natives; }
  void HideNative() override {}
};

class GiftScreensTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    AndroidBridges::Reset();
    AnalyticsService::SetDataDir(dir.string());
    InstantSandbox made = MakeInstantSandbox(&adverts);
    sandbox = std::move(made.sandbox);
    scheduler = made.scheduler;
    InstallNotificationBridge();
  }
  void TearDown() override {
    host.reset();
    engine.reset();
    sandbox.reset();
    AndroidBridges::Reset();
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

  // A run from the first scene to home, with settings the test chose (a manager made before
  // the first scene, as the game's start-up makes one).
  void StartToHome() {
    host.reset();  // the old run ends before the new one starts, host first
    engine.reset();
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine);
    engine->Rng().Seed(7);
    settings = engine->CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    settings->GameSettings = gameSettings;
    settings->AdNetworkSetting.AdmobNatives.Set("default", "ws-admob-native-0001");
    RegisterContent(*engine);
    engine->LoadScene(FirstSceneName());
    ASSERT_TRUE(Until([] { return Showing<MenuHome>(); }, 5)) << "the home screen never opened";
    Run(0.4f);
  }
  void Tap(const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(*host, text, &why)) << why;
    Run(0.4f);
  }
  void TapOn(Button* b) {
    ASSERT_NE(b, nullptr);
    std::string coveredBy;
    ASSERT_TRUE(b->Object().ActiveInHierarchy() && Reachable(*b, &coveredBy)) << b->Object().Name() << " " << coveredBy;
    host->Tap(ScreenPointOf(b->Object()));
    Run(0.4f);
  }
  void CloseWelcome() {
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(*host, &why)) << why;
  }
  void AnswerAdvert(bool reward) {
    ASSERT_TRUE(Until([&] { return !adverts.open.empty(); }, 1)) << "no rewarded video opened";
    auto done = std::move(adverts.open.front());
    adverts.open.erase(adverts.open.begin());
    done(reward ? AdOutcome::Finished : AdOutcome::ClosedEarly);
    Run(0.5f);
  }
  // Home again from level selection: its second showing in the run.
  void ThroughLevelsBackHome() {
    Tap("Levels");
    ASSERT_TRUE(Until([] { return Showing<MenuChooseLevel>(); }, 2));
    TapOn(MenuChooseLevel::Instance()->buttonHome.Get());
    ASSERT_TRUE(Until([] { return Showing<MenuHome>(); }, 2));
    Run(0.3f);
  }

  static int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }
  static std::string CoinText() {
    PopupReceiveCoinCongrat* p = PopupReceiveCoinCongrat::Instance();
    return p && p->labelCoin ? p->labelCoin->text : "";
  }
  int AnalyticsLines(const std::string& event) const {
    std::ifstream in(dir / AnalyticsService::kFileName);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"" + event + "\"") != std::string::npos;
    return n;
  }
  // Every key of a catalogue as the stored owned list, so the player owns them all.
  static std::string OwnAllText(bool pipes) {
    std::string list = "[";
    auto add = [&list](const std::string& key) { list += (list.size() > 1 ? ",\"" : "\"") + key + "\""; };
    const ShopCatalogues& c = LoadedShopCatalogues();
    if (pipes)
      for (const auto& [key, record] : c.pipes->ShopItemGroup) add(key);
    else
      for (const auto& [key, record] : c.backgrounds->ShopItemGroup) add(key);
    return list + "]";
  }

  GameSettings gameSettings;
  ManualScheduler* scheduler = nullptr;
  HeldAdverts adverts;
  std::unique_ptr<AdSandbox> sandbox;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
  RemoteSettingsManager* settings = nullptr;
};

// ---- notification rewards ----

TEST_F(GiftScreensTest, ACoinNotificationRewardIsPaidOnTheFirstHomeOnceAndKeepsTheWelcomePopupAway) {
  ASSERT_TRUE(NotificationBridge::SetPendingReward("coin-500"));
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  EXPECT_TRUE(Showing<PopupReceiveCoinCongrat>());
  EXPECT_EQ(CoinText(), "You earned: 500");
  EXPECT_EQ(Coins(), 500);
  EXPECT_FALSE(PopupSplashAds::Instance()) << "the welcome popup opened although a reward was paid";
  EXPECT_FALSE(PreferenceStore::Current().HasKey(NotificationBridge::kRewardKey)) << "the reward is still pending";
  Shot(*host, "notification-reward");
  Tap("Claim");
  ASSERT_NO_FATAL_FAILURE(ThroughLevelsBackHome());
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
  EXPECT_FALSE(PopupSplashAds::Instance());
  EXPECT_EQ(Coins(), 500);
}

TEST_F(GiftScreensTest, ABadRewardTextIsLoggedAndDroppedAndTheWelcomePopupOpensInstead) {
  ASSERT_TRUE(NotificationBridge::SetPendingReward("coin-abc"));
  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  EXPECT_TRUE(log.Contains(std::string(GiftGeneratorManager::kErrorPrefix) + "\"coin-abc\""));
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
  EXPECT_TRUE(Showing<PopupSplashAds>());
  EXPECT_EQ(Coins(), 2000);  // the welcome bonus alone
  EXPECT_FALSE(PreferenceStore::Current().HasKey(NotificationBridge::kRewardKey)) << "a bad text is dropped";
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());

  // The rest of the texts the generator refuses, each left pending as a tapped notification
  // (or an edited store file) would leave it.
  const std::string refused[] = {"coin",      "coin-",      "coin-99999999999", "gem-5",   "coin-5-x",
                                 "coin-0",    "coin-100001", "coin--5",         "Coin-5",  "pipe-3",
                                 "background-x", "coin-+5",  "coin- 5",         "coin-5\n", std::string(5000, '9')};
  GiftGeneratorManager* gifts = GiftGeneratorManager::Instance();
  ASSERT_NE(gifts, nullptr);
  for (const std::string& text : refused) {
    SCOPED_TRACE(NotificationBridge::LogExcerpt(text));
    log.Clear();
    PreferenceStore::Current().SetString(NotificationBridge::kRewardKey, text);
    EXPECT_FALSE(gifts->HandleRewardData());
    EXPECT_EQ(Coins(), 2000);
    EXPECT_TRUE(log.Contains(GiftGeneratorManager::kErrorPrefix));
    EXPECT_FALSE(PreferenceStore::Current().HasKey(NotificationBridge::kRewardKey));
    for (const LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << "a reward text logged unbounded";
  }
  Run(0.3f);
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
  EXPECT_FALSE(Showing<PopupReceiveItem>());
  // The amount's upper end is paid.
  PreferenceStore::Current().SetString(NotificationBridge::kRewardKey, "coin-100000");
  EXPECT_TRUE(gifts->HandleRewardData());
  EXPECT_EQ(Coins(), 102000);
}

TEST_F(GiftScreensTest, APipeRewardWithEverySkinOwnedPaysABackgroundThenCoinsWhenEverythingIsOwned) {
  PreferenceStore::Current().SetString(ShopManagerPipe::ItemsBoughtKey, OwnAllText(true));
  ASSERT_TRUE(NotificationBridge::SetPendingReward("pipe"));
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ShopManagerBackground* backgrounds = ShopManagerBackground::Instance();
  ASSERT_NE(backgrounds, nullptr);
  ASSERT_TRUE(Showing<PopupReceiveItem>()) << "no item was announced";
  EXPECT_EQ(PopupReceiveItem::Instance()->label->text, PopupReceiveItem::kNewBackground);
  const std::string worn = backgrounds->GetCurrentUseItem();
  EXPECT_NE(worn, "0");  // a background not owned before, now owned and worn
  EXPECT_TRUE(backgrounds->IsItemBought(worn));
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(PopupSplashAds::Instance());
  Shot(*host, "notification-reward-background");
  Tap("Claim");

  // Everything owned: "pipe" and "background" both pay gift_box_free_coin_big.
  PreferenceStore::Current().SetString(ShopManagerBackground::ItemsBoughtKey, OwnAllText(false));
  for (const auto& [key, record] : LoadedShopCatalogues().backgrounds->ShopItemGroup) backgrounds->UnlockItem(key, false);
  int expected = 0;
  for (const char* text : {"pipe", "background"}) {
    SCOPED_TRACE(text);
    NotificationBridge::SetPendingReward(text);
    EXPECT_TRUE(GiftGeneratorManager::Instance()->HandleRewardData());
    expected += gameSettings.gift_box_free_coin_big;
    EXPECT_EQ(Coins(), expected);
    Run(0.3f);
    EXPECT_EQ(CoinText(), "You earned: " + std::to_string(gameSettings.gift_box_free_coin_big));
    Tap("Claim");
  }
}

TEST_F(GiftScreensTest, ARewardTheStoreCannotSaveIsNotPaidAndNotAnnounced) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());
  const int before = Coins();
  PreferenceStore::Current().SetString(NotificationBridge::kRewardKey, "coin-500");
  // Another program holds the file's write lock: every write waits out the busy timeout, fails.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / PreferenceStore::kFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  EXPECT_FALSE(GiftGeneratorManager::Instance()->HandleRewardData());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Coins(), before);
  EXPECT_TRUE(log.Contains("500 coins could not be saved"));
  Run(0.3f);
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
  // Not taken from the file either: the next start pays it.
  auto file = PreferenceStore::OpenReadOnly(dir.string());
  EXPECT_EQ(file->GetString(NotificationBridge::kRewardKey), "coin-500");
}

// ---- the gift box ----

TEST_F(GiftScreensTest, TheGiftBoxPaysAfterAWatchedAdvertHidesForTheIntervalAndComesBack) {
  gameSettings.gift_box_chance_get_item = 0;  // coins, so the amount is known
  gameSettings.gift_box_interval = 3;
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());
  GiftBox* box = GiftBox::Instance();
  ASSERT_NE(box, nullptr);
  Shot(*host, "gift-box");
  const int before = Coins();

  TapOn(box->buttonGift.Get());
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(false));
  EXPECT_EQ(Coins(), before) << "a skipped advert paid";
  EXPECT_TRUE(box->buttonGift->Object().ActiveInHierarchy());

  TapOn(box->buttonGift.Get());
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
  EXPECT_EQ(Coins(), before + gameSettings.gift_box_free_coin_big);
  EXPECT_EQ(CoinText(), "You earned: " + std::to_string(gameSettings.gift_box_free_coin_big));
  EXPECT_EQ(AnalyticsLines(GiftBox::kClaimEvent), 1);
  Tap("Claim");
  EXPECT_FALSE(box->buttonGift->Object().ActiveInHierarchy());
  EXPECT_TRUE(box->countdown->ActiveInHierarchy());
  Shot(*host, "gift-box-hidden");

  // Home rebuilt within the period: still hidden, counting down the same period.
  ASSERT_NO_FATAL_FAILURE(ThroughLevelsBackHome());
  box = GiftBox::Instance();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->buttonGift->Object().ActiveInHierarchy());
  EXPECT_TRUE(Until([&] { return box->labelCountdown->text == "0:01"; }, 2)) << box->labelCountdown->text;
  EXPECT_TRUE(Until([&] { return box->buttonGift->Object().ActiveInHierarchy(); }, 1.5f)) << "the box never came back";
  EXPECT_FALSE(box->countdown->ActiveInHierarchy());
}

TEST_F(GiftScreensTest, TheGiftBoxIsHiddenForReleaseAndIgnoredWhileAFreeGiftPopupIsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());
  PopupFreeGift::Show();
  Run(0.4f);
  ASSERT_TRUE(Showing<PopupFreeGift>());
  GiftBox::Instance()->buttonGift->Click();  // as if a press reached it
  Run(0.5f);
  EXPECT_TRUE(adverts.open.empty()) << "the gift box asked for an advert over the free-gift popup";
  Tap("No thanks");
  EXPECT_FALSE(PopupFreeGift::Instance());
  host.reset();
  engine.reset();

  GameConfigs::SetSplashShowed(true);  // a second start in this process: no welcome popup
  gameSettings.is_disable_for_release = true;
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NE(GiftBox::Instance(), nullptr);
  EXPECT_FALSE(GiftBox::Instance()->buttonGift->Object().ActiveInHierarchy());
  GiftBox::Instance()->OnPress();
  Run(0.5f);
  EXPECT_TRUE(adverts.open.empty());
}

TEST(GiftBoxCountdown, ShowsWholeSecondsRoundedUpAndFrameTimeDustDoesNotAddASecond) {
  const std::pair<double, const char*> cases[] = {{59.2, "1:00"}, {61, "1:01"},  {2.0000001, "0:02"},
                                                  {1.5, "0:02"},  {0.01, "0:01"}, {0, "0:00"},
                                                  {-3, "0:00"},   {3600, "60:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(GiftBox::CountdownText(seconds), text) << seconds;
}

// ---- the free-gift popup ----

TEST_F(GiftScreensTest, TheFreeGiftPopupShowsItsGiftAndPaysOnlyAfterAWatchedAdvert) {
  gameSettings.gift_box_chance_get_item = 100;  // an item, never coins
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());
  const int bannersBefore = adverts.banners;
  PopupFreeGift::Show();
  Run(0.5f);
  PopupFreeGift* popup = PopupFreeGift::Instance();
  ASSERT_NE(popup, nullptr);
  auto* gift = dynamic_cast<GiftDefination_Flowrin*>(popup->defination.Get());
  ASSERT_NE(gift, nullptr);
  EXPECT_NE(gift->giftType, FlowrinGiftType::Coin);
  const std::string label = popup->labelInfor->text;
  EXPECT_TRUE(label == GiftDefination_Flowrin::kPipeLabel || label == GiftDefination_Flowrin::kBackgroundLabel) << label;
  EXPECT_TRUE(popup->iconItem->sprite) << "the gift shows no icon";
  EXPECT_GT(adverts.banners, bannersBefore) << "no banner with the popup";
  Shot(*host, "free-gift");

  Tap("Claim");
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(false));
  EXPECT_TRUE(Showing<PopupFreeGift>());
  EXPECT_FALSE(Showing<PopupReceiveItem>());
  EXPECT_EQ(AnalyticsLines(PopupFreeGift::kClaimEvent), 0);

  Tap("Claim");
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
  EXPECT_FALSE(PopupFreeGift::Instance());
  ASSERT_TRUE(Showing<PopupReceiveItem>());
  const bool pipe = label == GiftDefination_Flowrin::kPipeLabel;
  EXPECT_EQ(PopupReceiveItem::Instance()->label->text, pipe ? PopupReceiveItem::kNewPipe : PopupReceiveItem::kNewBackground);
  EXPECT_EQ(AnalyticsLines(PopupFreeGift::kClaimEvent), 1);
}

// ---- the draw ----

TEST_F(GiftScreensTest, AChanceOfZeroAlwaysGivesCoinsAndAHundredNever) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  auto* gift = engine->CreateObject("Gift")->AddComponent<GiftDefination_Flowrin>();
  struct Case {
    float chance;
    bool coins;
  };
  for (const Case c : {Case{0, true}, Case{100, false}}) {
    SCOPED_TRACE(c.chance);
    settings->GameSettings.gift_box_chance_get_item = c.chance;
    int pipes = 0, backgrounds = 0, coins = 0;
    for (int i = 0; i < 300; ++i) {
      gift->CreateRandomGift();
      pipes += gift->giftType == FlowrinGiftType::Pipe;
      backgrounds += gift->giftType == FlowrinGiftType::Background;
      coins += gift->giftType == FlowrinGiftType::Coin;
    }
    if (c.coins) {
      EXPECT_EQ(coins, 300);
      EXPECT_EQ(gift->coinValue, gameSettings.gift_box_free_coin_big);
    } else {
      EXPECT_EQ(coins, 0);
      EXPECT_GT(pipes, 100);  // both kinds come up, about half each
      EXPECT_GT(backgrounds, 100);
    }
  }
  // Labels of each kind, on a label the gift was bound to.
  auto* label = engine->CreateObject("Label")->AddComponent<Label>();
  gift->Init(label, nullptr);
  gift->CreateGiftCoin(1000);
  EXPECT_EQ(label->text, "+1000 coin");
  gift->CreateGiftPipe();
  EXPECT_EQ(label->text, GiftDefination_Flowrin::kPipeLabel);
  gift->CreateGiftBackground();
  EXPECT_EQ(label->text, GiftDefination_Flowrin::kBackgroundLabel);
}

// ---- the welcome popup ----

TEST_F(GiftScreensTest, TheWelcomePopupPaysTwoThousandOnceARun) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_TRUE(Showing<PopupSplashAds>());
  EXPECT_EQ(PopupSplashAds::Instance()->labelCoin->text, "+2,000");
  EXPECT_EQ(Coins(), 2000);
  EXPECT_GT(adverts.natives, 0) << "no native advert with the welcome popup";
  Shot(*host, "welcome");
  ASSERT_NO_FATAL_FAILURE(CloseWelcome());
  ASSERT_NO_FATAL_FAILURE(ThroughLevelsBackHome());
  EXPECT_FALSE(PopupSplashAds::Instance());
  // Opened again in the same run (nothing does so), it pays nothing more.
  PopupSplashAds::Show();
  Run(0.5f);
  EXPECT_TRUE(Showing<PopupSplashAds>());
  EXPECT_EQ(Coins(), 2000);
}

}  // namespace
}  // namespace ws
