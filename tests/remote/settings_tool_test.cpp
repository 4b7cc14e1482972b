// The operator's tool: encrypt/decrypt round trips through the tool's functions, and its
// settings server answering the game's real fetch on 127.0.0.1, including its failure modes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GameUtilitiesHelper.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteServerSelf.h"
#include "remote/RemoteSettingsManager.h"
#include "remote/SettingsCipher.h"
#include "remote/SettingsTool.h"
#include "tools/settings/SettingsServer.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace settings_tool;

// 32 and 16 characters. The checks on key length and on hidden secrets further down work with
// these exact values.
const std::string kKey = "tool-key-0123456789abcdefghijklm";
const std::string kIv = "tool-iv-01234567";

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  // As an unsigned value, c >> 4 stays within 0..15; a negative char would index in front of the
  // table.
  for (unsigned char c : bytes) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

fs::path MakeTempDir() {
  std::string made = (fs::temp_directory_path() / "ws_settings_tool_XXXXXX").string();
  // mkdtemp overwrites the X's in the buffer it is given, so the string has to be writable, and
  // afterwards it holds the name of the directory that was made.
  EXPECT_NE(mkdtemp(made.data()), nullptr);
  return made;
}

// The temporary stream closes at the end of the statement, so the tool or the server never reads a
// half-written file.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(SettingsToolTest, EncryptThenDecryptGivesTheDocumentBackWithFilesHexOrDefaults) {
  fs::path dir = MakeTempDir();
  WriteFile(dir / "key", kKey + "\n");  // one trailing line break is not part of the key
  WriteFile(dir / "iv", kIv);
  const std::string doc = R"({"GameSettings": {"coin_reward_per_level": 7, "coin_ice_packs": [1, 2]}, "GameVersion": "\"1.2\""})";

  // The same key and IV by two routes. The key file ends in a line break and the IV file doesn't,
  // so both forms of file are read.
  auto fromFiles = ResolveSecrets({.keyFile = (dir / "key").string(), .ivFile = (dir / "iv").string()});
  auto fromHex = ResolveSecrets({.keyHex = Hex(kKey), .ivHex = Hex(kIv)});
  ASSERT_TRUE(fromFiles.ok()) << fromFiles.error();
  ASSERT_TRUE(fromHex.ok()) << fromHex.error();
  EXPECT_FALSE(fromFiles.value().usedDefaultKey);
  EXPECT_EQ(fromFiles.value().key, kKey);
  EXPECT_EQ(fromHex.value().iv, kIv);

  auto served = EncryptDocument(doc, fromFiles.value());
  ASSERT_TRUE(served.ok()) << served.error();
  EXPECT_EQ(served.value().find_first_of("\r\n"), std::string::npos) << "one line";
  // The key and IV are fixed and CBC adds nothing random, so the same document gives the same text
  // each time.
  EXPECT_EQ(EncryptDocument(doc, fromHex.value()).value(), served.value());
  auto back = DecryptServedText(served.value(), fromHex.value());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), doc);
  // The game's own decoding reads what the tool wrote.
  EXPECT_EQ(settings_cipher::DecodeServedText(served.value(), kKey, kIv).value(), doc);

  // Defaults: the deployment's placeholder key, flagged as such; a deployment file's key wins.
  auto defaults = ResolveSecrets({});
  ASSERT_TRUE(defaults.ok());
  EXPECT_TRUE(defaults.value().usedDefaultKey);
  // Compared with the deployment's own default and not with a copy, so the two can't drift apart.
  EXPECT_EQ(defaults.value().key, RemoteDeployment{}.code);
  WriteFile(dir / "deploy.json", json{{"code", kKey}, {"codeiv", kIv}}.dump());
  auto fromDeployment = ResolveSecrets({.deploymentFile = (dir / "deploy.json").string()});
  ASSERT_TRUE(fromDeployment.ok()) << fromDeployment.error();
  EXPECT_FALSE(fromDeployment.value().usedDefaultKey);
  EXPECT_EQ(DecryptServedText(served.value(), fromDeployment.value()).value(), doc);

  // A wrong key never gives the document back.
  auto wrong = DecryptServedText(served.value(), defaults.value());
  // Either outcome is accepted, because a wrong key can by chance decrypt to something that ends
  // in valid padding, such as a single 0x01.
  EXPECT_TRUE(!wrong.ok() || wrong.value() != doc);

  // Refusals, none of which quote the secret they refuse.
  const std::string badHex = Hex(kKey).substr(0, 62) + "zz";
  // The text has the full 64 digits and only the last two aren't hex, so length can't be the
  // reason for refusing it.
  auto bad = ResolveSecrets({.keyHex = badHex, .ivHex = Hex(kIv)});
  ASSERT_FALSE(bad.ok());
  // Looks for the first 16 digits and not the whole text, so an error that quotes just the start
  // of the key fails as well.
  EXPECT_EQ(bad.error().find(badHex.substr(0, 16)), std::string::npos) << bad.error();
  // 31 bytes give 62 valid hex digits, so this one gets past the digit check and is refused for
  // its length.
  auto shortKey = ResolveSecrets({.keyHex = Hex(kKey.substr(0, 31)), .ivHex = Hex(kIv)});
  ASSERT_FALSE(shortKey.ok());
  EXPECT_NE(shortKey.error().find("32 bytes"), std::string::npos);
  // Two sources for one key are refused even when, as here, they agree.
  EXPECT_FALSE(ResolveSecrets({.keyFile = (dir / "key").string(), .keyHex = Hex(kKey)}).ok());
  EXPECT_FALSE(EncryptDocument("[1, 2]", fromHex.value()).ok()) << "not an object";
  EXPECT_FALSE(EncryptDocument("{\"GameSettings\":", fromHex.value()).ok()) << "not JSON";
  // Eight stars for a 32-character key, so the mask doesn't show its length either.
  EXPECT_EQ(Mask(kKey), "********");
  fs::remove_all(dir);
}

// The tool's server in this process on 127.0.0.1 and the game's fetch as start-up builds it.
class SettingsServeTest : public ::testing::Test {
 protected:
  // The listeners, the current preferences and the data directory are shared by the whole process,
  // so each test replaces what an earlier one left behind.
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    dir = MakeTempDir();
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    HostBridge::SetDataDir(dir.string());
    WriteFile(dir / "doc.json", json{{"GameSettings", {{"coin_reward_per_level", 42}}}}.dump());
  }
  // The order matters. The engine goes first, so that no routine is left waiting on the server,
  // and the server goes before the directory that holds its document.
  void TearDown() override {
    engine.reset();
    StopServer();
    fs::remove_all(dir);
  }
  void StartServer(FailMode fail, int slowMs = 20000) {
    ServeOptions o;
    o.documentPath = (dir / "doc.json").string();
    o.secrets = {kKey, kIv, false};
    o.fail = fail;
    o.slowMs = slowMs;
    server = std::make_unique<SettingsServer>(o, [this](const std::string& line) {
      // The server writes its lines from its own side while the test thread may be reading the
      // log, so both take the mutex.
      std::lock_guard<std::mutex> lock(mutex);
      serverLog += line + "\n";
    });
    // Port 0 lets the system pick a free one. Binding before the thread starts means the port is
    // known by the time Launch builds its URL.
    port = server->Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // The loop below holds the test until the server is listening, so that neither a fetch nor a
    // Stop can get ahead of it.
    listener = std::thread([this] { server->Listen(); });
    while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Does nothing without a server, so TearDown can call it after a test already has. The join
  // comes before the reset because the listener thread is still inside the server object until
  // Listen returns, and because StartServer can't assign to a thread that is still joinable.
  void StopServer() {
    if (!server) return;
    server->Stop();
    listener.join();
    server.reset();
  }
  std::string ServerLog() {
    std::lock_guard<std::mutex> lock(mutex);
    return serverLog;
  }
  // One start of the game. The new engine replaces the old one, so `game` and `manager` from an
  // earlier Launch are no longer valid afterwards.
  void Launch(int hours) {
    engine = std::make_unique<Engine>();
    // Built detached, so the URL, the secrets and the link to the server component are all set
    // before the engine gets the object.
    auto obj = engine->CreateDetached("RemoteSettings");
    game = obj->AddComponent<RemoteServerSelf>();
    game->url = "http://127.0.0.1:" + std::to_string(port) + "/any/path";
    game->hoursInterval = hours;
    game->code = kKey;
    game->codeiv = kIv;
    game->totalTimeoutMs = 300;
    manager = obj->AddComponent<RemoteSettingsManager>();
    manager->remoteServer = Ref<RemoteServerBase>(game);
    engine->Attach(std::move(obj));
    // The sleeps give the network real time to answer; stepping alone would run through the 400
    // frames almost at once. Together they allow at least two seconds, well beyond the 300 ms
    // timeout.
    for (int i = 0; i < 400 && engine->RoutineCount() > 0; ++i) {
      engine->Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(engine->RoutineCount(), 0u) << "the fetch never finished";
  }
  // The preference names must match those the game reads and writes, spelling included.
  std::string CachedText() const { return PreferenceStore::Current().GetString("remote_cofig_key"); }
  int Stamp() const { return PreferenceStore::Current().GetInt("remote_config_last_time"); }

  fs::path dir;
  std::unique_ptr<SettingsServer> server;
  std::thread listener;
  std::mutex mutex;
  std::string serverLog;
  int port = 0;
  std::unique_ptr<Engine> engine;
  // Both point at components that belong to the engine's object, so they last only as long as
  // `engine` does.
  RemoteServerSelf* game = nullptr;
  RemoteSettingsManager* manager = nullptr;
};

TEST_F(SettingsServeTest, TheGameFetchesTheServedDocumentAndAnEditedDocumentIsServedAtTheNextStart) {
  StartServer(FailMode::None);
  LogCapture log;
  // With an interval of 0 hours a fetch is due at each start, however recent the stamp is.
  Launch(0);
  EXPECT_EQ(server->Requests(), 1);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 42);
  const Secrets secrets{kKey, kIv, false};
  // The cache keeps the text as served, still encrypted, so it takes the secrets to compare it
  // with the document.
  EXPECT_EQ(DecryptServedText(CachedText(), secrets).value(), json({{"GameSettings", {{"coin_reward_per_level", 42}}}}).dump());
  // Two seconds of slack for the time between the fetch and this check.
  EXPECT_NEAR(Stamp(), GameUtilitiesHelper::Instance().GetCurrentTimeStamp(), 2);
  EXPECT_NE(ServerLog().find("POST /any/path: appid com.wellspring.game, version " WELLSPRING_VERSION), std::string::npos)
      << ServerLog();
  // The operator edits the document; with interval 0 the next start has the new value.
  WriteFile(dir / "doc.json", json{{"GameSettings", {{"coin_reward_per_level", 43}}}}.dump());
  // The server wasn't restarted, so the new value also shows that it reads the document again
  // after an edit.
  Launch(0);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 43);
  EXPECT_EQ(ServerLog().find(kKey), std::string::npos);
  EXPECT_EQ(ServerLog().find(kIv), std::string::npos);
  EXPECT_FALSE(log.Contains(kKey));
  EXPECT_FALSE(log.Contains(kIv));
}

TEST_F(SettingsServeTest, FailModesLeaveTheGoodCacheAndItsClockInForce) {
  const Secrets secrets{kKey, kIv, false};
  // The cached reward is 11 while doc.json holds 42, so the last check can tell which of the two
  // is in force.
  const std::string good = EncryptDocument(json{{"GameSettings", {{"coin_reward_per_level", 11}}}}.dump(), secrets).value();
  struct Case {
    FailMode mode;
    const char* served;  // the server's log line
  };
  // The slow answer takes 2000 ms against the game's 300 ms timeout, so the game gives up first.
  for (Case c : {Case{FailMode::Empty, "answered 200 with an empty body"},
                 Case{FailMode::Garbage, "answered 200 with a body that is not Base64"},
                 Case{FailMode::Status500, "answered 500"}, Case{FailMode::Slow, "waiting 2000 ms"}}) {
    SCOPED_TRACE(c.served);
    // No server is running at this point of any pass, so the log can be cleared without the mutex.
    // The read after StopServer relies on the same thing.
    serverLog.clear();
    StartServer(c.mode, 2000);
    PreferenceStore::Current().SetString("remote_cofig_key", good);
    // 30 hours old against an interval of 24, so a fetch is due.
    PreferenceStore::Current().SetInt("remote_config_last_time", GameUtilitiesHelper::Instance().GetCurrentTimeStamp() - 30 * 3600);
    const int stamp = Stamp();
    Launch(24);
    EXPECT_EQ(server->Requests(), 1);
    auto t0 = std::chrono::steady_clock::now();
    StopServer();  // a slow answer in progress ends at once
    // The game leaves after about 300 ms, with some 1700 ms of the slow answer still to run. A
    // stop that waited for the rest would go over this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_NE(serverLog.find(c.served), std::string::npos) << serverLog;
    EXPECT_EQ(CachedText(), good);
    // A failed fetch leaves the stamp alone, so the next start finds the fetch still due.
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 11);  // decoded from the cache
  }
}

// --show must print the records the game ends up with, the version rule included.
TEST_F(SettingsServeTest, TheRecordsShownAreTheRecordsTheGameStartsWith) {
  // One version that matches this build and one that doesn't, so the rule is seen both applied and
  // passed over.
  for (const char* version : {WELLSPRING_VERSION, "0.0.1"}) {
    SCOPED_TRACE(version);
    const json doc = {{"VersionActiveSetting", {{"version", version}, {"is_disable_all", true}}},
                      {"GameCommonSettings", {{"is_disable_for_release", false}, {"lucky_spin_cost", 5}}},
                      {"GameSettings", {{"coin_reward_per_level", -5}, {"coin_ice_packs", {0, 70}}, {"times_play_show_ads", 0}}},
                      {"GameVersion", "\"2.0\""}};
    const Secrets secrets{kKey, kIv, false};
    PreferenceStore::Current().SetString("remote_cofig_key", EncryptDocument(doc.dump(), secrets).value());
    PreferenceStore::Current().SetInt("remote_config_last_time", GameUtilitiesHelper::Instance().GetCurrentTimeStamp());
    // No server runs in this test and `port` is still 0, so the records can only have come from
    // the cache.
    Launch(24);  // not due: the game decodes the cache
    RemoteDeployment d;
    d.url = game->url;
    d.code = kKey;
    d.codeiv = kIv;
    nlohmann::ordered_json shown =
        SettingsInForce(PreferenceStore::Current(), d, GameUtilitiesHelper::Instance().GetCurrentTimeStamp());
    EXPECT_EQ(shown["GameCommonSettings"]["value"], nlohmann::ordered_json(manager->GameCommonSettings));
    EXPECT_EQ(shown["GameSettings"]["value"], nlohmann::ordered_json(manager->GameSettings));
    EXPECT_EQ(shown["VersionActiveSetting"]["value"], nlohmann::ordered_json(manager->VersionActiveSetting));
    EXPECT_EQ(shown["AdNetworkSetting"]["value"], nlohmann::ordered_json(manager->AdNetworkSetting));
    EXPECT_EQ(shown["GameVersion"]["value"], manager->GameVersion);
    const bool matching = std::string(version) == WELLSPRING_VERSION;
    // The document says false. Only a matching version with is_disable_all set turns it to true.
    EXPECT_EQ(manager->GameCommonSettings.is_disable_for_release, matching);
    EXPECT_EQ(shown["GameCommonSettings"].contains("versionRule"), matching);
  }
}

TEST(SettingsToolTest, DocumentsUpToTheGamesLimitEncryptAndLargerOnesAreRefused) {
  const Secrets secrets{kKey, kIv, false};
  // This is 786431 bytes. One byte of padding makes 786432, and Base64 turns each 3 bytes into 4
  // characters, giving 1048576, exactly the limit of 1 << 20. One byte more needs a whole extra
  // block of padding: 786448 bytes, or 1048600 characters.
  const size_t largest = (1u << 20) / 4 * 3 - 1;
  // The wrapper around the v's takes 9 characters, 7 in front and 2 behind, so the text has
  // exactly the size asked for.
  auto Doc = [](size_t bytes) { return "{\"v\": \"" + std::string(bytes - 9, 'v') + "\"}"; };
  ASSERT_EQ(Doc(largest).size(), largest);
  auto fits = EncryptDocument(Doc(largest), secrets);
  ASSERT_TRUE(fits.ok()) << fits.error();
  EXPECT_EQ(fits.value().size(), ServedSize(largest));
  EXPECT_LE(fits.value().size(), 1u << 20);
  EXPECT_FALSE(EncryptDocument(Doc(largest + 1), secrets).ok());
  // Four characters over the limit and still a multiple of 4, so the length is valid as Base64.
  EXPECT_FALSE(DecryptServedText(std::string((1u << 20) + 4, 'A'), secrets).ok());
}

TEST(SettingsToolTest, FailModesParse) {
  ServeOptions o;
  // The delay is in milliseconds, and the result carries it together with the mode.
  EXPECT_EQ(ParseFailMode("slow=250", o).value().slowMs, 250);
  EXPECT_EQ(ParseFailMode("slow", o).value().fail, FailMode::Slow);
  EXPECT_EQ(ParseFailMode("empty", o).value().fail, FailMode::Empty);
  // An equals sign has to be followed by a number, and the number can't be negative; an unknown
  // mode name is an error and doesn't fall back to serving normally.
  EXPECT_FALSE(ParseFailMode("slow=", o).ok());
  EXPECT_FALSE(ParseFailMode("slow=-1", o).ok());
  EXPECT_FALSE(ParseFailMode("404", o).ok());
}

}  // namespace
}  // namespace ws
