// The shop and the reward buttons through the real game, by taps where the player would tap, on
// a real store file: buying with exactly the price and with one coin less, watching for an item
// with the advert answering no reward and a reward, the analytics lines of each, the watch-for-
// coins button paying every time with its congratulation, the entry states of the catalogue's
// four kinds, and the board's tiles left as they were by opening and closing the shop (over a
// board in play, a solved board and the pause popup). Adverts come from the ad sandbox on a
// manual scheduler; the test answers each rewarded video itself.
//
// The catalogue is a small fixture of the four kinds (written into the test's own asset folder,
// whose art and levels are the shipped ones), so the tests do not depend on what the shipped
// catalogue sells.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdOverlays.h"
#include "ads/RemoteAdValues.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "core/LevelManager.h"
#include "economy/ShopManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Graphics.h"
#include "foundation/CurrencySystem.h"
#include "foundation/MenuManager.h"
#include "platform/AnalyticsService.h"
#include "platform/PreferenceStore.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxBridges.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/MenuShop.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "screens/PopupReceiveCoinCongrat.h"
#include "screens/PopupReceiveItem.h"
#include "screens/RewardButtons.h"
#include "support/GameDataTest.h"
#include "support/InstantSandbox.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// ---- the fixture catalogue ----

// A pipe skin wearing the brass pieces, with `face` as its shop face.
std::string PipeEntry(const char* key, const char* name, const char* type, int cost, const char* face) {
  std::ostringstream o;
  o << R"({"key": ")" << key << R"(", "name": ")" << name << R"(", "type": ")" << type << R"(", "cost": )" << cost
    << R"(, "pipeEmptys": ["art/pipe_straight.svg", "art/pipe_curve.svg", "art/pipe_curve.svg", "art/pipe_curve.svg",
        "art/pipe_cross.svg", "art/pipe_cross.svg", "art/pipe_double_curve.svg", "art/pipe_double_curve.svg",
        "art/valve.svg", "art/goal.svg"],
       "pipeFulls": ["art/water_straight.svg", "art/water_curve.svg", "art/water_curve.svg", ")"
    << face << R"(", "art/water_cross_h.svg", "art/water_cross_v.svg", "art/water_double_curve_a.svg",
        "art/water_double_curve_b.svg", "art/water_valve.svg", "art/goal_fill.svg"]})";
  return o.str();
}
std::string BackgroundEntry(const char* key, const char* name, const char* type, int cost, const char* picture,
                            const char* icon) {
  std::ostringstream o;
  o << R"({"key": ")" << key << R"(", "name": ")" << name << R"(", "type": ")" << type << R"(", "cost": )" << cost
    << R"(, "background": ")" << picture << R"(", "icon": ")" << icon << R"("})";
  return o.str();
}

constexpr int kDunesPrice = 15000;
constexpr int kCopperPrice = 2000;

// A catalogue file of these entries.
void WriteCatalogue(const fs::path& file, const std::vector<std::string>& entries) {
  std::ofstream out(file);
  out << R"({"items": [)";
  for (size_t i = 0; i < entries.size(); ++i) out << (i ? "," : "") << entries[i];
  out << "]}";
}

// `count` pipe skins and backgrounds, all for coins but "0".
void WriteLongCatalogues(const fs::path& assets, int pipes, int backgrounds) {
  std::vector<std::string> p, b;
  for (int i = 0; i < pipes; ++i) {
    std::string key = std::to_string(i), name = "Skin " + key;
    p.push_back(PipeEntry(key.c_str(), name.c_str(), i ? "Coin" : "Free", i * 1000, "art/pipe_curve.svg"));
  }
  for (int i = 0; i < backgrounds; ++i) {
    std::string key = std::to_string(i), name = "Place " + key;
    b.push_back(BackgroundEntry(key.c_str(), name.c_str(), i ? "Coin" : "Free", i * 5000, "art/background.svg",
                                "art/coin.svg"));
  }
  WriteCatalogue(assets / "shop" / "pipe_skins.json", p);
  WriteCatalogue(assets / "shop" / "backgrounds.json", b);
}

// Pipes: Brass (Free), Copper (Coin), Glass (RewardAds), Bamboo (LuckySpin, priced for show),
// Neon (Free). Backgrounds: Lagoon (Free), Dunes (Coin), Reef (RewardAds), Night (LuckySpin).
void WriteFixtureAssets(const fs::path& assets) {
  const fs::path shipped = Services::Current().AssetDir();
  fs::create_directories(assets / "shop");
  fs::create_directory_symlink(shipped / "art", assets / "art");
  fs::create_directory_symlink(shipped / "Levels", assets / "Levels");
  std::ofstream(assets / "shop" / "pipe_skins.json")
      << R"({"items": [)" << PipeEntry("0", "Brass", "Free", 0, "art/pipe_curve.svg") << ","
      << PipeEntry("1", "Copper", "Coin", kCopperPrice, "art/pipe_cross.svg") << ","
      << PipeEntry("2", "Glass", "RewardAds", 0, "art/pipe_double_curve.svg") << ","
      << PipeEntry("3", "Bamboo", "LuckySpin", 8000, "art/valve.svg") << ","
      << PipeEntry("4", "Neon", "Free", 0, "art/goal.svg") << "]}";
  std::ofstream(assets / "shop" / "backgrounds.json")
      << R"({"items": [)" << BackgroundEntry("0", "Lagoon", "Free", 0, "art/background.svg", "art/coin.svg") << ","
      << BackgroundEntry("1", "Dunes", "Coin", kDunesPrice, "art/home_pipes.svg", "art/popup_star.svg") << ","
      << BackgroundEntry("2", "Reef", "RewardAds", 0, "art/home_logo.svg", "art/icon.svg") << ","
      << BackgroundEntry("3", "Night", "LuckySpin", 8000, "art/ribbon.svg", "art/lock.svg") << "]}";
}

// Holds each rewarded video open until the test answers it.
class HeldAdverts : public AdPresenter {
 public:
  std::vector<std::function<void(AdOutcome)>> open;
  void ShowFullscreen(const FullscreenAd&, std::function<void(AdOutcome)> done) override { open.push_back(std::move(done)); }
  void ShowBanner(const std::string&, BannerSpot) override {}
  void HideBanner(const std::string&) override {}
  void ShowNative(const NativeCard&) override { ++natives; }
  void HideNative() override {}
  int natives = 0;
};

class ShopScreenTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    WriteFixtureAssets(dir / "assets");
    Sprites::SetAssetDir((dir / "assets").string());
    AnalyticsService::SetDataDir(dir.string());
    InstantSandbox made = MakeInstantSandbox(&adverts);
    sandbox = std::move(made.sandbox);
    scheduler = made.scheduler;
    RemoteAdValues remote;  // one native placement per network, as the game's settings have
    remote.AdmobNatives.Set("default", "ws-admob-native-0001");
    remote.FacebookNatives.Set("default", "ws-fb-native-0001");
    SetRemoteAdValuesStandIn(remote);
  }
  void TearDown() override { sandbox.reset(); }

  // Frames with the sandbox's SDK work done between them, as its thread would.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  void Frame() {
    scheduler->RunAll();
    host->Step();
  }
  template <typename F>
  bool Until(F done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
    return done();
  }

  // A run of the game on the test's data folder, from its first scene to home.
  void StartToHome(HeadlessOptions window = {}) {
    host.reset();
    engine.reset();  // the old run ends before the new one starts (one current engine)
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
  void Tap(const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(*host, text, &why)) << why;
    Run(0.4f);  // a popup's show or hide
  }
  // Taps a button where it is drawn; it must be the first thing under its centre.
  void TapOn(Button* b) {
    ASSERT_NE(b, nullptr);
    std::string coveredBy;
    ASSERT_TRUE(b->Object().ActiveInHierarchy() && Reachable(*b, &coveredBy)) << b->Object().Name() << " " << coveredBy;
    host->Tap(ScreenPointOf(b->Object()));
    Run(0.4f);
  }
  void OpenShop() {
    Tap("Shop");
    ASSERT_TRUE(Showing<MenuShop>());
  }
  // Answers the rewarded video now open: watched to its reward, or skipped.
  void AnswerAdvert(bool reward) {
    ASSERT_TRUE(Until([&] { return !adverts.open.empty(); }, 1)) << "no rewarded video opened";
    auto done = std::move(adverts.open.front());
    adverts.open.erase(adverts.open.begin());
    done(reward ? AdOutcome::Finished : AdOutcome::ClosedEarly);
    Run(0.5f);
  }

  static MenuShop& Shop() { return *MenuShop::Instance(); }
  static UIShopItem* Pipe(size_t i) { return Shop().uiShopItems.at(i).Get(); }
  static UIShopItemBackGround* Background(size_t i) { return Shop().uiShopBackGrounds.at(i).Get(); }
  static int Coins() { return CurrencySystem::GetCurrency(CurrencyType::Currency_Coin); }
  static void SetCoins(int n) { CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, n - Coins()); }
  // How many lines of analytics.jsonl name `event`.
  int AnalyticsLines(const std::string& event) const {
    std::ifstream in(dir / AnalyticsService::kFileName);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("\"" + event + "\"") != std::string::npos;
    return n;
  }
  // The keys whose entries show the check mark.
  template <typename Entry>
  static std::vector<std::string> Checked(const std::vector<Ref<Entry>>& entries) {
    std::vector<std::string> keys;
    for (const auto& e : entries)
      if (e->checkMark->ActiveSelf()) keys.push_back(e->key);
    return keys;
  }
  template <typename Entry>
  static const char* VisibleAction(const Entry& e) {
    const bool choose = e.buttonChoose->Object().ActiveSelf(), buy = e.buttonBuy->Object().ActiveSelf(),
               watch = e.buttonWatchAds->Object().ActiveSelf();
    if (choose + buy + watch > 1) return "several";
    return choose ? "Choose" : buy ? "Buy" : watch ? "Watch" : "none";
  }
  // Whether every tile of the board takes taps now.
  static std::vector<bool> TilesOperating() {
    std::vector<bool> states;
    for (ThePie* tile : Engine::Current().FindObjectsOfType<ThePie>()) states.push_back(tile->isOperation);
    return states;
  }
  void PlayLevelOne() {
    Tap("Levels");
    Tap("1");
    ASSERT_TRUE(Until([] { return Showing<MenuGamePlay>(); }, 2));
    Run(1.8f);  // the intro
  }

  ManualScheduler* scheduler = nullptr;
  HeldAdverts adverts;
  std::unique_ptr<AdSandbox> sandbox;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
};

TEST_F(ShopScreenTest, EachEntryOffersTheOneActionOfItsStateAndItsPriceGrouped) {
  // Neon is Free but not in the stored owned list: it is offered all the same.
  PreferenceStore::Current().SetString(ShopManagerPipe::ItemsBoughtKey, R"(["0"])");
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  struct Row {
    const char* key;
    const char* action;
    bool priceShown;
    const char* price;
  };
  const Row pipes[] = {{"0", "Choose", false, "0"}, {"1", "Buy", true, "2,000"}, {"2", "Watch", false, "0"},
                       {"3", "none", true, "8,000"}, {"4", "Choose", false, "0"}};
  ASSERT_EQ(Shop().uiShopItems.size(), std::size(pipes));
  for (size_t i = 0; i < std::size(pipes); ++i) {
    SCOPED_TRACE(pipes[i].key);
    EXPECT_EQ(Pipe(i)->key, pipes[i].key);
    EXPECT_STREQ(VisibleAction(*Pipe(i)), pipes[i].action);
    EXPECT_EQ(Pipe(i)->priceTag->ActiveSelf(), pipes[i].priceShown);
    EXPECT_EQ(Pipe(i)->labelCost->text, pipes[i].price);
  }
  EXPECT_EQ(Pipe(1)->imageFace->sprite->path, "art/pipe_cross.svg");  // the skin's full look at index 3
  EXPECT_EQ(Checked(Shop().uiShopItems), std::vector<std::string>{"0"});
  EXPECT_EQ(Background(1)->labelCost->text, "15,000");
  EXPECT_EQ(Background(1)->imageFace->sprite->path, "art/popup_star.svg");  // the background's icon
  EXPECT_STREQ(VisibleAction(*Background(3)), "none");
  Shot(*host, "shop-pipes");
  Tap("Backgrounds");
  EXPECT_TRUE(Shop().pageBackground->Object().ActiveSelf());
  EXPECT_FALSE(Shop().pagePipe->Object().ActiveSelf());
  Shot(*host, "shop-backgrounds");

  // Choosing Neon, with the keyboard this time (the focus ring walks the shop's buttons as any
  // popup's), checks it alone in its tab; the other tab's mark stays where it was.
  Tap("Pipes");
  FocusRing* ring = Engine::Current().FindObjectOfType<FocusRing>();
  ASSERT_NE(ring, nullptr);
  for (int tab = 0; tab < 20 && ring->Focused() != Pipe(4)->buttonChoose.Get(); ++tab) {
    host->KeyDown(Key::NextFocus);
    Frame();
  }
  ASSERT_EQ(ring->Focused(), Pipe(4)->buttonChoose.Get()) << "Tab never reached Neon's Choose";
  host->KeyDown(Key::Activate);
  Run(0.2f);
  EXPECT_EQ(ShopManagerPipe::Instance()->GetCurrentUseItem(), "4");
  EXPECT_EQ(Checked(Shop().uiShopItems), std::vector<std::string>{"4"});
  EXPECT_EQ(Checked(Shop().uiShopBackGrounds), std::vector<std::string>{"0"});
  host->Back();  // the back key closes the shop, as Back does
  Run(0.5f);
  EXPECT_FALSE(Showing<MenuShop>());
  EXPECT_TRUE(Showing<MenuHome>());
}

TEST_F(ShopScreenTest, BuyingWithOneCoinLessOpensTheNotEnoughPopupAndWithExactlyThePriceBuysAndWearsIt) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  Tap("Backgrounds");
  UIShopItemBackGround* dunes = Background(1);

  SetCoins(kDunesPrice - 1);
  LogCapture log;
  TapOn(dunes->buttonBuy.Get());
  EXPECT_TRUE(Showing<PopupNotEnoughCoin>());
  EXPECT_TRUE(log.Contains("Not have enough coin!"));
  EXPECT_FALSE(Showing<PopupReceiveItem>());
  EXPECT_EQ(Coins(), kDunesPrice - 1);
  EXPECT_FALSE(ShopManagerBackground::Instance()->IsItemBought("1"));
  Tap("OK");
  EXPECT_FALSE(Showing<PopupNotEnoughCoin>());

  SetCoins(kDunesPrice);
  TapOn(dunes->buttonBuy.Get());
  EXPECT_EQ(Coins(), 0);
  ASSERT_TRUE(Showing<PopupReceiveItem>());
  EXPECT_EQ(PopupReceiveItem::Instance()->label->text, "New item!");
  EXPECT_EQ(PopupReceiveItem::Instance()->imageItem->sprite, dunes->imageFace->sprite);
  EXPECT_GT(MenuManager::OrderOf(PopupReceiveItem::Instance()), MenuManager::OrderOf(&Shop()));  // over the shop
  Shot(*host, "shop-new-item");
  EXPECT_EQ(Checked(Shop().uiShopBackGrounds), std::vector<std::string>{"1"});
  EXPECT_EQ(Checked(Shop().uiShopItems), std::vector<std::string>{"0"});  // the pipe tab is untouched
  EXPECT_STREQ(VisibleAction(*dunes), "Choose");
  EXPECT_FALSE(dunes->priceTag->ActiveSelf());
  // The backdrops wear it at once: the shop's own and the play scene's behind every screen.
  auto* backdrop = Shop().Object().FindChild("Backdrop")->GetComponent<Image>();
  EXPECT_EQ(backdrop->sprite->path, "art/home_pipes.svg");
  EXPECT_EQ(AnalyticsLines("buy_shop_item_with_coin"), 0);  // backgrounds send no events
  Tap("Claim");
  EXPECT_FALSE(Showing<PopupReceiveItem>());
  EXPECT_TRUE(Showing<MenuShop>());

  // A pipe skin bought the same way sends its event, once.
  Tap("Pipes");
  SetCoins(kCopperPrice);
  TapOn(Pipe(1)->buttonBuy.Get());
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(ShopManagerPipe::Instance()->GetCurrentUseItem(), "1");
  EXPECT_EQ(AnalyticsLines("buy_shop_item_with_coin"), 1);
  Tap("Claim");
}

TEST_F(ShopScreenTest, WatchingUnlocksOnlyOnARewardAndOnlyAPipeSkinSendsTheEvent) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  UIShopItem* glass = Pipe(2);
  LogCapture log;
  TapOn(glass->buttonWatchAds.Get());
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(false));
  EXPECT_FALSE(log.Contains("Watch ads and unlocked!"));
  EXPECT_FALSE(ShopManagerPipe::Instance()->IsItemBought("2"));
  EXPECT_FALSE(Showing<PopupReceiveItem>());
  EXPECT_STREQ(VisibleAction(*glass), "Watch");
  EXPECT_EQ(AnalyticsLines("claim_shop_item_free_ads"), 0);

  TapOn(glass->buttonWatchAds.Get());  // at once again: nothing holds it back
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
  EXPECT_TRUE(ShopManagerPipe::Instance()->IsItemBought("2"));
  EXPECT_EQ(ShopManagerPipe::Instance()->GetCurrentUseItem(), "2");
  EXPECT_EQ(Checked(Shop().uiShopItems), std::vector<std::string>{"2"});
  ASSERT_TRUE(Showing<PopupReceiveItem>());
  EXPECT_EQ(PopupReceiveItem::Instance()->imageItem->sprite, glass->imageFace->sprite);
  EXPECT_EQ(AnalyticsLines("claim_shop_item_free_ads"), 1);
  EXPECT_EQ(log.Count("Watch ads and unlocked!"), 1);
  Tap("Claim");

  Tap("Backgrounds");
  TapOn(Background(2)->buttonWatchAds.Get());
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
  EXPECT_TRUE(ShopManagerBackground::Instance()->IsItemBought("2"));
  EXPECT_EQ(ShopManagerBackground::Instance()->GetCurrentUseItem(), "2");
  EXPECT_EQ(AnalyticsLines("claim_shop_item_free_ads"), 1);  // none for a background
  Tap("Claim");

  // A new run on the same folder finds both owned and worn.
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  EXPECT_TRUE(ShopManagerPipe::Instance()->IsItemBought("2"));
  EXPECT_EQ(ShopManagerBackground::Instance()->GetCurrentUseItem(), "2");
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  EXPECT_EQ(Checked(Shop().uiShopItems), std::vector<std::string>{"2"});
  EXPECT_STREQ(VisibleAction(*Pipe(2)), "Choose");
}

TEST_F(ShopScreenTest, WatchForCoinsPaysEveryWatchedAdvertWithTheCongratulation) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  const int reward = RemoteSettingsManager::Settings().coin_reward_watch_ads;
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  SetCoins(0);
  const std::string caption = ButtonWatchAdsRewards::RewardText(reward);
  EXPECT_EQ(caption, "+" + std::to_string(reward));  // 500: no separator yet
  Tap(caption);
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(false));  // skipped: nothing paid, nothing shown
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
  for (int watched = 1; watched <= 2; ++watched) {
    SCOPED_TRACE(watched);
    Tap(caption);
    ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
    EXPECT_EQ(Coins(), reward * watched);
    ASSERT_TRUE(Showing<PopupReceiveCoinCongrat>());
    EXPECT_EQ(PopupReceiveCoinCongrat::Instance()->labelCoin->text, "You earned: " + std::to_string(reward));
    EXPECT_EQ(AnalyticsLines("claim_free_coin_on_popup"), watched);
    if (watched == 1) Shot(*host, "shop-coin-congrat");
    Tap("Claim");
  }
  // The same button in the not-enough-coins popup.
  Tap("Backgrounds");
  TapOn(Background(1)->buttonBuy.Get());
  ASSERT_TRUE(Showing<PopupNotEnoughCoin>());
  Shot(*host, "not-enough-coins");
  TapOn(PopupNotEnoughCoin::Instance()->buttonWatchAds.Get());
  ASSERT_NO_FATAL_FAILURE(AnswerAdvert(true));
  EXPECT_EQ(Coins(), reward * 3);
  EXPECT_TRUE(Showing<PopupReceiveCoinCongrat>());
}

TEST_F(ShopScreenTest, TheCoinCongratulationShowsPlainDigitsAndAsksForTheNativeAdvert) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  const int natives = adverts.natives;
  PopupReceiveCoinCongrat::Show(1500);
  Run(0.5f);
  ASSERT_TRUE(Showing<PopupReceiveCoinCongrat>());
  EXPECT_EQ(PopupReceiveCoinCongrat::Instance()->labelCoin->text, "You earned: 1500");
  EXPECT_GT(adverts.natives, natives);
  Tap("Claim");
  EXPECT_FALSE(Showing<PopupReceiveCoinCongrat>());
}

TEST_F(ShopScreenTest, TheRewardDialogsKeepClaimClearOfTheNativeAdvertTheyAskFor) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
      {"item", [] { PopupReceiveItem::Show(Sprites::FromFile("art/coin.svg"), PopupReceiveItem::kNewPipe); }},
      {"coins", [] { PopupReceiveCoinCongrat::Show(250); }},
  };
  for (const auto& [name, open] : dialogs) {
    SCOPED_TRACE(name);
    open();
    Run(0.5f);
    NativeCard card;  // the real overlay's card, where the dialogs ask for it, as tall as they come
    card.network = "AdMob";
    card.title = "A native advert";
    card.body = "As tall as they come.";
    card.callToAction = "Install";
    card.x = 0.5f;
    card.y = 0.98f;
    card.scale = 0.9f;
    AdOverlays::Instance()->ShowNative(card);
    Run(0.1f);
    ASSERT_NO_FATAL_FAILURE(TapOn(FindButton("Claim")));  // reachable over the advert, and it closes
    EXPECT_FALSE(Showing<PopupReceiveItem>() || Showing<PopupReceiveCoinCongrat>());
    AdOverlays::Instance()->HideNative();
  }
}

// Every button of the shown page lies inside the screen and is the first thing under its centre.
template <typename Entry>
std::vector<std::string> UnreachableOnPage(const std::vector<Ref<Entry>>& entries, Vec2 screen) {
  std::vector<std::string> bad;
  for (const auto& e : entries) {
    if (!e->Object().ActiveInHierarchy()) continue;
    for (Button* b : {e->buttonChoose.Get(), e->buttonBuy.Get(), e->buttonWatchAds.Get()}) {
      if (!b->Object().ActiveInHierarchy()) continue;
      Rect r = ScreenRectOf(b->Object());
      std::string hit;
      if (!Reachable(*b, &hit) || r.x < 0 || r.y < 0 || r.x + r.w > screen.x || r.y + r.h > screen.y)
        bad.push_back(e->key + "/" + b->Object().Name() + " (" + hit + ")");
    }
  }
  return bad;
}

// (The catalogue is read once per test's services, so each catalogue size is a test of its own.)
TEST_F(ShopScreenTest, NineSkinsAndSevenBackgroundsFitOnePageOnTheDesignScreenAndATallOne) {
  WriteLongCatalogues(dir / "assets", 9, 7);
  // A landscape window letterboxes the 540 x 960 screen; a tall phone gets a taller one.
  for (Vec2 screen : {Vec2{540, 960}, Vec2{540, 1170}}) {
    SCOPED_TRACE(std::to_string(screen.y));
    ASSERT_NO_FATAL_FAILURE(StartToHome({static_cast<int>(screen.x), static_cast<int>(screen.y)}));
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    EXPECT_EQ(Shop().uiShopItems.size(), 9u);
    EXPECT_EQ(Shop().pagePipe->PageCount(), 1);
    EXPECT_FALSE(Shop().pagePipe->pageBar->ActiveSelf());
    EXPECT_EQ(UnreachableOnPage(Shop().uiShopItems, screen), std::vector<std::string>{});
    if (screen.y == 960) Shot(*host, "shop-nine-skins");
    Tap("Backgrounds");
    EXPECT_EQ(Shop().pageBackground->PageCount(), 1);
    EXPECT_EQ(UnreachableOnPage(Shop().uiShopBackGrounds, screen), std::vector<std::string>{});
  }
}

TEST_F(ShopScreenTest, ATenthSkinGoesOnASecondPageTurnedByTheArrows) {
  WriteLongCatalogues(dir / "assets", 11, 2);
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(OpenShop());
  ShopTabPage& page = *Shop().pagePipe;
  ASSERT_EQ(page.PageCount(), 2);
  EXPECT_TRUE(page.pageBar->ActiveInHierarchy());
  EXPECT_EQ(page.labelPage->text, "1/2");
  EXPECT_FALSE(Pipe(9)->Object().ActiveSelf());
  TapOn(page.buttonNext.Get());
  EXPECT_EQ(page.labelPage->text, "2/2");
  EXPECT_TRUE(Pipe(9)->Object().ActiveSelf());
  EXPECT_FALSE(Pipe(0)->Object().ActiveSelf());
  EXPECT_FALSE(page.buttonNext->interactable);
  EXPECT_EQ(UnreachableOnPage(Shop().uiShopItems, {540, 960}), std::vector<std::string>{});
  Shot(*host, "shop-second-page");
  TapOn(page.buttonPrevious.Get());
  EXPECT_EQ(page.labelPage->text, "1/2");
  EXPECT_FALSE(Shop().pageBackground->pageBar->ActiveSelf());  // two backgrounds: one page
}

TEST_F(ShopScreenTest, OpeningAndClosingTheShopLeavesTheTilesAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(StartToHome());
  ASSERT_NO_FATAL_FAILURE(PlayLevelOne());
  const std::vector<bool> free = TilesOperating();
  ASSERT_FALSE(free.empty());
  ASSERT_EQ(free, std::vector<bool>(free.size(), true));

  // Over a board in play (opened twice, as a double press would): blocked, then free again.
  MenuShop::Show();
  MenuShop::Show();
  Run(0.4f);
  EXPECT_EQ(TilesOperating(), std::vector<bool>(free.size(), false));
  Tap("Pipes");  // (the tab the shop is on: changes nothing)
  TapOn(Shop().buttonBack.Get());
  EXPECT_EQ(TilesOperating(), free);

  // Over the pause popup: the tiles stay blocked until Resume.
  TapOn(MenuGamePlay::Instance()->buttonPause.Get());
  ASSERT_TRUE(Showing<PopupPause>());
  MenuShop::Show();
  Run(0.4f);
  TapOn(Shop().buttonBack.Get());
  EXPECT_TRUE(Showing<PopupPause>());
  EXPECT_EQ(TilesOperating(), std::vector<bool>(free.size(), false));
  Tap("Resume");
  EXPECT_EQ(TilesOperating(), free);

  // Over a solved board, from the end card's shop button: the board stays solved.
  SolveByTaps(*host);
  ASSERT_TRUE(Until([] { return Showing<MenuPreEndGame>(); }, 6));
  Run(1.5f);
  Tap("Next");
  ASSERT_TRUE(Until([] { return Showing<PopupEndGame>(); }, 2));
  Run(0.5f);
  Shot(*host, "end-card-shop-button");
  const std::vector<bool> solved = TilesOperating();
  ASSERT_EQ(solved, std::vector<bool>(solved.size(), false));
  Tap("Shop");
  ASSERT_TRUE(Showing<MenuShop>());
  TapOn(Shop().buttonBack.Get());
  EXPECT_EQ(TilesOperating(), solved);
  EXPECT_TRUE(Showing<PopupEndGame>());
}

}  // namespace
}  // namespace ws
