// The command line: every option, and the errors that exit with code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "app/CommandLine.h"
#include "app/Game.h"

namespace ws {
namespace {

// Checks command lines at three depths. ParseCommandLine is called directly for values and
// messages, RunGame runs in the test process for exit codes and printed text, and the separate
// tools run as child processes through RunTool. The tables of bad input pair arguments with a
// fragment of the expected message, so the surrounding wording can change without breaking a row.
// A new option normally needs a parsing check, a refusal row and a place in the help test.
TEST(CommandLine, ParsesEveryOption) {
  auto r = ParseCommandLine({"--headless", "--frames", "3", "--screenshot", "g.png", "--data-dir", "/tmp/d", "--seed",
                             "42", "--log", "l.txt", "--assets", "/a", "--size", "1080x2400"});
  // The test stops here on failure, because the lines below read a value that exists only after a
  // successful parse.
  ASSERT_TRUE(r.ok()) << r.error();
  const Options& o = r.value();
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
  // The number rows sit on edges where a careless conversion would pass. 9223372036854775808 is
  // one more than a signed 64-bit integer holds, and -4294967295 cut to 32 unsigned bits becomes
  // 1, a valid frame count. 3x starts with a valid number, so the whole word has to be read. In
  // the grid rows, 17x5 has one row too many and 0x5 has none.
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
           {{"--editor", "--grid", "17x5"}, "ROWSxCOLUMNS, 1 to 16 rows and 1 to 12 columns, not '17x5'"},
           {{"--editor", "--grid", "0x5"}, "ROWSxCOLUMNS"},
           {{"--file", "a.txt"}, "add --editor"},
           {{"--grid", "5x5"}, "add --editor"},
           {{"--editor", "--level", "3", "--file", "a.txt"}, "not both"},
           {{"--size", "6x5"}, "the editor's board size is --grid 6x5"},
       }) {
    auto r = ParseCommandLine(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error().find(c.fragment), std::string::npos) << r.error();
  }
}

TEST(CommandLine, EditorOptions) {
  auto r = ParseCommandLine({"--editor", "--grid", "6x5", "--out", "d", "--file", "f.txt"});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().editor);
  // A grid is written rows first, so 6x5 gives the pair (6, 5). The window size is the other way
  // round, with width before height.
  EXPECT_EQ(r.value().editorGrid, std::make_pair(6, 5));
  EXPECT_EQ(*r.value().editorOut, "d");
  EXPECT_EQ(*r.value().editorFile, "f.txt");
  EXPECT_EQ(r.value().windowWidth, 540);  // --size still means the window
}

// Frame counts are 64-bit: a count past 2^32 is kept as given, not wrapped to a small one.
TEST(CommandLine, FrameCountsPast32BitsAreKept) {
  // Cut to 32 bits, the first count would become 5, which is in range and would pass without an
  // error. The last is the largest count allowed, so the limit itself must be accepted.
  for (long long n : {4294967296LL + 5, 99999999999999LL, kMaxFrames}) {
    auto r = ParseCommandLine({"--headless", "--frames", std::to_string(n)});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r.value().frames, n);
  }
}

TEST(CommandLine, UnknownOptionExitsWithCodeTwoHelpAndVersionWithZero) {
  EXPECT_EQ(RunGame({"--nope"}), 2);
  // The same limit as in the parser's table, tried through RunGame to show that a parse error
  // becomes the exit code.
  EXPECT_EQ(RunGame({"--headless", "--frames", "9223372036854775808"}), 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame({"--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--screenshot FILE"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame({"--version"}), 0);
  // The whole output is compared, so an extra line or a missing newline fails too.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("wellspring ") + WELLSPRING_VERSION + "\n");
}

// The game's subcommands: each usage error exits with 2 and says what was wrong, on stderr.
TEST(CommandLine, SubcommandUsageErrorsExitWithTwoAndAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  };
  // Each crawl row has one thing wrong and the rest in place, so its message can be tied to that
  // mistake. The test creates none of the named files, so the usage error has to be found without
  // their contents.
  for (const Case& c : std::vector<Case>{
           {{"crawl", "--out", "x"}, "no sources given"},
           {{"crawl", "a.txt"}, "--out DIR is required"},
           {{"crawl", "a.txt", "--out"}, "option --out needs a value"},
           {{"crawl", "a.txt", "--out", "x", "--first", "1001"}, "--first needs a level number from 1 to 1000"},
           {{"crawl", "a.txt", "--out", "x", "--bogus"}, "unknown option '--bogus'"},
           {{"check-levels"}, "usage: wellspring check-levels DIR"},
           {{"check-levels", "a", "b"}, "usage: wellspring check-levels DIR"},
           {{"check-levels", "--bogus"}, "usage: wellspring check-levels DIR"},
           {{"render-levels", "dir"}, "a level folder and --out FILE are needed"},
           {{"render-levels", "dir", "--out", "s.png", "--count", "0"}, "--count needs a whole number of at least 1"},
           {{"render-levels", "dir", "--out", "s.png", "--from", "x"}, "--from needs a whole number of at least 1"},
           {{"render-levels", "dir", "other", "--out", "s.png"}, "unexpected 'other'"},
           {{"settings"}, "usage: wellspring settings --show"},
           {{"settings", "--show", "--bogus"}, "unknown option --bogus"},
           {{"settings", "--show", "--settings-hours", "-1"}, "--settings-hours needs a whole number of hours of at least 0, not '-1'"},
           {{"settings", "--show", "--data-dir"}, "option --data-dir needs a value"},
       }) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(c.args), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
  }
}

// What a tool prints and the code it exits with, run as a child process.
struct ToolRun {
  // Stays -1 when the tool could not be started, so a failed launch cannot pass for an expected
  // exit code.
  int code = -1;
  std::string output;  // stdout and stderr together
};

// The line goes through a shell, which splits it into words and joins stderr to stdout. An
// argument with spaces would need its own quotes.
ToolRun RunTool(const std::string& commandLine) {
  ToolRun run;
  std::FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads until fread returns 0 and appends just the bytes received: 5000 bytes arrive as 4096 and
  // then 904. Draining the pipe before pclose also keeps the tool from being cut off while it is
  // still writing.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  // pclose waits for the child and returns a wait status, not the exit code. On Linux an exit with
  // 2 arrives as 512, which the next line unpacks; a tool ended by a signal has no exit code and
  // gives -1.
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CommandLine, ToolUsageErrorsExitWithTwoAndAReason) {
  const std::string levelgen = WELLSPRING_LEVELGEN_TOOL, settings = WELLSPRING_SETTINGS_TOOL,
                    sounds = WELLSPRING_SOUND_PREVIEW_TOOL;
  struct Case {
    std::string args;
    std::string fragment;
  };
  // Some rows fail only in combination: --first 1000 with --count 2 would need level 1001. nan
  // needs care because its comparisons with 0 and 1 are both false, so a test for too small or too
  // large would let it through. 65536 is one past the highest port.
  for (const Case& c : std::vector<Case>{
           {levelgen + " --seed 1 --count 2", "--seed, --count and --out are required"},
           {levelgen + " --seed -1 --count 2 --out o", "--seed needs a non-negative whole number"},
           {levelgen + " --seed 1 --count 1001 --out o", "--count needs 1 to 1000"},
           {levelgen + " --seed 1 --count 2 --out o --from nan", "--from needs a difficulty from 0 to 1"},
           {levelgen + " --seed 1 --count 2 --out o --to 1.5", "--to needs a difficulty from 0 to 1"},
           {levelgen + " --seed 1 --count 2 --out o --curve steep", "--curve is linear or smooth"},
           {levelgen + " --seed 1 --count 2 --out o --first 1000", "level numbers end at 1000"},
           {levelgen + " --seed 1 --count 2 --out o --what 3", "unknown option '--what'"},
           {settings, "no command"},
           {settings + " sign", "unknown command sign"},
           {settings + " encrypt --doc a --doc b", "--doc given twice"},
           {settings + " encrypt --doc", "option --doc needs a value"},
           {settings + " decrypt --in f --port 1", "--port is not an option of decrypt"},
           {settings + " serve --doc f --port 65536", "--port wants a number from 0 to 65535"},
           {sounds + " --out", "option --out needs a value"},
           {sounds + " extra", "unknown option 'extra'"},
       }) {
    SCOPED_TRACE(c.args);
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_NE(run.output.find(c.fragment), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
  }
  // A mistyped key option is named without the key written after '='.
  ToolRun typo = RunTool(settings + " encrypt --doc f --key-hx=00112233445566778899aabbccddeeff");
  EXPECT_EQ(typo.code, 2);
  EXPECT_NE(typo.output.find("unknown option --key-hx"), std::string::npos) << typo.output;
  // Searching for just the first ten digits also catches a message that prints a shortened key.
  EXPECT_EQ(typo.output.find("0011223344"), std::string::npos) << typo.output;
}

// Every option and subcommand is in the help, each on one line with its help text.
TEST(CommandLine, HelpListsEveryOptionAndSubcommandOnItsOwnLine) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunGame({"--help"}), 0);
  const std::string help = testing::internal::GetCapturedStdout();
  // The subcommand names are matched with their indentation and a following space, so a mention
  // inside a sentence does not count easily. The --replay row includes its newline, which proves
  // that even this long text is not wrapped.
  for (const char* line : {"--frames N", "--size WxH", "--settings-config FILE", "--ads-demo", "--record FILE",
                           "--replay FILE           play the input written in FILE (docs/replay.md); headless runs stop at its end, a window stays open\n",
                           "  crawl ", "  check-levels ", "  render-levels ", "  settings "})
    EXPECT_NE(help.find(line), std::string::npos) << line;
  testing::internal::CaptureStdout();
  // The subcommand has to answer --help itself, with its own options and exit code 0, although no
  // sources are given.
  ASSERT_EQ(RunGame({"crawl", "--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--design-angles         turn each tile"), std::string::npos);
}

}  // namespace
}  // namespace ws
