// Replay files: what a malformed file is refused with, what a failed step ends the run with, a
// replay that wins level 1 in the headless game, the same run twice from the same seed, and a
// recorded window session read back as the replay it was written as.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "app/Replay.h"
#include "engine/host/WindowHost.h"
#include "foundation/CurrencySystem.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("wellspring-replay-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);  // `shot` files are relative to the current folder
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // The game's exit code and what it wrote to stderr.
  int Run(const std::vector<std::string>& args, std::string* err) {
    ::testing::internal::CaptureStderr();
    int code = RunGame(args);
    *err = ::testing::internal::GetCapturedStderr();
    return code;
  }
  fs::path dir, previous;
};

TEST(ReplayParse, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    std::string text;
    int line;
    std::string fragment;
  };
  const Case cases[] = {
      {"tap 1 2\n", 1, "frames to wait"},
      {"# fine\n-1 tap 1 2\n", 2, "frames to wait"},
      {"1000001 quit\n", 1, "frames to wait"},
      {"0\n", 1, "an action follows"},
      {"0 quit\n\n0 jump\n", 3, "unknown action 'jump'"},
      {"0 tap 1\n", 1, "tap takes X Y"},
      {"0 tap 10 -3\n", 1, "from 0 to 8192"},
      {"0 tap 10 nan\n", 1, "from 0 to 8192"},
      {"0 press Next\n", 1, "in quotes"},
      {"0 press \"Next\n", 1, "no closing"},
      {"0 press \"\"\n", 1, "in quotes"},
      {"0 key Spacebar\n", 1, "unknown key 'Spacebar'"},
      {"0 key Hyper+Tab\n", 1, "unknown key"},
      {"0 drag 1 2 3 4\n", 1, "X1 Y1 X2 Y2 FRAMES"},
      {"0 drag 1 2 3 4 0\n", 1, "FRAMES from 1"},
      {"0 cell 23\n", 1, "ROW-COLUMN"},
      {"0 cell 1-100\n", 1, "ROW-COLUMN"},
      {"0 solve now\n", 1, "takes nothing"},
      {"0 quit\r\n0 shot /tmp/x.png\r\n", 2, "relative path"},
      {"0 shot ../x.png\n", 1, "'..'"},
      {"0 shot a/../../x.png\n", 1, "'..'"},
      {"0 shot x.txt\n", 1, ".png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReplayParseResult r = ParseReplay(c.text, "f.replay");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_NE(r.error().find("f.replay line " + std::to_string(c.line) + ":"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(c.fragment), std::string::npos) << r.error();
  }
}

TEST(ReplayParse, ReadsEveryActionWithCommentsQuotesAndModifiers) {
  ReplayParseResult r = ParseReplay(
      "# a comment\n"
      "  \n"
      "3 tap 10.5 20   # trailing comment\n"
      "0 press \"Say \\\"hi\\\" \xC3\x97\"\n"
      "1 key Shift+Tab\n"
      "0 drag 1 2 3 4 5\n"
      "0 cell 2-3\n"
      "0 solve\n"
      "0 shot shots/end.png\n"
      "0 quit",
      "ok.replay");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = r.value().steps;
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].line, 3);
  EXPECT_EQ(s[0].wait, 3);
  EXPECT_FLOAT_EQ(s[0].from.x, 10.5f);
  EXPECT_EQ(s[1].text, "Say \"hi\" \xC3\x97");
  EXPECT_EQ(EngineKeyFor(s[2].key), Key::PreviousFocus);
  EXPECT_EQ(s[3].frames, 5);
  EXPECT_EQ(s[4].row, 2);
  EXPECT_EQ(s[4].column, 3);
  EXPECT_EQ(s[5].verb, ReplayStep::Verb::Solve);
  EXPECT_EQ(s[6].text, "shots/end.png");
  EXPECT_EQ(s[7].verb, ReplayStep::Verb::Quit);
}

TEST(KeyNames, SdlNamesMapToWhatTheKeyDoes) {
  struct Case {
    const char* name;
    Key key;
    HostKey host;
  };
  const Case cases[] = {
      {"Space", Key::Activate, HostKey::None},         {"Return", Key::Activate, HostKey::None},
      {"Escape", Key::Back, HostKey::None},            {"Left", Key::Left, HostKey::None},
      {"Tab", Key::NextFocus, HostKey::None},          {"Shift+Tab", Key::PreviousFocus, HostKey::None},
      {"F11", Key::Other, HostKey::Fullscreen},        {"Alt+Return", Key::Other, HostKey::Fullscreen},
      {"F12", Key::Other, HostKey::Screenshot},        {"A", Key::Other, HostKey::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<KeyChord> chord = ParseKeyChord(c.name);
    ASSERT_TRUE(chord);
    EXPECT_EQ(EngineKeyFor(*chord), c.key);
    EXPECT_EQ(HostKeyFor(*chord), c.host);
    EXPECT_EQ(ParseKeyChord(KeyChordName(*chord))->code, chord->code);  // names read back
  }
  EXPECT_FALSE(ParseKeyChord("NoSuchKey"));
  EXPECT_FALSE(ParseKeyChord("Shift+"));
}

TEST_F(ReplayRun, AMalformedFileRunsNothingAndExitsTwoNamingTheLine) {
  std::string err;
  std::string file = Write("bad.replay", "0 press \"Levels\"\n0 tap 1\n");
  EXPECT_EQ(Run({"--headless", "--data-dir", (dir / "data").string(), "--replay", file}, &err), 2);
  EXPECT_NE(err.find("bad.replay line 2: tap takes X Y"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "data")) << "the game started before the file was read";
  EXPECT_EQ(Run({"--headless", "--replay", (dir / "missing.replay").string()}, &err), 2);
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
}

TEST_F(ReplayRun, PressOnAButtonThatNeverShowsExitsThreeNamingTheLine) {
  std::string err;
  std::string file = Write("miss.replay", "# home first, the welcome popup over it\n0 press \"Close\"\n30 press \"Levels\"\n0 press \"No such button\"\n0 quit\n");
  EXPECT_EQ(Run({"--headless", "--seed", "1", "--data-dir", (dir / "data").string(), "--replay", file}, &err), 3);
  EXPECT_NE(err.find("miss.replay line 4: no visible, uncovered button showed \"No such button\""), std::string::npos)
      << err;
}

// "press" right after a screen change: the level page's tiles are still flying in, so a tap
// where a tile stands now would land on nothing once taken in. The press waits until the button
// stands still, and the level it opens is then solved.
TEST_F(ReplayRun, APressDuringAScreensEntryWaitsForTheButtonToStandStill) {
  std::string err;
  std::string file = Write("entry.replay", "0 press \"Close\"\n150 press \"Levels\"\n0 press \"1\"\n110 solve\n0 quit\n");
  EXPECT_EQ(Run({"--headless", "--seed", "7", "--data-dir", (dir / "data").string(), "--replay", file}, &err), 0)
      << err;
}

struct EndState {
  int unlocked = -1, coins = -1;
  std::string picture;
};

EndState ReadEndState(const fs::path& data, const fs::path& picture) {
  EndState s;
  PreferenceStore::OpenCurrent(data.string());
  s.unlocked = PlayerPrefManager::Instance().GetUnlockedLevel();
  s.coins = CurrencySystem::GetCurrency(CurrencyType::Currency_Coin);
  PreferenceStore::SetCurrent(nullptr);
  std::ifstream in(picture, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  s.picture = bytes.str();
  return s;
}

// The last level, a nearly full 10 x 7 board, takes far more than 10 s of taps to solve: the
// patience runs from the last tap, not from the step's start. Run in this process (a headless
// run needs nothing of its own process), and the win paid its coins.
TEST_F(ReplayRun, SolveWinsTheLargestBoardThatTakesLongerThanItsPatience) {
  std::string err;
  std::string file = Write("large.replay", "200 solve\n300 shot won.png\n0 quit\n");
  ASSERT_EQ(Run({"--headless", "--seed", "3", "--level", "1000", "--data-dir", (dir / "data").string(), "--replay", file}, &err), 0)
      << err;
  EndState end = ReadEndState(dir / "data", dir / "won.png");
  EXPECT_GT(end.coins, 0) << "the level was not won";
  EXPECT_FALSE(end.picture.empty());
}

TEST_F(ReplayRun, LeavingTheGameFromTheReplayEndsAHeadlessRunThere) {
  std::string err;
  std::string file = Write("leave.replay", "0 press \"Close\"\n30 press \"Levels\"\n0 key Escape\n30 key Escape\n30 press \"Yes\"\n"
                                           "60 shot after.png\n");
  EXPECT_EQ(Run({"--headless", "--seed", "1", "--data-dir", (dir / "data").string(), "--replay", file}, &err), 0) << err;
  EXPECT_FALSE(fs::exists(dir / "after.png")) << "the run went on after the game quit";
}

TEST_F(ReplayRun, AReplayWinsLevelOneHeadlessAndTheSameSeedGivesTheSameRun) {
  // No adverts fill, so nothing that loads on a real-time thread can change the picture.
  Write("ads.json", R"({"defaults": {"banner": {"fill": 0}, "interstitial": {"fill": 0}, "rewarded": {"fill": 0},
                        "native": {"fill": 0}}})");
  std::string file = Write("win.replay",
                           "0 press \"Close\"\n"
                           "30 press \"Levels\"\n"
                           "30 press \"1\"\n"
                           "60 solve\n"
                           "120 shot won-board.png\n"
                           "0 press \"Next\"\n"
                           "60 shot end.png\n");
  EndState runs[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    fs::path data = dir / ("data" + std::to_string(run));
    fs::create_directories(dir / std::to_string(run));
    fs::current_path(dir / std::to_string(run));
    std::string err;
    ASSERT_EQ(Run({"--headless", "--seed", "5", "--data-dir", data.string(), "--ads", (dir / "ads.json").string(),
                   "--replay", file},
                  &err),
              0)
        << err;
    runs[run] = ReadEndState(data, dir / std::to_string(run) / "end.png");
  }
  EXPECT_EQ(runs[0].unlocked, 1) << "level 1 was not won";
  EXPECT_GT(runs[0].coins, 0);
  EXPECT_FALSE(runs[0].picture.empty());
  EXPECT_EQ(runs[1].unlocked, runs[0].unlocked);
  EXPECT_EQ(runs[1].coins, runs[0].coins);
  EXPECT_TRUE(runs[1].picture == runs[0].picture) << "the same replay and seed drew a different end screen";
}

TEST(ReplayRecord, AWindowSessionIsWrittenAsTheReplayThatRepeatsIt) {
  std::string text;
  ReplayRecorder recorder([&text](const std::string& line) { text += line + "\n"; });
  auto at = [](HostInput::Kind k, double seconds, Vec2 p = {}, std::string key = {}) {
    HostInput in{k, p, std::move(key)};
    in.seconds = seconds;
    return in;
  };
  using K = HostInput::Kind;
  // A quick click at 0.5 s, a drag from 1 s to 1.25 s, a key while nothing moves, a click held
  // long, a press the window lost, and the window's close.
  for (const HostInput& in : {at(K::PointerDown, 0.5, {100, 200}), at(K::PointerUp, 0.51, {100, 200}),
                              at(K::PointerDown, 1.0, {400, 500}), at(K::PointerMove, 1.1, {300, 500}),
                              at(K::PointerUp, 1.25, {100, 500}), at(K::Key, 2.0, {}, "Shift+Tab"),
                              at(K::PointerDown, 3.0, {50, 60}), at(K::PointerUp, 3.5, {50, 60}),
                              at(K::PointerDown, 4.0, {1, 1}), at(K::PointerCancel, 4.1), at(K::Quit, 5.0)})
    recorder.Add(in);
  EXPECT_EQ(text,
            "29 tap 100 200\n"   // frame 30: the replay acts in frame 29 + 1
            "28 drag 400 500 100 500 14\n"
            "44 key Shift+Tab\n"
            "59 drag 50 60 50 60 29\n"
            "89 quit\n");
  ReplayParseResult back = ParseReplay(text, "recorded");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value().steps.size(), 5u);
}

}  // namespace
}  // namespace ws
