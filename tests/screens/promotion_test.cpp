// The cross-promotion against a real loopback server (tools/promo's server over a folder of our
// sample games): the more-games popup lists the served icons and a tap hands the store address
// to the URL opener; the focus panel on home plays the clip and pauses it when hidden; the
// warm-up plays and pauses the first promoted clip once; and a table of hostile lists and
// servers (down, 404, slow, huge, one byte, file: and javascript: addresses, markup in a name,
// a picture that would decode to gigabytes) crashes nothing and opens nothing unsafe.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/ScreenTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"
#include "foundation/SoundManager.h"
#include "platform/UrlOpener.h"
#include "platform/ads/AdSandbox.h"
#include "remote/PromotionFetch.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuHome.h"
#include "screens/PopupMoreGame.h"
#include "screens/PromotionSystem.h"
#include "screens/VideoPlayer.h"
#include "support/GameDataTest.h"
#include "support/InstantSandbox.h"
#include "support/ScreenDriver.h"
#include "tools/promo/PromoServer.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using promo_tool::PromoServer;

// Root of the sample list, icons and clips, built from a path macro set at compile time. The
// fixture copies it before a test adds files, and the decoding tests only read from it, so the
// samples stay as they are.
const fs::path kSample = fs::path(WELLSPRING_DEFAULT_ASSET_DIR) / "promo-sample";

// Reads in binary mode so picture and clip bytes arrive unchanged. A file that cannot be opened
// gives an empty string rather than an error, so a wrong path shows up later as a failed size or
// decode check.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are written out before the server or a loader is asked to read them.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A list entry in the list's JSON; addresses may use {{base}}.
std::string Entry(const std::string& name, const std::string& icon, const std::string& store, bool promoting,
                  const std::string& video = "{{base}}/clips/lantern-drift.gif") {
  // Building the entry through the JSON library escapes quotes and other special characters in a
  // name or address, so odd test values still give valid JSON. The placeholder stays in the file
  // and the server fills it in when it answers.
  nlohmann::json j = {
      {"name", name}, {"iconUrl", icon}, {"storeUrl", store}, {"isPromoting", promoting}, {"videoUrl", video}};
  return j.dump();
}

// The sample folder copied into the test's own, so a test can add its own list and files.
class PromotionTest : public GameDataTest {
 protected:
  // The base set-up runs first because the served folder is created under its directory. Working
  // on a copy lets tests add lists, broken pictures and links without touching the samples.
  void SetUp() override {
    GameDataTest::SetUp();
    served = dir / "served";
    fs::create_directories(served);
    // The recursive option brings the icons and clips subfolders along; without it just the
    // top-level files would be copied.
    fs::copy(kSample, served, fs::copy_options::recursive);
  }
  // Order matters: the host is built on the engine, so it goes first, then the engine, then the
  // sandbox the game ran with. The server stops last, when no engine is left to request anything
  // from it.
  void TearDown() override {
    host.reset();
    engine.reset();
    sandbox.reset();
    StopServer();
  }

  // Starts a server on a free loopback port with its blocking Listen call on a thread of its own.
  // An ASSERT in a helper returns from the helper alone, which is why callers wrap this in
  // ASSERT_NO_FATAL_FAILURE.
  void Serve(int slowMs = 0) {
    server = std::make_unique<PromoServer>(promo_tool::PromoServeOptions{served.string(), slowMs},
                                           [](const std::string&) {});
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port is
    // part of the server's base address, so a test must ask Url() after this call and not keep an
    // address across a restart.
    ASSERT_GT(server->Bind("127.0.0.1", 0), 0) << server->BindError();
    serving = std::thread([this] { server->Listen(); });
    // Waits until the listening thread is up, at most 200 rounds of 2 ms or about 0.4 s, so the
    // first request does not race the start.
    for (int i = 0; i < 200 && !server->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Stop comes before join because the thread sits in Listen until the server is told to end, and
  // the server object is freed after the join because that thread still uses it. The two checks
  // make a call before Serve, or a second call, harmless.
  void StopServer() {
    if (server) server->Stop();
    if (serving.joinable()) serving.join();
    server.reset();
  }
  std::string Url(const std::string& path) const { return server->Base() + path; }

  // Steps frames until `done` or `realSeconds` of wall time: downloads finish in real time.
  template <typename F>
  bool Pump(F done, double realSeconds = 5) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
      // The scheduler exists when the game was started with the sandbox; after StartBare alone it
      // is null.
      if (scheduler) scheduler->RunAll();
      host->Step();
      // The pause gives the download and server threads time to work; without it the loop would
      // burn through frames faster than the loopback answers.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, so a condition that came true in the last step before the deadline still
    // counts.
    return done();
  }
  // Steps game time at 60 frames a second with no real waiting, so Run(0.4f) is 24 frames. Use it
  // for animations and timers; anything that depends on a download needs Pump.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (scheduler) scheduler->RunAll();
      host->Step();
    }
  }

  // A bare engine with the promotion, the popups and a menu manager: no first scene, no home.
  void StartBare(const std::string& listUrl, const PromotionLimits& limits = {}) {
    host.reset();  // an earlier run ends first, its host before its engine
    engine.reset();
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine);
    // A fixed seed makes the random choices of a run repeat from one run to the next.
    engine->Rng().Seed(3);
    RegisterPopups(*engine);
    engine->CreateObject("Main Camera")->AddComponent<Camera>();
    settings = engine->CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    // The settings are in place before the promotion is installed and the first frame runs, so a
    // test that changes a switch has to do so before calling this.
    settings->GameSettings = gameSettings;
    engine->CreateObject("Menus")->AddComponent<MenuManager>()->dialogTemplates = {"PopupMoreGame"};
    InstallPromotion(*engine, listUrl, limits);
    // One frame lets the new components start before the test talks to them.
    host->Step();
  }

  // The game from its first scene to home, the welcome popup closed.
  void StartToHome(const std::string& listUrl) {
    InstantSandbox made = MakeInstantSandbox(nullptr);
    // The sandbox moves into the fixture so that it lives on after this function; the scheduler
    // pointer taken next is then used by Run and Pump for the rest of the test.
    sandbox = std::move(made.sandbox);
    scheduler = made.scheduler;
    host.reset();
    engine.reset();
    engine = std::make_unique<Engine>();
    host = std::make_unique<HeadlessHost>(*engine);
    engine->Rng().Seed(7);
    settings = engine->CreateObject("RemoteSettings")->AddComponent<RemoteSettingsManager>();
    settings->GameSettings = gameSettings;
    RegisterContent(*engine);
    InstallPromotion(*engine, listUrl);
    engine->LoadScene(FirstSceneName());
    // The first scene waits (its clock stopped) until the list and the icons are in, as its two
    // seconds do in a real run: headless frames outrun the loopback downloads.
    engine->SetTimeScale(0);
    // Three is the number of icons in the sample list, so this start fits that list and would time
    // out on a shorter one. The null check covers frames in which no promotion system exists yet.
    ASSERT_TRUE(Pump([] { return PromotionSystem::Instance() && PromotionSystem::Instance()->IconsLoaded() == 3; }))
        << "the list and its icons never arrived";
    engine->SetTimeScale(1);
    ASSERT_TRUE(Pump([] { return Showing<MenuHome>(); })) << "the home screen never opened";
    // Gives the welcome popup 24 frames to come up before it is closed.
    Run(0.4f);
    std::string why;
    ASSERT_TRUE(CloseWelcomePopup(*host, &why)) << why;
  }

  // Taps the object's place on the screen instead of calling its button, so the press takes the
  // route of a real touch. The 24 frames afterwards let the reaction play out.
  void TapOn(const SceneObject& o) {
    host->Tap(ScreenPointOf(o));
    Run(0.4f);
  }
  // Takes the last argument of each recorded opener command as the address. Callers compare the
  // whole list, so an extra opening fails a test just as a lost one does.
  static std::vector<std::string> Opened() {
    std::vector<std::string> urls;
    for (const auto& argv : UrlOpener::Recorded()) urls.push_back(argv.back());
    return urls;
  }
  // Leaves out icons that are inactive or sit under an inactive parent. The order is that of the
  // engine's search, and the popup test relies on it matching the order of the list.
  static std::vector<PromotionIcon*> Icons() {
    std::vector<PromotionIcon*> icons;
    for (PromotionIcon* i : Engine::Current().FindObjectsOfType<PromotionIcon>())
      if (i->Object().ActiveInHierarchy()) icons.push_back(i);
    return icons;
  }
  // Also gives false when there is no panel or the panel has no empty state, so a false result
  // alone does not prove that a panel is up.
  static bool EmptyStateShown() {
    auto* panel = Engine::Current().FindObjectOfType<PromotionPanel>(true);
    return panel && panel->emptyState && panel->emptyState->ActiveInHierarchy();
  }
  // Dereferences the instance unchecked: call it after one of the start helpers has built the
  // promotion.
  static PromotionSystem& System() { return *PromotionSystem::Instance(); }
  // The same holds here, and it must not be called once a test has destroyed the player.
  static VideoPlayer& Player() { return *VideoPlayer::Instance(); }

  fs::path served;
  // Handed to the settings component by both start helpers. A test changes it before the start, as
  // the switch cases of the hostile table do.
  GameSettings gameSettings;
  std::unique_ptr<PromoServer> server;
  std::thread serving;
  std::unique_ptr<AdSandbox> sandbox;
  // Null unless StartToHome ran, hence the checks in Pump and Run.
  ManualScheduler* scheduler = nullptr;
  // Declared before the host because members are destroyed in reverse order: even without TearDown
  // the host would go before the engine it was built on.
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessHost> host;
  RemoteSettingsManager* settings = nullptr;
};

// ---- the game with the sample list ----

TEST_F(PromotionTest, TheMoreGamesPopupListsTheServedIconsAndATapOpensThatGamesStorePage) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  ASSERT_NO_FATAL_FAILURE(StartToHome(Url("/promotions.json")));
  SceneObject* more = engine->FindObject("ButtonMoreGames");
  ASSERT_NE(more, nullptr);
  TapOn(*more);
  ASSERT_TRUE(Showing<PopupMoreGame>());
  std::vector<PromotionIcon*> icons = Icons();
  ASSERT_EQ(icons.size(), 3u) << "every app with an icon is listed, promoted or not";
  EXPECT_EQ(icons[0]->data.name, "Lantern Drift");
  EXPECT_EQ(icons[2]->data.name, "Tidy Tiles");
  EXPECT_TRUE(icons[2]->imageIcon->sprite) << "the icon shows the downloaded picture";
  EXPECT_FALSE(EmptyStateShown()) << "the empty state stays up over the icons";
  Shot(*host, "more-games-icons");
  // Cleared right before the tap, so the exact comparison below covers this one tap: one page, and
  // that of the second entry.
  UrlOpener::ClearRecorded();
  TapOn(icons[1]->buttonItem->Object());
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://store.example.com/apps/orbit-garden"});
}

TEST_F(PromotionTest, TheFocusPanelPlaysAPromotedClipPausesWhileHiddenAndItsInstallButtonOpensOnePagePerTap) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  ASSERT_NO_FATAL_FAILURE(StartToHome(Url("/promotions.json")));
  auto* focus = engine->FindObjectOfType<PromotionFocusPanel>();
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(focus->content->ActiveInHierarchy()) << "no promoted app was shown";
  const std::string store = focus->StoreUrl();
  // Two promoted apps are on the list and the test does not fix which one is picked, so both
  // addresses pass; the third app is not promoted and would fail.
  EXPECT_TRUE(store == "https://store.example.com/apps/lantern-drift" ||
              store == "https://store.example.com/apps/orbit-garden")
      << store << ": only promoted apps are featured";
  // The clip comes over the network, so this waits in real time; the checks after it can then
  // count frames in game time.
  ASSERT_TRUE(Pump([] { return Player().HasClip() && Player().IsPlaying(); })) << "the clip never played";
  EXPECT_EQ(Player().FrameCount(), 24);
  const long long before = Player().FramesShown();
  Run(1.0f);  // 12.5 frames a second
  // The clip's pictures last 80 ms, so one second brings about 12 of them; asking for 10 leaves
  // room for where in a picture the second starts and ends.
  EXPECT_GE(Player().FramesShown() - before, 10) << "the clip does not advance";
  EXPECT_EQ(focus->videoScreen->sprite.get() != nullptr, true);
  Shot(*host, "focus-panel-mid-clip");
  {
    // The card sits between the daily button's caption and PLAY, touching neither.
    auto* home = engine->FindObjectOfType<MenuHome>();
    ASSERT_NE(home, nullptr);
    const Rect card = ScreenRectOf(*focus->content->FindDescendant("Card"));
    // Two rectangles are apart when one ends at or before the start of the other on either axis.
    // Shared edges count as apart: x 0 with width 10 and x 10 give 0 + 10 <= 10.
    auto apart = [](const Rect& a, const Rect& b) {
      return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    EXPECT_TRUE(apart(card, ScreenRectOf(home->labelDaily->Object()))) << "the card runs into the daily caption";
    EXPECT_TRUE(apart(card, ScreenRectOf(home->buttonPlay->Object()))) << "the card runs into PLAY";
    // The wheel's chat head, at its first rest, covers neither the card (its clip) nor PLAY.
    SceneObject* head = home->Object().FindDescendant("ChatHead");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(apart(ScreenRectOf(*head), card)) << "the chat head covers the promotion card";
    EXPECT_TRUE(apart(ScreenRectOf(*head), ScreenRectOf(home->buttonPlay->Object()))) << "the chat head covers PLAY";
  }

  // Hidden (level selection over home): paused, no frames.
  ASSERT_TRUE(TapButton(*host, "Levels"));
  // The pause is checked once level selection is really showing, since the tap alone does not mean
  // home has been covered yet.
  ASSERT_TRUE(Pump([] { return Showing<MenuChooseLevel>(); }));
  EXPECT_FALSE(Player().IsPlaying());
  const long long paused = Player().FramesShown();
  // A clip that kept running would add about 12 pictures in this second, so an unchanged count
  // shows that it stands still.
  Run(1.0f);
  EXPECT_EQ(Player().FramesShown(), paused) << "a paused clip still draws frames";

  MenuChooseLevel::Instance()->buttonHome->Click();
  ASSERT_TRUE(Pump([] { return Showing<MenuHome>(); }));
  Run(0.4f);
  // Looked up again instead of reusing the earlier pointer, because home was left and opened once
  // more in between.
  focus = engine->FindObjectOfType<PromotionFocusPanel>();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(Player().IsPlaying()) << "home again: the clip plays again";
  // Each enable replaces the install action, so after three enables one tap opens one page.
  for (int again = 0; again < 2; ++again) {
    focus->Object().SetActive(false);
    focus->Object().SetActive(true);
  }
  Run(0.2f);
  UrlOpener::ClearRecorded();
  ASSERT_NE(SoundManager::Instance(), nullptr);
  // Earlier taps may already have played this sound, so the check below compares with this count
  // and not with zero.
  const int clicks = SoundManager::Instance()->PlayCount(SoundType::sfx_button);
  ASSERT_TRUE(TapButton(*host, "Install"));
  Run(0.3f);
  // An install action added on each enable instead of replaced would record several addresses
  // here; the list must hold exactly one.
  EXPECT_EQ(Opened(), std::vector<std::string>{focus->StoreUrl()});
  EXPECT_EQ(SoundManager::Instance()->PlayCount(SoundType::sfx_button), clicks + 1) << "the button lost its click";
}

// ---- the warm-up ----

TEST_F(PromotionTest, TheWarmUpPlaysTheFirstPromotedClipOnceAndLeavesItPaused) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string warmedClip;  // empty: no warm-up
  };
  // In the first case A is not promoted and C is promoted but comes later, and the three clips
  // differ, so a warm-up that took the wrong entry shows in the player's address.
  const std::vector<Case> cases = {
      {"first promoted is the second entry",
       {Entry("A", "{{base}}/icons/tidy-tiles.png", "https://s/a", false, "{{base}}/clips/tidy-tiles.gif"),
        Entry("B", "{{base}}/icons/orbit-garden.png", "https://s/b", true, "{{base}}/clips/orbit-garden.gif"),
        Entry("C", "{{base}}/icons/lantern-drift.png", "https://s/c", true, "{{base}}/clips/lantern-drift.gif")},
       "/clips/orbit-garden.gif"},
      {"nothing promoted", {Entry("A", "{{base}}/icons/tidy-tiles.png", "https://s/a", false)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string list = "[";
    // The list starts as "[" with size 1, so a comma goes in front of an entry only when another
    // one is already there.
    for (const std::string& e : c.entries) list += (list.size() > 1 ? "," : "") + e;
    WriteFile(served / "warm.json", list + "]");
    ASSERT_NO_FATAL_FAILURE(StartBare(Url("/warm.json")));
    ASSERT_TRUE(Pump([] { return System().ListLoaded(); }));
    // The times bracket the warm-up: at 1.2 s after the list is in, the clip must be playing, and
    // at 3.2 s it must be paused again.
    host->RunSeconds(1.2f);
    if (c.warmedClip.empty()) {
      // Runs to 4.2 s, past the point where the other case has started and ended its warm-up, so a
      // late start would be seen too.
      host->RunSeconds(3);
      EXPECT_EQ(Player().Plays(), 0) << "a list without promoted apps warms nothing up";
      continue;
    }
    EXPECT_EQ(Player().Url(), Url(c.warmedClip));
    EXPECT_TRUE(Player().IsPlaying());
    host->RunSeconds(2);
    EXPECT_FALSE(Player().IsPlaying()) << "the warm-up leaves the clip paused";
    // Another three seconds, to 6.2 s, give a repeated warm-up time to show in the play count.
    host->RunSeconds(3);
    EXPECT_EQ(Player().Plays(), 1) << "the warm-up runs once";
    // Frames run faster than real time here, so the download may still be under way after these
    // seconds; Pump waits for it.
    EXPECT_TRUE(Pump([] { return Player().HasClip(); })) << "the warmed clip is ready for the focus panel";
    LogCapture log;
    System().PrintJsonData();
    // The searched text fixes the start of the first entry, name before iconUrl, and holds the
    // server's real address, so the placeholder was filled in before the list was read.
    EXPECT_TRUE(log.Contains(R"({"name":"B","iconUrl":")" + Url("/icons/orbit-garden.png")))
        << "the list as JSON, in order";
  }

  // Without a player every use of it is skipped: the warm-up's play and pause, the focus panel's
  // play when enabled and its pause when disabled.
  WriteFile(served / "warm.json", "[" + Entry("B", "{{base}}/icons/orbit-garden.png", "https://s/b", true) + "]");
  ASSERT_NO_FATAL_FAILURE(StartBare(Url("/warm.json")));
  ASSERT_TRUE(Pump([] { return System().ListLoaded(); }));
  // Destroyed after the list is in but before the warm-up is due, so both its play and its pause
  // meet a player that is gone.
  engine->DestroyNow(VideoPlayer::Instance());
  // Longer than the 3.2 s by which a normal warm-up has played and paused.
  host->RunSeconds(3.5f);
  // Built detached so that the canvas and the panel are both in place before the object joins the
  // scene.
  auto panel = engine->CreateDetached("Focus");
  panel->AddComponent<Canvas>();
  auto* focus = panel->AddComponent<PromotionFocusPanel>();
  // Ownership passes to the engine here; the returned pointer is what the test uses to switch the
  // object off and destroy it.
  SceneObject* focusObj = engine->Attach(std::move(panel));
  host->Step();
  EXPECT_FALSE(focus->StoreUrl().empty()) << "the panel still shows a promoted app";
  focusObj->SetActive(false);
  engine->DestroyNow(focusObj);
  host->Step();
}

// ---- hostile servers and lists ----

TEST_F(PromotionTest, HostileListsAndServersShowWhatIsSafeAndOpenNothingUnsafe) {
  // A PNG header that claims 20000 x 20000 pixels (1.6 GB decoded) in 33 bytes.
  std::string bomb = ReadFile(served / "icons" / "tidy-tiles.png").substr(0, 33);
  // In a PNG the width sits at bytes 16 to 19 and the height at 20 to 23, high byte first. 0x4E20
  // is 20000, and 20000 x 20000 x 4 bytes makes the 1.6 GB.
  bomb[16] = 0, bomb[17] = 0, bomb[18] = 0x4E, bomb[19] = 0x20, bomb[20] = 0, bomb[21] = 0, bomb[22] = 0x4E,
  bomb[23] = 0x20;
  WriteFile(served / "icons" / "bomb.png", bomb);
  const std::string good = Entry("Lantern Drift", "{{base}}/icons/lantern-drift.png", "https://store.example.com/a",
                                 true);
  WriteFile(served / "no-bom.json", "[" + good + "]");
  WriteFile(served / "one-byte.json", "[");
  // 300 * 1024 spaces are 307200 bytes, over the limit of 262144. Spaces are legal between JSON
  // tokens and the entry is a good one, so size is the one reason to refuse this list.
  WriteFile(served / "huge.json", "[" + std::string(300 * 1024, ' ') + good + "]");
  WriteFile(served / "not-json.json", "\xEF\xBB\xBF<html>gone</html>");
  // Each entry puts a bad address in a different place: the icon, then the store and the clip,
  // then the store alone. The other addresses are ordinary, so a refusal can be traced to its
  // field.
  WriteFile(served / "schemes.json",
            "[" + Entry("Local", "file:///etc/passwd", "https://store.example.com/b", false) + "," +
                Entry("Script", "{{base}}/icons/orbit-garden.png", "javascript:alert(1)", true, "javascript:alert(2)") +
                "," + Entry("File", "{{base}}/icons/tidy-tiles.png", "file:///etc/passwd", false) + "]");
  WriteFile(served / "markup.json", "[" +
                                        Entry("<size=300><color=#ff0000>Huge</color></size>",
                                              "{{base}}/icons/tidy-tiles.png", "https://store.example.com/m", true) +
                                        "]");
  WriteFile(served / "bomb.json",
            "[" + Entry("Bomb", "{{base}}/icons/bomb.png", "https://store.example.com/x", true) + "]");

  struct Case {
    const char* what;
    std::string path;  // on the server; "DOWN" for a port nobody listens on
    int slowMs = 0;
    std::vector<std::string> opened;  // what tapping every icon, then the focus panel's Install, opens
    // How many icons the popup must list. The wait loop also uses it, to know when the downloads
    // it cares about are in.
    int icons = 0;
    // Part of a log line the case must produce; null when none is expected.
    const char* logged = nullptr;
    const char* featured = nullptr;  // the store address the focus panel shows; none when null
    bool promotionOff = false, forRelease = false;
  };
  const std::string a = "https://store.example.com/a", m = "https://store.example.com/m";
  // In "opened", {a, a} is one opening from the icon and one from Install. The oversized picture
  // case has a single address because no icon is listed to tap, while the focus panel still
  // features the app.
  const std::vector<Case> cases = {
      {"server down", "DOWN", 0, {}, 0, "the list could not be downloaded"},
      {"404", "/missing.json", 0, {}, 0, "HTTP error 404"},
      {"slow server", "/no-bom.json", 2000, {}, 0, "the list could not be downloaded"},
      {"huge list", "/huge.json", 0, {}, 0, "larger than 262144 bytes"},
      {"one byte", "/one-byte.json", 0, {}, 0, "the list is empty"},
      {"not JSON", "/not-json.json", 0, {}, 0, "the list is not valid JSON"},
      {"no byte-order mark: read whole", "/no-bom.json", 0, {a, a}, 1, "InitPromotionData success", a.c_str()},
      // "Local" has no icon (file: is never fetched); Script and File are refused when tapped,
      // and so is Script's Install on the focus panel.
      {"file: and javascript: addresses",
       "/schemes.json",
       0,
       {},
       2,
       "the address is not an http:// or https:// address",
       "javascript:alert(1)"},
      {"markup in a name", "/markup.json", 0, {m, m}, 1, nullptr, m.c_str()},
      {"a picture too big to decode: the app shows without its icon",
       "/bomb.json",
       0,
       {"https://store.example.com/x"},
       0,
       "20000 x 20000 pixels",
       "https://store.example.com/x"},
      {"promotion switched off", "/no-bom.json", 0, {}, 0, nullptr, nullptr, true},
      {"off for release", "/no-bom.json", 0, {}, 0, nullptr, nullptr, false, true},
  };
  ASSERT_NO_FATAL_FAILURE(Serve());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer delay is set when the server is built, so each case gets a new one. The old one
    // must be stopped first, since assigning to a thread that is still running ends the program.
    StopServer();
    ASSERT_NO_FATAL_FAILURE(Serve(c.slowMs));
    PromotionLimits limits;
    limits.totalTimeoutMs = 300;  // the slow server answers after 2 s
    gameSettings.is_enable_promotion_panel = !c.promotionOff;
    gameSettings.is_disable_for_release = c.forRelease;
    // Created before the start so that lines logged during the download are caught as well.
    LogCapture log;
    UrlOpener::ClearRecorded();
    const std::string url = c.path == "DOWN" ? "http://127.0.0.1:9/promotions.json" : Url(c.path);
    ASSERT_NO_FATAL_FAILURE(StartBare(url, limits));
    // Until the icons the case expects have arrived and its line is logged (downloads run in
    // real time; "switched off" waits for the list).
    Pump(
        [&] {
          // Three conditions: the expected icons are in, the expected line is logged, and a case
          // that expects neither, as with the two switches, waits for the list itself. Pump's
          // result is not checked, because after a timeout the expectations below report what is
          // wrong.
          return System().IconsLoaded() >= c.icons && (!c.logged || log.Contains(c.logged)) &&
                 (c.icons > 0 || c.logged || System().ListLoaded());
        },
        3);
    host->RunSeconds(0.3f);
    PopupMoreGame::Show();
    host->RunSeconds(0.5f);
    std::vector<PromotionIcon*> icons = Icons();
    EXPECT_EQ(static_cast<int>(icons.size()), c.icons);
    EXPECT_EQ(EmptyStateShown(), c.icons == 0) << "the empty state shows exactly when nothing does";
    // Refused addresses add nothing to the record, so the file: and javascript: case ends with an
    // empty list although its two icons were tapped.
    for (PromotionIcon* icon : icons) TapOn(icon->buttonItem->Object());
    PopupMoreGame::Hide();
    // A focus panel with one install button, as home holds it.
    auto focusObj = engine->CreateDetached("Focus");
    focusObj->AddComponent<Canvas>();
    auto* focus = focusObj->AddComponent<PromotionFocusPanel>();
    auto* install = focusObj->AddChild("Install")->AddComponent<Button>();
    // The button is registered before the object is attached, because the panel sets the install
    // action when it is enabled.
    focus->buttonInstalls.push_back(Ref<Button>(install));
    SceneObject* placed = engine->Attach(std::move(focusObj));
    host->Step();
    // The panel may hold an address that will not be opened: for the javascript: entry it reports
    // that address here, and the refusal comes when Install is clicked.
    EXPECT_EQ(focus->StoreUrl(), c.featured ? c.featured : "");
    EXPECT_EQ(placed->ActiveSelf(), !c.promotionOff && !c.forRelease) << "the focus panel hides under the switches";
    // Clicked even when the switches have hidden the panel; nothing may open in that case either.
    install->Click();
    EXPECT_EQ(Opened(), c.opened);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << "no line with: " << c.logged;
    }
    // Done before the engine is reset below, because the icon pointers belong to objects of that
    // engine.
    if (c.path == "/markup.json") {
      ASSERT_EQ(icons.size(), 1u);
      // The parser splits text where styling changes, so a single piece means that neither the
      // size nor the colour tag was applied.
      std::vector<TextPiece> pieces = ParseRichText(icons[0]->labelName->text, TextStyle{});
      ASSERT_EQ(pieces.size(), 1u) << "a tag of the name took effect";
      std::string shown = pieces[0].text;
      // Strips the word joiner U+2060, an invisible character of three bytes in UTF-8, so that
      // what is left can be compared with the name as a reader sees it.
      for (size_t at; (at = shown.find("\xE2\x81\xA0")) != std::string::npos;) shown.erase(at, 3);
      EXPECT_EQ(shown, "<size=300><color=#ff0000>Huge</color></size>") << "the name reads as written";
    }
    // Ends this case's game, host first, before the next round replaces the server and the
    // settings.
    host.reset();
    engine.reset();
  }
}

// ---- the pieces under the panels ----

TEST(PromotionListTest, ListsAreReadWholeOrRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string text;
    int entries;  // -1: refused
    // Part of the expected reason. The cases that are accepted keep the empty default, which is
    // not looked at for them.
    const char* error = "";
  };
  const std::string one =
      R"({"name":"A","iconUrl":"https://i","storeUrl":"https://s","isPromoting":true,"videoUrl":"https://v"})";
  // Twenty opening and twenty closing brackets are balanced, valid JSON, so the depth is the sole
  // reason to refuse it.
  std::string deep = std::string(20, '[') + std::string(20, ']');
  const std::vector<Case> cases = {
      {"with the byte-order mark", "\xEF\xBB\xBF[" + one + "]", 1},
      {"without it: nothing lost", "[" + one + "]", 1},
      {"members missing: defaults", R"([{"name":"only a name"}])", 1},
      {"not an array", R"({"name":"A"})", -1, "not a JSON array"},
      {"an entry not an object", R"([1])", -1, "entry 1 is not an object"},
      {"a member of the wrong type", R"([{"isPromoting":"yes"}])", -1, "\"isPromoting\" is not true or false"},
      {"nested too deep", deep, -1, "nested deeper than"},
      {"cut short", "[" + one, -1, "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto parsed = ParsePromotionList(c.text, 32);
    // An ASSERT, because the branch below reads either the value or the error depending on this
    // outcome.
    ASSERT_EQ(parsed.ok(), c.entries >= 0) << parsed.error();
    if (parsed.ok()) {
      EXPECT_EQ(static_cast<int>(parsed.value().size()), c.entries);
    } else {
      EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    }
  }
  size_t dropped = 0;
  std::string many = "[";
  for (int i = 0; i < 40; ++i) many += (i ? "," : "") + one;
  // Forty entries against a cap of 32: the list is still accepted, the first 32 are kept and 40 -
  // 32 = 8 are reported as dropped.
  auto capped = ParsePromotionList(many + "]", 32, &dropped);
  ASSERT_TRUE(capped.ok());
  EXPECT_EQ(capped.value().size(), 32u);
  EXPECT_EQ(dropped, 8u);
  EXPECT_EQ(capped.value()[0].storeUrl, "https://s");
  EXPECT_TRUE(capped.value()[0].isPromoting);
}

TEST(PromotionFetchTest, AddressesFollowTheListsSchemeAndPicturesAreSizedBeforeDecoding) {
  // The policy comes from the list's own address: under an https list plain http is refused, while
  // under an http list, as on loopback, it is allowed.
  const PromotionUrlPolicy overHttps = PromotionUrlPolicy::ForListUrl("https://cdn.example.com/list.json");
  const PromotionUrlPolicy overHttp = PromotionUrlPolicy::ForListUrl("http://127.0.0.1:1/list.json");
  // Besides foreign schemes this covers an address with no host, an empty one, and ones with a
  // space or a line break inside; an empty scheme is how the policy says no.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/y", "HTTPS://", "", "https://a b",
                          "https://x\n.png", "data:image/png;base64,AAAA"}) {
    EXPECT_TRUE(overHttps.SchemeOf(bad).empty()) << bad;
    EXPECT_TRUE(overHttp.SchemeOf(bad).empty()) << bad;
  }
  // The scheme is matched without regard to case and returned in lower case.
  EXPECT_EQ(overHttps.SchemeOf("HTTPS://cdn.example.com/i.png"), "https");
  EXPECT_TRUE(overHttps.SchemeOf("http://cdn.example.com/i.png").empty()) << "plain http under an https list";
  EXPECT_EQ(overHttp.SchemeOf("http://127.0.0.1:1/i.png"), "http");

  const std::string gif = ReadFile(kSample / "clips" / "orbit-garden.gif");
  const std::string png = ReadFile(kSample / "icons" / "orbit-garden.png");
  // The pair is width first, then height.
  EXPECT_EQ(ImageHeaderSize(gif), std::make_pair(192, 108));
  EXPECT_EQ(ImageHeaderSize(png), std::make_pair(128, 128));
  EXPECT_EQ(GifFrameCount(gif), 24);
  // A signature with nothing after it has no count at all, which is different from a count of
  // zero.
  EXPECT_EQ(GifFrameCount("GIF89a"), std::nullopt);
  // JPEG: SOI, an APP0 of 16 bytes, then SOF0 with height 300 and width 500.
  const std::string jpeg(
      "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xC0\x00\x11\x08\x01\x2C\x01\xF4", 29);
  // JPEG stores the height before the width, high byte first: 0x012C is 300 and 0x01F4 is 500, so
  // the pair comes out in the other order than the bytes.
  EXPECT_EQ(ImageHeaderSize(jpeg), std::make_pair(500, 300));
  // The length is passed because the text holds zero bytes. This header stores each side less one,
  // in three bytes with the low one first: FF 0F 00 is 4095, so 4096 wide, and 3F 1F 00 is 7999,
  // so 8000 high.
  const std::string webp("RIFF\x00\x00\x00\x00WEBPVP8X\x0A\x00\x00\x00\x10\x00\x00\x00\xFF\x0F\x00\x3F\x1F\x00", 30);
  EXPECT_EQ(ImageHeaderSize(webp), std::make_pair(4096, 8000));
  EXPECT_EQ(ImageHeaderSize("<svg/>"), std::nullopt);

  PromotionLimits limits;
  MediaResult clip = DecodeClip(gif, limits);
  ASSERT_TRUE(clip.ok) << clip.error;
  ASSERT_EQ(clip.frames.size(), 24u);
  EXPECT_EQ(clip.frames[0].width, 192);
  EXPECT_EQ(clip.frames[0].delayMs, 80);
  // Four bytes a pixel: 192 x 108 x 4 = 82944 bytes for one frame.
  EXPECT_EQ(clip.frames[0].rgba.size(), 192u * 108 * 4);
  // 24 x 82944 is 1990656 bytes against a limit of 1048576, so the same clip that decoded above
  // must now be refused.
  limits.maxClipDecodedBytes = 1024 * 1024;  // 24 frames of 192 x 108 decode to 1.9 MB
  MediaResult refused = DecodeClip(gif, limits);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("24 frames"), std::string::npos) << refused.error;
  EXPECT_FALSE(DecodeIcon(webp, PromotionLimits{}).ok) << "8000 pixels high passes the cap";
  // A 192 x 108 GIF whose first image says it is 60000 pixels wide: the decoder would make a
  // picture of that size before placing it on the 192 x 108 canvas.
  std::string wide = gif;
  // The graphic control block that starts with these three bytes is eight bytes long, so the image
  // descriptor follows at + 8.
  const size_t image = wide.find("\x21\xF9\x04") + 8;
  // Stops the test if the sample is laid out differently, since the edit below would then change
  // some other bytes.
  ASSERT_EQ(wide[image], '\x2C');
  // The descriptor holds its mark, then left and top of two bytes each, so the width is at + 5
  // with the low byte first: 60 EA is 0xEA60, or 60000.
  wide[image + 5] = '\x60', wide[image + 6] = '\xEA';
  int largest = 0;
  // The count is still 24, because counting walks the blocks without decoding pictures; the second
  // argument receives the largest side found.
  EXPECT_EQ(GifFrameCount(wide, &largest), 24);
  EXPECT_EQ(largest, 60000);
  MediaResult wideClip = DecodeClip(wide, PromotionLimits{});
  EXPECT_FALSE(wideClip.ok);
  EXPECT_NE(wideClip.error.find("60000 pixels on a side"), std::string::npos) << wideClip.error;
  // The counterpart to the refusals: an ordinary icon passes under the same default limits.
  EXPECT_TRUE(DecodeIcon(png, PromotionLimits{}).ok);
}

TEST(PromotionDeploymentTest, TheListAddressIsReadFromTheDeploymentFileAndOnlyAsHttpOrHttps) {
  // The process id in the name keeps test runs that happen at the same time from overwriting each
  // other's file.
  const fs::path file = fs::temp_directory_path() / ("promo-deploy-" + std::to_string(::getpid()) + ".json");
  WriteFile(file, R"({"promotionUrl": "https://cdn.example.com/promotions.json"})");
  auto ok = LoadRemoteDeployment(file.string());
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value().promotionUrl, "https://cdn.example.com/promotions.json");
  WriteFile(file, R"({"promotionUrl": "file:///etc/passwd"})");
  auto refused = LoadRemoteDeployment(file.string());
  EXPECT_FALSE(refused.ok());
  // The message must name the member at fault, so that whoever edits the deployment file can find
  // it.
  EXPECT_NE(refused.error().find("\"promotionUrl\""), std::string::npos) << refused.error();
  fs::remove(file);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

TEST_F(PromotionTest, TheDevelopmentServerServesOnlyItsFolderAndPointsTheListAtItself) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  // A link inside the folder that points outside it: the name looks like an ordinary picture, so
  // the server has to judge where the path really leads.
  fs::create_symlink("/etc/hostname", served / "outside.png");
  WriteFile(served / ".hidden.json", "[]");
  httplib::Client client(server->Base());
  struct Case {
    const char* path;
    int status;
  };
  // Paths that climb out, plain or percent-encoded, a dot file, a folder and the outside link all
  // get the same 404 as a file that does not exist, so the answer does not tell them apart.
  for (const Case& c : std::vector<Case>{{"/promotions.json", 200},
                                         {"/icons/tidy-tiles.png", 200},
                                         {"/../promo-sample/promotions.json", 404},
                                         {"/%2e%2e/%2e%2e/etc/hostname", 404},
                                         {"/.hidden.json", 404},
                                         {"/icons", 404},
                                         {"/outside.png", 404},
                                         {"/missing.gif", 404}}) {
    SCOPED_TRACE(c.path);
    auto answer = client.Get(c.path);
    // The result is empty when the connection itself failed, and must be checked before the status
    // is read through it.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
  }
  auto list = client.Get("/promotions.json");
  ASSERT_TRUE(list);
  // Both halves are needed: no placeholder is left in the list, and the clip address now starts
  // with this server's own base, port included.
  EXPECT_EQ(list->body.find("{{base}}"), std::string::npos);
  EXPECT_NE(list->body.find(server->Base() + "/clips/lantern-drift.gif"), std::string::npos);
}

}  // namespace
}  // namespace ws
