// The command line: every option, and the errors that exit with code 2.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Game.h"

namespace ws {
namespace {

TEST(CommandLine, ParsesEveryOption) {
  auto r = ParseCommandLine({"--headless", "--frames", "3", "--screenshot", "g.png", "--data-dir", "/tmp/d", "--seed",
                             "42", "--log", "l.txt", "--assets", "/a", "--size", "1080x2400"});
  ASSERT_TRUE(r.ok()) << r.error;
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 3);
  EXPECT_EQ(*o.screenshot, "g.png");
  EXPECT_EQ(*o.dataDir, "/tmp/d");
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(*o.logFile, "l.txt");
  EXPECT_EQ(*o.assetDir, "/a");
  EXPECT_EQ(o.windowWidth, 1080);
  EXPECT_EQ(o.windowHeight, 2400);
}

TEST(CommandLine, RejectsWhatItDoesNotUnderstandWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  };
  for (const Case& c : std::vector<Case>{
           {{"--bogus"}, "unknown option '--bogus'"},
           {{"--frames"}, "needs a value"},
           {{"--frames", "0"}, "from 1 to"},
           {{"--frames", "3x"}, "not '3x'"},
           {{"--frames", "9223372036854775808"}, "from 1 to 9223372036854775807, not '9223372036854775808'"},
           {{"--frames", "99999999999999999999999"}, "from 1 to 9223372036854775807"},
           {{"--frames", "-4294967295"}, "from 1 to"},
           {{"--seed", "-1"}, "non-negative"},
           {{"--size", "10x10"}, "WIDTHxHEIGHT"},
           {{"play"}, "unknown option 'play'"},
           {{"--replay"}, "needs a value"},
           {{"--record", "r.replay", "--headless"}, "cannot be used with --headless"},
           {{"--record", "r.replay", "--replay", "p.replay"}, "cannot be used together"},
       }) {
    auto r = ParseCommandLine(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
  }
}

// Frame counts are 64-bit: a count past 2^32 is kept as given, not wrapped to a small one.
TEST(CommandLine, FrameCountsPast32BitsAreKept) {
  for (long long n : {4294967296LL + 5, 99999999999999LL, kMaxFrames}) {
    auto r = ParseCommandLine({"--headless", "--frames", std::to_string(n)});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(*r.options.frames, n);
  }
}

TEST(CommandLine, UnknownOptionExitsWithCodeTwoHelpAndVersionWithZero) {
  EXPECT_EQ(RunGame({"--nope"}), 2);
  EXPECT_EQ(RunGame({"--headless", "--frames", "9223372036854775808"}), 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame({"--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--screenshot FILE"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("wellspring ") + WELLSPRING_VERSION + "\n");
}

}  // namespace
}  // namespace ws
