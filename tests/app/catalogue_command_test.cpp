// wellspring catalogue on copies in a temporary folder: check reports every error and exits 1;
// the designer commands write what they should in the house layout; a file with errors is left
// alone; a write into a read-only folder fails and leaves the old file; bad command lines exit 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Game.h"
#include "app/Subcommands.h"
#include "economy/ShopCatalogue.h"
#include "engine/ui/Sprite.h"
#include "support/TestServices.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Drives the catalogue subcommand inside the test process and judges it by exit code, printed text
// and the file it leaves. SetUp prepares the copies, Args appends the path options, and Run
// collects the code and both streams. Sprite paths still resolve against the shipped asset folder,
// so the entries used must name art that exists there. Commands in one test act on the same copy
// in turn, so a later one sees what an earlier one wrote.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class CatalogueCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    assets = Sprites::AssetDir();
    dir = TestDataDir();
    pipes = dir / "pipe_skins.json";
    backgrounds = dir / "backgrounds.json";
    fs::copy_file(assets + "/" + kPipeCatalogueFile, pipes);
    Json bg = Json::parse(ReadFile(assets + "/" + kBackgroundCatalogueFile));
    // Json::array makes a list of one. Plain braces around a single value can copy the value
    // itself instead, depending on the compiler.
    bg["items"] = Json::array({bg["items"][0]});  // the lagoon alone, whatever else is shipped
    // Both lists start out of name order, so the sort commands have something to change:
    // background belongs before board_plane, and coin before icon.
    bg["backgrounds"] = {"art/board_plane.svg", "art/background.svg"};
    bg["backgroundIcons"] = {"art/icon.svg", "art/coin.svg"};
    WriteFile(backgrounds, bg.dump(2) + "\n");
  }
  // Both streams are captured and collected even when the caller passes no pointers, because a
  // capture has to be ended before the next one can begin. If RunSubcommand gives no code the
  // result is -1, which matches no exit code expected here.
  int Run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    args.insert(args.begin(), "catalogue");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::optional<int> code = RunSubcommand(args);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string complained = ::testing::internal::GetCapturedStderr();
    if (out) *out = printed;
    if (err) *err = complained;
    return code.value_or(-1);
  }
  std::vector<std::string> On(const fs::path& file) { return {"--file", file.string(), "--assets", assets}; }
  // The path options go after the words, so the command words keep their positions.
  std::vector<std::string> Args(std::vector<std::string> words, const fs::path& file) {
    for (auto& a : On(file)) words.push_back(a);
    return words;
  }
  std::string assets;
  fs::path dir, pipes, backgrounds;
};

TEST_F(CatalogueCommand, CheckPassesTheShippedFilesAndReportsEveryErrorOfABrokenOne) {
  std::string out, err;
  // Without --file and --assets, the command has to find both shipped catalogues by itself.
  EXPECT_EQ(Run({"check"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("pipe_skins.json: ok, "), std::string::npos) << out;
  EXPECT_NE(out.find("backgrounds.json: ok, "), std::string::npos) << out;

  Json broken = Json::parse(ReadFile(pipes));
  // Both mistakes are put in the same item, so finding two messages shows that the check goes on
  // after the first error.
  broken["items"][0]["cost"] = -3;
  broken["items"][0]["pipeFulls"][1] = "../../etc/passwd";
  WriteFile(pipes, broken.dump(2));
  EXPECT_EQ(Run(Args({"pipes", "check"}, pipes), &out, &err), 1);
  EXPECT_NE(err.find("item \"0\": cost:"), std::string::npos) << err;
  EXPECT_NE(err.find("item \"0\": pipeFulls[1]:"), std::string::npos) << err;
  EXPECT_NE(err.find(": 2 errors"), std::string::npos) << err;
}

TEST_F(CatalogueCommand, PipesGenerateWritesSevenRecordsThatTheGameRefusesUntilFilled) {
  std::string out, err;
  ASSERT_EQ(Run(Args({"pipes", "generate"}, pipes), &out, &err), 0) << err;
  EXPECT_NE(out.find("pipeFulls are empty"), std::string::npos) << out;
  const std::string text = ReadFile(pipes);
  Json doc = Json::parse(text);
  // Parsing and dumping again gives two-space indentation, and ordered_json keeps the keys in file
  // order. Equality therefore also proves that there is exactly one newline at the end.
  EXPECT_EQ(text, doc.dump(2) + "\n");  // the house layout
  ASSERT_EQ(doc["items"].size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const Json& item = doc["items"][i];
    EXPECT_EQ(item["key"], std::to_string(i));
    EXPECT_EQ(item["type"], "RewardAds");
    EXPECT_EQ(item["cost"], 0);
    EXPECT_EQ(item["pipeEmptys"], doc["pipeEmptys"]);
    EXPECT_TRUE(item["pipeFulls"].empty());
  }
  EXPECT_EQ(Run(Args({"pipes", "check"}, pipes), &out, &err), 1);
  // Item 6 is the last of the seven, so its message shows that the check reached the end of the
  // list.
  EXPECT_NE(err.find("item \"6\": pipeFulls: has 0 sprites"), std::string::npos) << err;
  // Empty pipeFulls fail the check but must not block generate, or one run would shut the designer
  // out of the next.
  EXPECT_EQ(Run(Args({"pipes", "generate"}, pipes), &out, &err), 0) << "a generated file can be generated again: " << err;
}

TEST_F(CatalogueCommand, BackgroundCommandsAppendAndSortAsTheDesignerAsks) {
  std::string out, err;
  // Sorting comes first because generate pairs the two lists by position. Unsorted, position 1
  // would hold background.svg and coin.svg instead of the pair expected below.
  ASSERT_EQ(Run(Args({"backgrounds", "sort-bg"}, backgrounds), &out, &err), 0) << err;
  ASSERT_EQ(Run(Args({"backgrounds", "sort-icons"}, backgrounds), &out, &err), 0) << err;
  Json doc = Json::parse(ReadFile(backgrounds));
  EXPECT_EQ(doc["backgrounds"], Json({"art/background.svg", "art/board_plane.svg"}));
  EXPECT_EQ(doc["backgroundIcons"], Json({"art/coin.svg", "art/icon.svg"}));

  ASSERT_EQ(Run(Args({"backgrounds", "generate"}, backgrounds), &out, &err), 0) << err;
  const std::string text = ReadFile(backgrounds);
  doc = Json::parse(text);
  EXPECT_EQ(text, doc.dump(2) + "\n");
  // One kept item plus two new pairs makes three. The pair at list position 1 lands in items[2],
  // since the kept item takes the first place.
  ASSERT_EQ(doc["items"].size(), 3u);
  EXPECT_EQ(doc["items"][0]["name"], "Lagoon");  // kept
  const Json& second = doc["items"][2];
  EXPECT_EQ(second["key"], "2");
  EXPECT_EQ(second["type"], "Coin");
  EXPECT_EQ(second["cost"], 15000);
  EXPECT_EQ(second["background"], "art/board_plane.svg");
  EXPECT_EQ(second["icon"], "art/icon.svg");
  EXPECT_EQ(Run(Args({"backgrounds", "check"}, backgrounds), &out, &err), 0) << err;
}

TEST_F(CatalogueCommand, AFileWithErrorsOrAnUnwritableFolderIsLeftAsItWas) {
  std::string out, err;
  WriteFile(backgrounds, "{\"items\": [}");
  EXPECT_EQ(Run(Args({"backgrounds", "generate"}, backgrounds), &out, &err), 1);
  EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(backgrounds), "{\"items\": [}");

  // Root writes anywhere: the child gives root up before it tries.
  fs::create_directory(dir / "ro");
  const fs::path locked = dir / "ro" / "pipe_skins.json";
  fs::copy_file(pipes, locked);
  const std::string before = ReadFile(locked);
  // The folder can still be read and entered but takes no new entries. This has to follow the copy
  // above, which needs to write there.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // After the child changes user it must still pass through the parent folder to reach the locked
  // one. The add option keeps the permissions already set.
  fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because a process that has given up root may no longer change
    // it. Exit code 3 keeps a failed setup apart from the command's own 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::optional<int> code = RunSubcommand({"catalogue", "pipes", "generate", "--file", locked.string(), "--assets", assets});
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // output buffers a second time.
    _exit(code.value_or(-1));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(locked), before);
  // Write permission is given back so that the folder's contents can be deleted later.
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

// The game reads the catalogues before it touches the data folder, and stops on a broken one.
TEST_F(CatalogueCommand, TheGameDoesNotStartWithABrokenCatalogue) {
  const fs::path broken = dir / "assets";
  fs::create_directories(broken / "shop");
  WriteFile(broken / kPipeCatalogueFile, ReadFile(pipes));
  Json bg = Json::parse(ReadFile(assets + "/" + kBackgroundCatalogueFile));
  bg["items"][0]["type"] = "Gift";
  WriteFile(broken / kBackgroundCatalogueFile, bg.dump(2));
  std::string err;
  ::testing::internal::CaptureStderr();
  const int code = RunGame({"--headless", "--frames", "1", "--assets", broken.string(), "--data-dir", (dir / "data").string()});
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("backgrounds.json: item \"0\": type:"), std::string::npos) << err;
  // The pipe file itself is an unchanged copy; it fails because this folder holds no art. Seeing
  // both messages from one start shows that the game reads the second catalogue even when the
  // other is broken.
  EXPECT_NE(err.find("pipe_skins.json: item \"0\": pipeEmptys[0]:"), std::string::npos) << "its sprites are not in that folder";
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CatalogueCommand, BadCommandLinesExitTwo) {
  // The empty list stands for the bare word catalogue, and sort-bg is refused under pipes because
  // it belongs to backgrounds.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"pipes"}, {"pipes", "sort-bg"}, {"backgrounds", "shuffle"}, {"check", "--bogus"}, {"check", "--file"},
           {"a", "b", "c"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args), 2);
  }
}

}  // namespace
}  // namespace ws
