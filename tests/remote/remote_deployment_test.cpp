// The deployment file: what it refuses and that no refusal, in the game's log or in the
// operator's tool, ever quotes the key or IV it holds. The tool runs as a child process.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "remote/RemoteDeployment.h"
#include "remote/RemoteSettingsSetup.h"
#include "tools/settings/SettingsServer.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Distinct halves, so a quote of either part of a split key is caught.
const std::string kKeyHead = "SECRETKEYHEAD-0123";
const std::string kKeyTail = "SECRETKEYTAIL-";
const std::string kKey = kKeyHead + kKeyTail;  // 32 characters
const std::string kIv = "SECRETIV-0123456";

// Gives a test its own directory for deployment files, documents and keys. The loader and the tool
// are handed the same path, so both are judged on the same bytes.
class RemoteDeploymentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the X's in the buffer it is given, so the path needs a writable string
    // and dir can be set only after the call.
    std::string made = (fs::temp_directory_path() / "ws_deploy_XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    dir = made;
  }
  void TearDown() override { fs::remove_all(dir); }
  // Binary mode keeps the line breaks exactly as given. The temporary stream closes at the end of
  // its statement, so the text is on disk before the path is handed out. Writing the same name
  // again replaces the file.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Half a key is enough to count: a message that quotes the text up to a bad line break would
  // hold the head alone.
  static bool QuotesASecret(const std::string& text) {
    return text.find(kKeyHead) != std::string::npos || text.find(kKeyTail) != std::string::npos ||
           text.find(kIv) != std::string::npos;
  }
  // Runs the tool (time-limited, so a server that wrongly starts cannot hang the test).
  int RunTool(const std::string& args, std::string* err) {
    const std::string errFile = (dir / "stderr.txt").string();
    // Only stderr is kept, as that is where the tool explains a refusal. When the limit runs out,
    // timeout exits with 124, which matches neither of the codes the tests expect, so a server
    // that started shows up as a failure.
    const std::string cmd = "timeout 5 " WELLSPRING_SETTINGS_TOOL " " + args + " > /dev/null 2> " + errFile;
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    *err = s.str();
    // std::system() returns a wait status, not the exit code. Anything but a normal exit becomes
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir;
};

TEST_F(RemoteDeploymentTest, ABadFileIsRefusedWholeWithoutQuotingItsSecrets) {
  // Adds a good key and IV, so the member under test is the one thing wrong with the file and the
  // secrets are there to be leaked.
  const auto with = [](json j) {
    j["code"] = kKey;
    j["codeiv"] = kIv;
    return j.dump();
  };
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"line break in the key", "{\n  \"codeiv\": \"" + kIv + "\",\n  \"code\": \"" + kKeyHead + "\n" + kKeyTail + "\"\n}",
       "not valid JSON at line 3, column 30"},
      {"unterminated", "{\"code\": \"" + kKey, "not valid JSON at line 1, column 43"},  // the end of the file,
      {"file address", with({{"url", "file:///etc/passwd"}}), "\"url\" must be an http:// or https:// address"},
      {"ftp address", with({{"url", "ftp://settings.example.net/s"}}), "\"url\" must be an http:// or https://"},
      {"no scheme", with({{"url", "settings.example.net/s"}}), "\"url\" must be an http:// or https://"},
      {"negative interval", with({{"hoursInterval", -1}}), "\"hoursInterval\" must be 0 or more hours"},
      {"no connect time-out", with({{"connectTimeoutMs", 0}}), "\"connectTimeoutMs\" must be a positive number"},
      {"negative total time-out", with({{"totalTimeoutMs", -5}}), "\"totalTimeoutMs\" must be a positive number"},
      {"short key", json{{"code", kKeyHead}, {"codeiv", kIv}}.dump(), "\"code\" must be 32 characters"},
      {"key of the wrong type", json{{"code", 5}, {"codeiv", kIv}}.dump(), "code must be text, not number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("deploy.json", c.text);
    auto loaded = LoadRemoteDeployment(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
    EXPECT_FALSE(QuotesASecret(loaded.error())) << loaded.error();
    // The game falls back to the built-in deployment: no address, so no fetch with half a file.
    LogCapture log;
    // No address or hours come from the command line, so an empty url shows that nothing was kept
    // from the refused file.
    RemoteDeployment d = ResolveRemoteDeployment(std::nullopt, {path, std::nullopt, std::nullopt});
    EXPECT_EQ(d.url, "");
    EXPECT_TRUE(log.Contains("using the built-in deployment defaults"));
    for (const LogLine& line : log.Lines()) EXPECT_FALSE(QuotesASecret(line.text)) << line.text;
    // The operator's tool refuses it the same way.
    const std::string doc = Write("doc.json", "{}");
    std::string err;
    // A refused deployment file gives exit code 2; the refused documents and the busy port in the
    // last test give 1.
    EXPECT_EQ(RunTool("encrypt --doc " + doc + " --config " + path, &err), 2);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_FALSE(QuotesASecret(err)) << err;
  }
  // Accepted: http and https addresses, interval 0.
  for (const char* url : {"https://settings.example.net/s", "HTTP://127.0.0.1:8080/s"}) {
    // The scheme is accepted in capitals and the address is kept as written. Interval 0 is the
    // lowest value allowed, next to the refused -1.
    auto loaded = LoadRemoteDeployment(Write("deploy.json", with({{"url", url}, {"hoursInterval", 0}})));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().url, url);
  }
}

TEST_F(RemoteDeploymentTest, CommandLineOverridesOutsideTheRulesAreIgnoredWithAReason) {
  const std::string path = Write("deploy.json", json{{"url", "https://settings.example.net/s"}}.dump());
  LogCapture log;
  RemoteDeployment d = ResolveRemoteDeployment(std::nullopt, {path, std::string("file:///etc/passwd"), -3});
  EXPECT_EQ(d.url, "https://settings.example.net/s");
  // The file sets only url, so 24 is the default, and the refused -3 leaves it in place.
  EXPECT_EQ(d.hoursInterval, 24);
  EXPECT_TRUE(log.Contains("--settings-url must be an http:// or https:// address"));
  EXPECT_TRUE(log.Contains("--settings-hours must be 0 or more; keeping 24"));
}

TEST_F(RemoteDeploymentTest, TheToolRefusesWhatTheGameWouldRefuse) {
  const std::string key = Write("key", kKey), iv = Write("iv", kIv);
  const std::string keys = " --key-file " + key + " --iv-file " + iv;
  std::string err;
  // A document whose served text passes the game's limit.
  const std::string big = Write("big.json", "{\"GameVersion\": \"\\\"" + std::string(800000, 'v') + "\\\"\"}");
  // Base64 turns 3 bytes into 4 characters, so 800000 bytes become more than 1066000, above
  // 1048576.
  EXPECT_EQ(RunTool("encrypt --doc " + big + keys, &err), 1);
  EXPECT_NE(err.find("above the game's limit of 1048576"), std::string::npos) << err;
  EXPECT_EQ(RunTool("serve --port 0 --doc " + big + keys, &err), 1);
  // A document nested past the limit.
  const std::string deep = Write("deep.json", "{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}");
  // The object and its 100 arrays make 101 levels.
  EXPECT_EQ(RunTool("encrypt --doc " + deep + keys, &err), 1);
  EXPECT_NE(err.find("nested deeper than 64 levels"), std::string::npos) << err;
  // A port another server already listens on.
  const std::string doc = Write("doc.json", "{\"GameSettings\": {}}");
  settings_tool::ServeOptions o;
  o.documentPath = doc;
  settings_tool::SettingsServer first(o, [](const std::string&) {});
  // Port 0 lets the system pick a free port. The first server must live until the end of the test,
  // because it holds the port against both the second server here and the tool's own process.
  const int port = first.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  settings_tool::SettingsServer second(o, [](const std::string&) {});
  EXPECT_EQ(second.Bind("127.0.0.1", port), -1);
  EXPECT_EQ(second.BindError(), "the port is in use (another server listens on it)");
  EXPECT_EQ(RunTool("serve --port " + std::to_string(port) + " --doc " + doc + keys, &err), 1);
  EXPECT_NE(err.find("the port is in use"), std::string::npos) << err;
}

}  // namespace
}  // namespace ws
