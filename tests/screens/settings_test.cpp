// The player's controls on the real game, by taps and keys: every button of every screen clicks,
// the settings popup (music and sound switches that last across a restart of the play scene,
// fullscreen, the rate and more-games entries) from home and from pause, the question before
// leaving on the back key, and PLAY naming and opening the newest level. One test runs the game
// in a real window (SDL's dummy video driver) to see the fullscreen switch and Yes reach the
// window host. With WELLSPRING_SHOTS=DIR set, the pictures are left there.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/GameFeatures.h"
#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/WindowHost.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Graphics.h"
#include "foundation/ButtonSound.h"
#include "foundation/EventManager.h"
#include "foundation/MenuManager.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundManager.h"
#include "foundation/ToggleSound.h"
#include "platform/PreferenceStore.h"
#include "screens/EndScreens.h"
#include "screens/LevelSelection.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"
#include "screens/MenuHome.h"
#include "screens/PopupMoreGame.h"
#include "screens/PopupNotEnoughCoin.h"
#include "screens/PopupPause.h"
#include "screens/PopupRate.h"
#include "screens/PopupSettings.h"
#include "screens/PopupSplashAds.h"
#include "support/GameDataTest.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

constexpr float kTransitions = 0.3f;  // longer than any popup's show or hide

// The case table stores this function itself, not its result, so the instance is looked up after
// the screen has been opened. It gives null while the screen has no instance.
template <typename T>
SceneObject* RootOf() {
  return T::Instance() ? &T::Instance()->Object() : nullptr;
}

// Looks the manager up on each call: a restart of the play scene makes a new one, so a reference
// kept across LoadScene would point at the old one.
SoundManager& Sound() {
  SoundManager* m = SoundManager::Instance();
  EXPECT_NE(m, nullptr);
  return *m;
}

// The count belongs to the current manager, so it starts again from zero after the play scene
// restarts. With no manager it is -1, which no real count can be.
int Clicks() { return SoundManager::Instance() ? SoundManager::Instance()->PlayCount(SoundType::sfx_button) : -1; }

// The objects at or under `root` that can be pressed (a Button or a Toggle) and do not click.
void CollectSilent(const SceneObject& root, std::vector<std::string>& out) {
  bool pressable = root.GetComponent<Button>() || root.GetComponent<Toggle>();
  if (pressable && !root.GetComponent<ButtonSound>()) out.push_back(root.Name());
  // Nothing here asks whether an object is active, so a hidden button that lacks the click is
  // reported as well.
  for (const auto& child : root.Children()) CollectSilent(*child, out);
}

// Loops over a copy of the list, since closing a dialog may change the manager's own list while
// the loop runs. The check of each Ref skips a dialog that has gone in the meantime.
void CloseEveryDialog() {
  if (MenuManager* m = MenuManager::Instance())
    for (auto& d : std::vector<Ref<DialogBase>>(m->dialogs))
      if (d) m->CloseDialog(d.Get());
}

// The settings switch of a row ("Music", "Sound", "Fullscreen").
Toggle* Switch(const char* row) {
  // Null when the popup has no instance or no row has that name. The switch is found afresh on
  // each call, so the helper still works after the scene has been reloaded.
  if (!PopupSettings::Instance()) return nullptr;
  SceneObject* r = PopupSettings::Instance()->Object().FindDescendant(row);
  return r ? r->GetComponentInChildren<Toggle>() : nullptr;
}

// The helpers assert inside functions that return void, as gtest requires. A fatal failure there
// returns from the helper and marks the test failed, but the test body itself carries on.
class SettingsTest : public GameDataTest {
 protected:
  void StartPlayScene(Engine& engine, HeadlessHost& host) {
    RegisterContent(engine);
    // With -1 the scene opens on the home screen rather than in a level; the assertion three
    // frames later depends on it.
    SetPlayStartLevel(-1);
    engine.LoadScene(kPlaySceneName);
    host.RunFrames(3);
    ASSERT_TRUE(Showing<MenuHome>());
    std::string why;
    // The welcome popup lies over the first home screen of a run and would take the taps meant for
    // the buttons beneath, so it has to go before a test touches anything.
    ASSERT_TRUE(CloseWelcomePopup(host, &why)) << why;
  }
  static void Tap(HeadlessHost& host, const std::string& text) {
    std::string why;
    ASSERT_TRUE(TapButton(host, text, &why)) << why;
    host.RunSeconds(kTransitions);
  }
  static void TapOn(HeadlessHost& host, const SceneObject* o) {
    ASSERT_NE(o, nullptr);
    // The tap goes to the object's place on the screen, not to its handler, so anything lying over
    // the object gets the tap instead, as it would for a player.
    host.Tap(ScreenPointOf(*o));
    host.RunSeconds(kTransitions);
  }
  static void OpenSettingsFromHome(HeadlessHost& host) {
    ASSERT_TRUE(Showing<MenuHome>());
    TapOn(host, &MenuHome::Instance()->buttonSettings->Object());
    ASSERT_TRUE(Showing<PopupSettings>());
  }
};

TEST_F(SettingsTest, EveryButtonOfEveryScreenClicksOnceWhenPressed) {
  GameFeatures::SetPacingEnabled(false);  // the free gift, rating and interstitial pacing has tests of its own
  Engine engine;
  HeadlessHost host(engine);
  StartPlayScene(engine, host);
  // Loads the board and shows its screen together, for the cases whose popup belongs over a level.
  // Indices count from zero, so 12 is the thirteenth level.
  auto level = [] {
    LevelManager* loader = LevelManager::Instance();
    loader->LoadLevel(loader->levels[12]);
    MenuGamePlay::Show(12);
  };
  // Root and press are functions because the table is built before these screens are opened.
  // Calling them after open() finds the live instance, where a stored pointer could be null or
  // stale.
  struct Case {
    const char* screen;
    std::function<void()> open;
    std::function<SceneObject*()> root;
    std::function<Button*()> press;
  };
  const std::vector<Case> cases = {
      {"home", [] { MenuHome::Show(); }, RootOf<MenuHome>, [] { return MenuHome::Instance()->buttonSettings.Get(); }},
      {"level selection", [] { MenuChooseLevel::Show(); }, RootOf<MenuChooseLevel>,
       [] { return MenuChooseLevel::Instance()->buttonHome.Get(); }},
      {"in level", level, RootOf<MenuGamePlay>, [] { return MenuGamePlay::Instance()->buttonPause.Get(); }},
      {"pause", [&] { level(); PopupPause::Show(); }, RootOf<PopupPause>,
       [] { return PopupPause::Instance()->buttonResume.Get(); }},
      {"level complete", [&] { level(); MenuPreEndGame::Show(); }, RootOf<MenuPreEndGame>,
       [] { return MenuPreEndGame::Instance()->buttonNext.Get(); }},
      {"end popup", [&] { level(); PopupEndGame::Show(); }, RootOf<PopupEndGame>,
       [] { return PopupEndGame::Instance()->buttonRestart.Get(); }},
      {"rate", [] { SimpleMenu<PopupRate>::Show(); }, RootOf<PopupRate>,
       [] { return PopupRate::Instance()->buttonCancel.Get(); }},
      {"more games", [] { PopupMoreGame::Show(); }, RootOf<PopupMoreGame>,
       [] { return PopupMoreGame::Instance()->buttonClose.Get(); }},
      {"not enough coins", [] { PopupNotEnoughCoin::Show(); }, RootOf<PopupNotEnoughCoin>,
       [] { return PopupNotEnoughCoin::Instance()->buttonCancel.Get(); }},
      {"settings", [] { PopupSettings::Show(); }, RootOf<PopupSettings>,
       [] { return PopupSettings::Instance()->buttonClose.Get(); }},
      {"quit question", [] { MenuHome::AskToQuit(); }, RootOf<PopupCommon>,
       [] { return PopupCommon::Instance()->buttonCancel.Get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.open();
    host.RunSeconds(1.5f);  // transitions, stars, coins, the level intro
    SceneObject* root = c.root();
    ASSERT_NE(root, nullptr);
    std::vector<std::string> silent;
    // Names are collected and compared with an empty list, so a failure prints each silent button
    // instead of a bare false.
    CollectSilent(*root, silent);
    EXPECT_EQ(silent, std::vector<std::string>{});
    Button* button = c.press();
    ASSERT_NE(button, nullptr);
    std::string covered;
    // Checked before the tap: if another button covered this one, that button could click in its
    // place and the count would still rise by one.
    ASSERT_TRUE(Reachable(*button, &covered)) << button->Object().Name() << " is under " << covered;
    // Opening a case may add clicks of its own, so the count is read right before the tap and only
    // the difference is judged.
    int before = Clicks();
    host.Tap(ScreenPointOf(button->Object()));
    host.RunFrames(1);
    EXPECT_EQ(Clicks(), before + 1) << button->Object().Name();
    // A popup left open would cover the screen of the next case and make its button unreachable.
    CloseEveryDialog();
    host.RunSeconds(kTransitions);
  }
  // The level tiles are made after their screen, page by page; they click too.
  MenuChooseLevel::Show();
  host.RunSeconds(kTransitions);
  auto tiles = engine.FindObjectsOfType<UIButtonLevel>();
  // Without this, a search that found no tiles would let the loop below pass having checked
  // nothing.
  ASSERT_FALSE(tiles.empty());
  for (UIButtonLevel* tile : tiles) EXPECT_NE(tile->Object().GetComponent<ButtonSound>(), nullptr);
}

TEST_F(SettingsTest, MusicAndSoundSwitchesMuteTheirOwnChannelAndLastAcrossARestartOfThePlayScene) {
  // Must come before Audio opens the device. The last argument, 0, keeps a driver already chosen
  // in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Audio audio;  // SDL's dummy driver: music and effects really start
  ASSERT_FALSE(audio.IsSilent()) << "the dummy driver should open";
  Engine engine;
  HeadlessHost host(engine);
  StartPlayScene(engine, host);
  PreferenceStore& store = PreferenceStore::Current();
  OpenSettingsFromHome(host);
  Shot(host, "settings-over-home");
  ASSERT_NE(Switch("Music"), nullptr);
  ASSERT_NE(Switch("Sound"), nullptr);
  EXPECT_TRUE(Switch("Music")->IsOn());  // a fresh installation plays both
  EXPECT_TRUE(Switch("Sound")->IsOn());

  TapOn(host, &Switch("Music")->Object());
  EXPECT_FALSE(Switch("Music")->IsOn());
  // The fallback of -1 is no possible volume, so it tells a stored zero from a key that was never
  // written. The next line passes 1 instead, because there a missing key is the expected state.
  EXPECT_EQ(store.GetFloat("music_volume", -1), 0.0f);
  EXPECT_EQ(store.GetFloat("sound_volume", 1), 1.0f);  // never stored: full
  EXPECT_FALSE(Sound().musicSource->IsPlaying());
  // Taken after the music tap, which still clicked because the effects were on. From here neither
  // the sound switch nor Close may raise it.
  int clicks = Clicks();
  TapOn(host, &Switch("Sound")->Object());  // switching the effects off makes no click
  EXPECT_EQ(store.GetFloat("sound_volume", -1), 0.0f);
  EXPECT_EQ(store.GetFloat("music_volume", -1), 0.0f);
  EXPECT_EQ(Clicks(), clicks);
  Tap(host, "Close");
  EXPECT_EQ(Clicks(), clicks) << "a muted game plays no effects";
  EXPECT_FALSE(Showing<PopupSettings>());

  // A restart of the play scene: a new sound manager reads the stored volumes.
  std::vector<VolumeType> events;
  // Holds a pointer to the events list, and the event manager is given the recorder's address.
  // Both must therefore outlive the subscription, which is removed at the end of the test.
  struct Recorder {
    std::vector<VolumeType>* out;
    void On(const OnVolumeChange& e) { out->push_back(e.volumeType); }
  } recorder{&events};
  engine.LoadScene(kPlaySceneName);
  host.RunFrames(3);
  // Subscribed only after the reload, so the two switches turned off earlier are not in the list
  // and it can be expected to start empty.
  EventManager::Instance().AddListener<OnVolumeChange>({&recorder, &Recorder::On});
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Stepping the host lets the game go on while the worker loads the clip. The five-second limit
  // turns a load that never finishes into a failure at the assertion below instead of a hang.
  while (!Sound().musicDefault && std::chrono::steady_clock::now() < giveUp) {  // made on a worker
    host.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(Sound().musicDefault, nullptr);
  // The clip has only just arrived; two more frames give the music a chance to start, so the
  // silence checked next means something.
  host.RunFrames(2);
  EXPECT_FALSE(Sound().musicSource->IsPlaying());
  EXPECT_EQ(Sound().GetSoundVolume(), 0.0f);
  // No welcome popup is closed this time, since it belongs to the first home screen of a run and
  // this is the second.
  OpenSettingsFromHome(host);
  EXPECT_FALSE(Switch("Music")->IsOn());
  EXPECT_FALSE(Switch("Sound")->IsOn());
  EXPECT_TRUE(events.empty()) << "showing the stored state changes nothing";

  TapOn(host, &Switch("Sound")->Object());
  EXPECT_EQ(store.GetFloat("sound_volume", -1), 1.0f);
  // Exactly 1, not a difference: the new manager counts from zero, and the tap that opened the
  // settings was made while the effects were muted.
  EXPECT_EQ(Clicks(), 1) << "switching the effects on clicks";
  EXPECT_FALSE(Sound().musicSource->IsPlaying()) << "the music has its own switch";
  TapOn(host, &Switch("Music")->Object());
  EXPECT_EQ(store.GetFloat("music_volume", -1), 1.0f);
  ASSERT_TRUE(Sound().musicSource->IsPlaying());
  EXPECT_EQ(Sound().musicSource->clip, Sound().musicDefault);
  // One event for each tap, in the order of the taps: Sound first, then Music. A switch that also
  // touched the other channel would add an entry.
  EXPECT_EQ(events, (std::vector<VolumeType>{VolumeType::Sound, VolumeType::Music}));
  EventManager::Instance().RemoveListener<OnVolumeChange>({&recorder, &Recorder::On});
}

TEST_F(SettingsTest, SettingsOpenOverThePauseAndTheirEntriesOpenOverThem) {
  Engine engine;
  HeadlessHost host(engine);
  StartPlayScene(engine, host);
  LevelManager* loader = LevelManager::Instance();
  loader->LoadLevel(loader->levels[12]);
  MenuGamePlay::Show(12);
  // The level screen was shown over home, so home is hidden to leave the level as what the pause
  // and the back key act on.
  MenuHome::Hide();
  host.RunSeconds(2);  // the level intro has gone
  TapOn(host, &MenuGamePlay::Instance()->buttonPause->Object());
  ASSERT_TRUE(Showing<PopupPause>());
  EXPECT_NE(FindButton("Levels"), nullptr) << "the pause popup names where it goes";
  EXPECT_EQ(FindButton("Home"), nullptr);
  Shot(host, "pause-popup");
  TapOn(host, &PopupPause::Instance()->buttonSettings->Object());
  ASSERT_TRUE(Showing<PopupSettings>());
  // The pause popup stays open underneath, so the settings need the higher order to be in front
  // and take the taps.
  EXPECT_GT(MenuManager::OrderOf(PopupSettings::Instance()), MenuManager::OrderOf(PopupPause::Instance()));
  Shot(host, "settings-over-pause");

  // Fullscreen without a window: the switch keeps the setting and shows it the next time.
  LogCapture log;
  TapOn(host, &Switch("Fullscreen")->Object());
  EXPECT_EQ(PreferenceStore::Current().GetInt(PopupSettings::kFullscreenKey, -1), 1);
  EXPECT_TRUE(log.Contains("settings: fullscreen on"));

  Tap(host, "Rate us");
  ASSERT_TRUE(Showing<PopupRate>());
  // Three popups are now stacked: pause, settings, rate. Closing the top one must uncover the
  // settings, which the checks after Later confirm.
  EXPECT_GT(MenuManager::OrderOf(PopupRate::Instance()), MenuManager::OrderOf(PopupSettings::Instance()));
  Tap(host, "Later");
  EXPECT_FALSE(Showing<PopupRate>());
  ASSERT_TRUE(Showing<PopupSettings>());
  Tap(host, "More games");
  ASSERT_TRUE(Showing<PopupMoreGame>());
  // One press closes just the top popup. The later presses rely on this to peel off the settings
  // and then the pause, one at a time.
  host.Back();
  host.RunSeconds(kTransitions);
  EXPECT_FALSE(Showing<PopupMoreGame>());

  // The back key closes the settings, then resumes the level.
  host.Back();
  host.RunSeconds(kTransitions);
  EXPECT_FALSE(Showing<PopupSettings>());
  ASSERT_TRUE(Showing<PopupPause>());
  host.Back();
  host.RunSeconds(kTransitions);
  EXPECT_FALSE(Showing<PopupPause>());
  EXPECT_TRUE(Showing<MenuGamePlay>());

  TapOn(host, &MenuGamePlay::Instance()->buttonPause->Object());
  TapOn(host, &PopupPause::Instance()->buttonSettings->Object());
  EXPECT_TRUE(Switch("Fullscreen")->IsOn());
}

TEST_F(SettingsTest, BackOnHomeAsksToLeaveNoOrBackAgainStayAndYesAsksTheEngineToQuit) {
  Engine engine;
  HeadlessHost host(engine);
  StartPlayScene(engine, host);
  host.Back();
  host.RunSeconds(kTransitions);
  ASSERT_TRUE(Showing<PopupCommon>());
  EXPECT_EQ(PopupCommon::Instance()->textDescription->text, "Leave Wellspring?");
  Shot(host, "quit-question");
  Tap(host, "No");
  EXPECT_FALSE(Showing<PopupCommon>());
  EXPECT_TRUE(Showing<MenuHome>());

  host.Back();
  host.RunSeconds(kTransitions);
  ASSERT_TRUE(Showing<PopupCommon>());
  host.Back();  // the back key answers no
  host.RunSeconds(kTransitions);
  EXPECT_FALSE(Showing<PopupCommon>());
  // By now the question has been answered once with No and once with the back key, so this covers
  // both ways of staying.
  EXPECT_FALSE(engine.QuitRequested());

  host.Back();
  host.RunSeconds(kTransitions);
  Tap(host, "Yes");
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(SettingsTest, PlayNamesAndOpensTheNewestUnlockedLevel) {
  struct Case {
    int unlocked;        // as stored
    int opened;          // level index PLAY opens; -1: the last level
  };
  // Stored 20 opens index 20, shown as "Level 21". Stored 100000 lies beyond the list, so PLAY
  // falls back to the last level, whose index is worked out from the list size.
  const Case cases[] = {{0, 0}, {20, 20}, {100000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("unlocked " + std::to_string(c.unlocked));
    // Stored before the engine starts, so that the home screen finds the value when it first
    // writes its label. Each case gets a fresh engine for the same reason.
    PlayerPrefManager::Instance().SetUnlockedLevel(c.unlocked);
    Engine engine;
    HeadlessHost host(engine);
    StartPlayScene(engine, host);
    LevelManager* loader = LevelManager::Instance();
    ASSERT_FALSE(loader->levels.empty());
    // The assertion above keeps the list from being empty, which would make the last index -1.
    int index = c.opened < 0 ? static_cast<int>(loader->levels.size()) - 1 : c.opened;
    EXPECT_EQ(MenuHome::Instance()->labelPlayLevel->text, "Level " + std::to_string(index + 1));
    if (c.unlocked == 20) Shot(host, "home-level-21");
    Tap(host, "PLAY");
    ASSERT_TRUE(Showing<MenuGamePlay>());
    EXPECT_FALSE(Showing<MenuHome>());
    EXPECT_EQ(PlayerPrefManager::Instance().GetSelectedLevel(), index);
    // Parses the level's text separately and compares it with what the loader holds, which proves
    // that the right board was loaded and not merely that its index was remembered.
    auto parsed = ParseLevel(LevelManager::TextOf(loader->levels[static_cast<size_t>(index)]));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(loader->levelData, parsed.value());
  }
}

// ---- in a window ----

// Runs loop turns until `done`, for at most `frames` stepped frames.
template <typename F>
bool TurnUntil(WindowHost& host, F done, int frames = 600) {
  // The limit counts frames stepped, not loop turns, and starts from the host's current count, so
  // each wait has its own allowance. A quit request also ends the wait, and the condition is asked
  // once more for the result.
  long long limit = host.FramesStepped() + frames;
  while (!done() && host.FramesStepped() < limit && !host.QuitRequested()) host.RunOnce(0.02);
  return done();
}

void Click(WindowHost& host, Engine& engine, const SceneObject& element) {
  int w = 0, h = 0;
  SDL_GetWindowSize(host.Window(), &w, &h);
  // Mouse events are in window pixels while the element's point is in game screen units, so the
  // point goes through the letterbox fit for the window's current size. That size changes with
  // fullscreen, hence it is read for each click.
  Vec2 at = FitLetterbox(engine.ScreenSize(), float(w), float(h)).ToOutput(ScreenPointOf(element));
  // Press and release are sent separately with loop turns after each, so the game can see the
  // button held before it is let go.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = SDL_GetWindowID(host.Window());
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&e);
    host.RunOnce(0.02);
    host.RunOnce(0.02);
  }
}

// Sends a key-down alone, with no key-up; the back action needs no more than the press.
void PressEscape(WindowHost& host) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.windowID = SDL_GetWindowID(host.Window());
  SDL_PushEvent(&e);
  host.RunOnce(0.02);
}

bool WindowFullscreen(WindowHost& host) {
  // The desktop fullscreen flag is made of several bits, one of them shared with plain fullscreen.
  // Comparing the whole mask avoids a match on the shared bit alone.
  return (SDL_GetWindowFlags(host.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

TEST_F(SettingsTest, InAWindowTheFullscreenSwitchDoesWhatF11DoesAndYesClosesTheWindow) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // never a real window from a test
  Engine engine;
  // The same start as StartPlayScene, written out because that helper takes a headless host and
  // closes the popup through it.
  RegisterContent(engine);
  SetPlayStartLevel(-1);
  engine.LoadScene(kPlaySceneName);
  WindowOptions options;
  options.vsync = false;
  WindowHost host(engine, options);
  if (!host.Ok()) GTEST_SKIP() << "no video driver";
  ASSERT_TRUE(TurnUntil(host, [] { return Showing<MenuHome>(); }));
  // The run's first home screen has the welcome popup over it.
  ASSERT_TRUE(TurnUntil(host, [] { return FindButton("Close") && Reachable(*FindButton("Close")); }));
  // The button can be reachable while the popup is still moving. This lets the transition pass so
  // that the click lands where the button comes to rest.
  host.RunOnce(0.3);
  Click(host, engine, FindButton("Close")->Object());
  ASSERT_TRUE(TurnUntil(host, [] { return !Showing<PopupSplashAds>(); }));
  ASSERT_FALSE(WindowFullscreen(host));

  Click(host, engine, MenuHome::Instance()->buttonSettings->Object());
  // Waits for the row as well as the popup, because the lines below use the switch without a null
  // check.
  ASSERT_TRUE(TurnUntil(host, [] { return Showing<PopupSettings>() && Switch("Fullscreen"); }));
  EXPECT_FALSE(Switch("Fullscreen")->IsOn());
  Click(host, engine, Switch("Fullscreen")->Object());
  EXPECT_TRUE(WindowFullscreen(host));
  EXPECT_EQ(PreferenceStore::Current().GetInt(PopupSettings::kFullscreenKey, -1), 1);
  host.ToggleFullscreen();  // F11 back to a window: the switch shows the window when it next opens
  PressEscape(host);
  ASSERT_TRUE(TurnUntil(host, [] { return !Showing<PopupSettings>(); }));
  Click(host, engine, MenuHome::Instance()->buttonSettings->Object());
  ASSERT_TRUE(TurnUntil(host, [] { return Showing<PopupSettings>() && Switch("Fullscreen"); }));
  // The stored setting was 1 after the click, yet the window has since gone back, so the switch
  // must follow the real window here.
  EXPECT_FALSE(Switch("Fullscreen")->IsOn());
  PressEscape(host);
  ASSERT_TRUE(TurnUntil(host, [] { return !Showing<PopupSettings>(); }));

  PressEscape(host);
  ASSERT_TRUE(TurnUntil(host, [] { return Showing<PopupCommon>(); }));
  host.RunOnce(0.3);
  ASSERT_TRUE(TurnUntil(host, [] { return FindButton("Yes") != nullptr; }));
  Click(host, engine, FindButton("Yes")->Object());
  // Ten frames instead of the usual 600: Yes must reach the window host almost at once, not at
  // some later time.
  EXPECT_TRUE(TurnUntil(host, [&] { return host.QuitRequested(); }, 10));
  // Run is entered with the quit already requested, so it must return straight away with exit code
  // 0; otherwise the test would stay in the loop.
  EXPECT_EQ(host.Run(), 0) << "the loop ends at once";
}

}  // namespace
}  // namespace ws
