// The play aids through the real play scene, by taps and keys as a player gives them: which way
// a tile turns for each kind of press, undo by its button and its keys (animated back, a tap's
// cost, never past a win or the cleaner), and the glow of the pipes joined to the valve.
//
// Level 3 of the shipped set: the valve at 0-2 pours down through straights at 1-2 and 2-2
// into the goal at 3-2; the straights at 1-0 and 2-0 are off the path, so turning them never
// wins. No decoys on the first ten levels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdOverlays.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "content/TileTemplates.h"
#include "core/LevelMN.h"
#include "core/LevelStars.h"
#include "core/PipeHead.h"
#include "core/PlayAids.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "foundation/CurrencySystem.h"
#include "screens/MenuGamePlay.h"
#include "screens/PopupPause.h"
#include "screens/UndoButton.h"
#include "support/GameDataTest.h"
#include "support/ReplayDriver.h"
#include "support/ScreenDriver.h"

namespace ws {
namespace {

int Quarter(float degrees) { return ((static_cast<int>(std::lround(degrees / 90)) % 4) + 4) % 4; }
int QuarterOf(const char* cell) { return Quarter(TileInCell(cell)->Object().Rotation()); }

Vec2 ScreenOf(const char* cell) { return Camera::Main()->WorldToScreen(TileInCell(cell)->Object().Position().xy()); }

UndoButton* Undo() {
  auto all = Engine::Current().FindObjectsOfType<UndoButton>();
  return all.empty() ? nullptr : all.front();
}

std::vector<PipeExtend*> ChannelsOf(const char* cell) {
  std::vector<PipeExtend*> channels;
  if (ThePie* tile = TileInCell(cell)) tile->Object().GetComponentsInChildren(channels);
  return channels;
}

// The channels of a tile that show the glow now.
bool Glows(const char* cell) {
  for (PipeExtend* channel : ChannelsOf(cell))
    if (channel->glow && channel->glow->Object().ActiveSelf()) return true;
  return false;
}

class PlayAidsTest : public GameDataTest {
 public:
  void Start(Engine& engine, HeadlessHost& host) {
    engine.Rng().Seed(7);
    RegisterContent(engine);
    InstallAdOverlays();
    SetPlayStartLevel(2);
    engine.LoadScene(kPlaySceneName);
    host.RunSeconds(1.8f);  // past the intro
    ASSERT_NE(TileInCell("1-0"), nullptr);
  }
  void Keys(HeadlessHost& host, const std::string& script) {
    std::string why;
    ASSERT_TRUE(PlayReplay(host, script, &why)) << why;
  }
  // The tile at 1-0 under the board cursor (row 1, column 0).
  void CursorOnOneZero(HeadlessHost& host) { Keys(host, "0 key Down\n"); }
  int Taps() const { return LevelScore::Current() ? LevelScore::Current()->Taps() : -1; }
};

TEST_F(PlayAidsTest, EachPressTurnsTheTileItsWayAndCountsOneTap) {
  struct Case {
    const char* name;
    std::function<void(PlayAidsTest&, HeadlessHost&)> press;
    int quarters;  // clockwise is -1 (angles fall clockwise)
  };
  const Case cases[] = {
      {"left click", [](PlayAidsTest&, HeadlessHost& h) { h.Tap(ScreenOf("1-0")); }, -1},
      {"right click", [](PlayAidsTest&, HeadlessHost& h) { h.SecondaryTap(ScreenOf("1-0")); }, +1},
      {"replayed right click", [](PlayAidsTest& t, HeadlessHost& h) {
         Vec2 p = ScreenOf("1-0");
         t.Keys(h, "0 rtap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
       }, +1},
      {"Space on the cursor", [](PlayAidsTest& t, HeadlessHost& h) { t.CursorOnOneZero(h); t.Keys(h, "0 key Space\n"); }, -1},
      {"Shift+Space on the cursor", [](PlayAidsTest& t, HeadlessHost& h) { t.CursorOnOneZero(h); t.Keys(h, "0 key Shift+Space\n"); }, +1},
      // Two clicks reaching one frame: the right one turns the tile its way; the left one finds
      // it turning and adds nothing.
      {"right then left click in one frame", [](PlayAidsTest&, HeadlessHost& h) {
         Vec2 p = ScreenOf("1-0");
         Input& input = Engine::Current().GetInput();
         for (int button : {1, 0}) {
           input.Queue({InputEvent::Type::PointerDown, p, Key::Other, button});
           input.Queue({InputEvent::Type::PointerUp, p, Key::Other, button});
         }
         h.RunFrames(1);
       }, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(Start(engine, host));
    const int before = QuarterOf("1-0"), taps = Taps();
    c.press(*this, host);
    host.RunFrames(12);
    EXPECT_EQ(QuarterOf("1-0"), ((before + c.quarters) % 4 + 4) % 4);
    EXPECT_EQ(Taps(), taps + 1);
    // At rest on one of 0 .. -270 whichever way it went: the correctness rule reads exact angles.
    float rest = TileInCell("1-0")->currentRotation;
    EXPECT_TRUE(rest == 0 || rest == -90 || rest == -180 || rest == -270 || rest == 90) << rest;
    EXPECT_FALSE(TileInCell("1-0")->isRotate);
  }
}

TEST_F(PlayAidsTest, ARightClickPressesNoButtonAndNoTileUnderAPopup) {
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NO_FATAL_FAILURE(Start(engine, host));
  Button* pause = MenuGamePlay::Instance()->buttonPause.Get();
  ASSERT_NE(pause, nullptr);
  host.SecondaryTap(ScreenPointOf(pause->Object()));
  host.RunFrames(3);
  EXPECT_FALSE(Showing<PopupPause>()) << "a right click is no click";
  host.Tap(ScreenPointOf(pause->Object()));
  ASSERT_TRUE(RunUntil(host, [] { return Showing<PopupPause>(); }, 1));
  host.RunSeconds(0.5f);
  const int before = QuarterOf("1-0");
  host.SecondaryTap(ScreenOf("1-0"));  // under the pause card's shade
  host.RunFrames(12);
  EXPECT_EQ(QuarterOf("1-0"), before);
  EXPECT_TRUE(Showing<PopupPause>());
}

TEST_F(PlayAidsTest, UndoByButtonOrKeyTurnsTheNewestTurnBackAnimatedAndCostsATap) {
  struct Case {
    const char* name;
    std::function<void(PlayAidsTest&, HeadlessHost&)> undo;
  };
  const Case cases[] = {
      {"button", [](PlayAidsTest&, HeadlessHost& h) {
         std::string why;
         ASSERT_TRUE(Reachable(*Undo()->button, &why)) << why;
         h.Tap(ScreenPointOf(Undo()->button->Object()));
       }},
      {"Ctrl+Z", [](PlayAidsTest& t, HeadlessHost& h) { t.Keys(h, "0 key Ctrl+Z\n"); }},
      {"Backspace", [](PlayAidsTest& t, HeadlessHost& h) { t.Keys(h, "0 key Backspace\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(Start(engine, host));
    EXPECT_FALSE(Undo()->button->interactable) << "nothing to undo at the start";
    const int start = QuarterOf("1-0");
    host.SecondaryTap(ScreenOf("1-0"));  // counter-clockwise
    host.RunFrames(12);
    host.Tap(ScreenOf("2-0"));  // clockwise, another tile
    host.RunFrames(12);
    const int oneZero = QuarterOf("1-0"), twoZero = QuarterOf("2-0"), taps = Taps();
    ASSERT_TRUE(Undo()->button->interactable);

    c.undo(*this, host);  // 2-0 goes back counter-clockwise
    host.RunFrames(4);
    float mid = TileInCell("2-0")->Object().Rotation();
    EXPECT_NE(std::fmod(std::fabs(mid), 90.0f), 0.0f) << "the turn back is animated";
    host.RunFrames(10);
    EXPECT_EQ(QuarterOf("2-0"), (twoZero + 1) % 4);
    EXPECT_EQ(QuarterOf("1-0"), oneZero);
    EXPECT_EQ(Taps(), taps + 1) << "an undo costs what a turn costs";

    c.undo(*this, host);  // then 1-0, back clockwise to where it started
    host.RunFrames(14);
    EXPECT_EQ(QuarterOf("1-0"), start);
    EXPECT_FALSE(Undo()->button->interactable) << "the history is empty";
    c.undo(*this, host);
    host.RunFrames(14);
    EXPECT_EQ(QuarterOf("1-0"), start) << "an empty history undoes nothing";
  }
}

TEST_F(PlayAidsTest, UndoAfterTheWinOrTheCleanerDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(HeadlessHost&)> irreversible;
  };
  const Case cases[] = {
      {"win", [](HeadlessHost& h) {
         SolveByTaps(h);
         h.RunFrames(2);
         ASSERT_TRUE(LevelMN::Instance()->completed);
       }},
      {"cleaner", [](HeadlessHost& h) {
         CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, 1000);
         std::string why;
         ASSERT_TRUE(TapButton(h, "Clean", &why)) << why;
         h.RunFrames(3);
         ASSERT_EQ(TileInCell("1-0"), nullptr) << "the cleaner took the spare tiles";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    HeadlessHost host(engine);
    ASSERT_NO_FATAL_FAILURE(Start(engine, host));
    host.SecondaryTap(ScreenOf("1-2"));  // a path tile, turned before
    host.RunFrames(12);
    // The path's tiles stay through both (the win removes the spare ones).
    const Ref<ThePie> path[] = {Ref<ThePie>(TileInCell("1-2")), Ref<ThePie>(TileInCell("2-2"))};
    ASSERT_NO_FATAL_FAILURE(c.irreversible(host));
    std::vector<float> angles;
    for (const Ref<ThePie>& tile : path) {
      ASSERT_TRUE(tile);
      angles.push_back(tile->Object().Rotation());
    }
    const int taps = Taps();
    EXPECT_FALSE(Undo()->button->interactable);
    Keys(host, "0 key Ctrl+Z\n0 key Backspace\n");
    host.Tap(ScreenPointOf(Undo()->button->Object()));
    host.RunFrames(14);
    std::vector<float> after;
    for (const Ref<ThePie>& tile : path) after.push_back(tile ? tile->Object().Rotation() : 1234.0f);
    EXPECT_EQ(after, angles);
    EXPECT_EQ(Taps(), taps);
  }
}

TEST_F(PlayAidsTest, TheGlowFollowsTheJoinedPipesAndGivesWayToTheWaterAtTheWin) {
  Engine engine;
  HeadlessHost host(engine);
  ASSERT_NO_FATAL_FAILURE(Start(engine, host));
  ASSERT_EQ(QuarterOf("1-2") % 2, 0) << "the scramble leaves 1-2 across the water's way";
  EXPECT_FALSE(Glows("1-2"));

  host.Tap(ScreenOf("1-2"));  // now along it: joined to the valve
  host.RunFrames(12);
  EXPECT_TRUE(Glows("1-2"));
  EXPECT_TRUE(Glows("0-2")) << "the valve's outlet glows with what it feeds";
  EXPECT_FALSE(Glows("2-2"));
  EXPECT_FALSE(Glows("1-0"));
  Shot(host, "aids-glow");

  // The colour-blind look, switched over the level: the board takes it at once.
  PlayAidSettings::SetColourBlind(true);
  host.RunFrames(1);
  EXPECT_EQ(ChannelsOf("1-2").front()->glow->color, WaterLook(true).glow);
  Shot(host, "aids-colour-blind");
  PlayAidSettings::SetColourBlind(false);
  EXPECT_EQ(ChannelsOf("1-2").front()->glow->color, WaterLook(false).glow);

  host.SecondaryTap(ScreenOf("1-2"));  // across again
  host.RunFrames(12);
  EXPECT_FALSE(Glows("1-2"));
  EXPECT_FALSE(Glows("0-2"));

  PlayAidSettings::SetGlow(false);  // as the settings switch does
  host.Tap(ScreenOf("1-2"));
  host.RunFrames(12);
  EXPECT_FALSE(Glows("1-2")) << "switched off";
  PlayAidSettings::SetGlow(true);
  EXPECT_TRUE(Glows("1-2")) << "switched on over the level: at once";

  // The win: the water's own run, with no glow left over it. (Tiles are held from before: the
  // board is re-laid for the end card.)
  std::vector<Ref<PipeExtend>> path;
  for (const char* cell : {"0-2", "1-2", "2-2"})
    for (PipeExtend* channel : ChannelsOf(cell)) path.emplace_back(channel);
  SolveByTaps(host);
  host.RunSeconds(0.2f);
  ASSERT_TRUE(LevelMN::Instance()->completed);
  for (const Ref<PipeExtend>& channel : path) {
    ASSERT_TRUE(channel);
    EXPECT_FALSE(channel->glow && channel->glow->Object().ActiveSelf());
  }
  EXPECT_TRUE(path.back()->clothes && path.back()->clothes->ActiveSelf()) << "2-2 carries the water";
}

}  // namespace
}  // namespace ws
