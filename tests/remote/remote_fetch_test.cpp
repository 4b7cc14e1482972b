// The settings fetch end to end against a real HTTP server on 127.0.0.1: request, decoding,
// cache and clock, the failure paths, the interval rule and the version activation.
#include <gtest/gtest.h>

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

namespace ws {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the settings manager in a real engine against a local HTTP server and checks what ends up
// in force, in the cache and in the log. A test fills in mode and answer, may store an older
// cache, and then launches. The fetch posts to the server thread while the test steps frames, and
// the decoded document reaches the manager's records. Mode and answer must be set before the
// launch, since the handler reads them from its own thread. The preference store outlives a
// replaced engine, which is how a test plays a second start of the game.
const std::string kKey = "test-key-0123456789abcdefghijklm";
const std::string kIv = "test-iv-01234567";

// A global, because the listener is a plain function with no fixture to write to. It counts across
// engines until it is reset.
int gLoaded = 0;
void CountLoaded(const OnRemoteConfigLoaded&) { ++gLoaded; }

// Encodes a document the way the game expects to receive it. Passing another key gives an answer
// that the game, which holds kKey, cannot decode.
std::string Serve(const json& doc, const std::string& key = kKey) {
  return settings_cipher::EncodeServedText(doc.dump(), key, kIv).value();
}

// GameVersion is text that itself holds JSON, hence the inner quotes: the text "2.0" with its
// quotes is read as 2.0. The records may be given as objects, as here, or as text.
json FullDocument() {
  return {{"GameVersion", "\"2.0\""},
          {"GameSettings", {{"coin_reward_per_level", 40}, {"cost_hint", 120}}},
          {"GameCommonSettings", {{"gift_box_free_coins", {7}}, {"is_disable_for_release", true}}},
          {"VersionActiveSetting", {{"version", "9.9.9"}, {"bonus_active_time", 3}}},
          {"AdNetworkSetting", {{"ironSourceAppId", "iron"}}}};
}

// Slow answers after 800 ms, past the 300 ms the client allows. Held waits until the test sets
// released. Chunked sends the answer without announcing its length.
enum class Mode { Ok, Status500, Empty, Slow, Held, Chunked };

// Owns the engine, the HTTP server and its thread. The server and manager pointers refer to
// components inside the engine, so they are good only until the engine is replaced or reset.
class RemoteFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Instance().RemoveAllListeners();
    EventManager::Instance().AddListener<OnRemoteConfigLoaded>({&CountLoaded}, true);
    gLoaded = 0;
    std::string made = (fs::temp_directory_path() / "ws_remote_XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    dir = made;
    // A new store in memory means that no cache, time stamp or activation key carries over from an
    // earlier test.
    PreferenceStore::SetCurrent(PreferenceStore::InMemory());
    HostBridge::SetDataDir(dir.string());
    http.set_tcp_nodelay(true);
    http.Post("/settings", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      requestBody = req.body;
      requestType = req.get_header_value("Content-Type");
      requestData = req.get_param_value("data");
      if (mode == Mode::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(800));
      // The wait ends after 2000 rounds of 1 ms even if nobody releases it, so a test that fails
      // early cannot block the shutdown of the server.
      for (int i = 0; mode == Mode::Held && !released && i < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (mode == Mode::Status500) res.status = 500;
      if (mode == Mode::Chunked) {
        // No length up front: only the write callback can stop it.
        res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
          // The provider is called again with a growing offset and sends at most 64 KiB each time.
          // It reads answer during the transfer, so the text must not change until the fetch is
          // over.
          if (offset >= answer.size()) {
            sink.done();
            return true;
          }
          return sink.write(answer.data() + offset, std::min<size_t>(64 * 1024, answer.size() - offset));
        });
        // Setting a body below would announce a length, so the chunked case has to leave here.
        return;
      }
      // Status 500 still carries the full answer. The status alone must make the client reject it.
      res.set_content(mode == Mode::Empty ? "" : answer, "text/plain");
    });
    http.Post("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 307;  // keeps the POST
      res.set_header("Location", redirectTo);
    });
    // Binding comes before the thread starts, so the port is known to Url() at once.
    port = http.bind_to_any_port("127.0.0.1");
    listener = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // stop() before listen would hang
  }
  void TearDown() override {
    // The engine goes first, while its server can still answer. Then stop() makes the listening
    // call return, without which join() would wait forever, and the thread must be joined before
    // it is destroyed.
    engine.reset();
    http.stop();
    listener.join();
    fs::remove_all(dir);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/settings"; }
  // Backdates the time stamp to set the age of the cache. With an interval of 24 hours, 30 * 3600
  // makes a fetch due and 2 * 3600 does not.
  void StoreCache(const std::string& text, int secondsAgo) {
    PreferenceStore::Current().SetString("remote_cofig_key", text);
    PreferenceStore::Current().SetInt("remote_config_last_time",
                                      GameUtilitiesHelper::Instance().GetCurrentTimeStamp() - secondsAgo);
  }
  // Creates the manager with its server (as start-up does) and runs frames until no routine is
  // left, sleeping a little between frames so the worker can answer.
  void Launch(std::string url, int hours = 0) {
    Start(std::move(url), hours);
    Finish();
  }
  // The object is built detached and attached last, so the components have their address, keys and
  // limits before the engine runs them. The raw pointers stay valid after the move because the
  // object itself does not move, only its ownership.
  void Start(std::string url, int hours) {
    auto obj = engine->CreateDetached("RemoteSettings");
    server = obj->AddComponent<RemoteServerSelf>();
    server->url = std::move(url);
    server->hoursInterval = hours;
    server->code = kKey;
    server->codeiv = kIv;
    server->totalTimeoutMs = 300;
    manager = obj->AddComponent<RemoteSettingsManager>();
    manager->remoteServer = Ref<RemoteServerBase>(server);
    manager->GameSettings.cost_hint = 77;  // a configured value a load must replace
    engine->Attach(std::move(obj));
  }
  void Finish() {
    // The limit of 400 frames at 5 ms each gives a stuck fetch about 2 seconds before it is
    // reported, well above the 300 ms time-out.
    for (int i = 0; i < 400 && engine->RoutineCount() > 0; ++i) {
      engine->Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(engine->RoutineCount(), 0u) << "the fetch never finished";
  }
  std::string CachedText() const { return PreferenceStore::Current().GetString("remote_cofig_key"); }
  int Stamp() const { return PreferenceStore::Current().GetInt("remote_config_last_time"); }
  // A file that was never written reads as an empty string, which is what the cases without a
  // bridge call expect.
  std::string BridgeRecord() const {
    std::ifstream in(dir / HostBridge::kRecordFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  fs::path dir;
  httplib::Server http;
  std::thread listener;
  int port = 0;
  Mode mode = Mode::Ok;
  std::string answer;
  std::string redirectTo;
  // Atomic because the test thread and the server's threads use them at the same time.
  std::atomic<bool> released{false};
  std::atomic<int> requests{0};
  std::string requestBody, requestType, requestData;
  RemoteServerSelf* server = nullptr;
  RemoteSettingsManager* manager = nullptr;
};

TEST_F(RemoteFetchTest, AFullDocumentReplacesEveryRecordRaisesTheEventOnceAndIsCached) {
  answer = Serve(FullDocument());
  LogCapture log;
  Launch(Url());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(requestType, "application/x-www-form-urlencoded");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(requestBody.rfind("data=", 0), 0u) << requestBody;
  EXPECT_EQ(requestData, R"({"appid":"com.wellspring.game","version":")" WELLSPRING_VERSION R"("})");
  EXPECT_EQ(gLoaded, 1);
  EXPECT_EQ(manager->GameVersion, "2.0");
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 40);
  EXPECT_EQ(manager->GameSettings.cost_hint, 120);
  EXPECT_EQ(manager->GameCommonSettings.GetFreeCoin(), 7);
  EXPECT_EQ(manager->VersionActiveSetting.bonus_active_time, 3);
  EXPECT_EQ(manager->AdNetworkSetting.ironSourceAppId, "iron");
  // The addresses are compared: Settings() must hand out the manager's own record, not a copy that
  // a later load would leave behind.
  EXPECT_EQ(&RemoteSettingsManager::Settings(), &manager->GameSettings);
  EXPECT_EQ(CachedText(), answer);
  // Two seconds of slack cover the time between storing the stamp and reading the clock here.
  EXPECT_NEAR(Stamp(), GameUtilitiesHelper::Instance().GetCurrentTimeStamp(), 2);
  EXPECT_TRUE(log.Contains("[REMOTE SELF] Start fetching from server..."));
  EXPECT_TRUE(log.Contains("[REMOTE CONFIG] Get setting successful: AdNetworkSetting"));
  EXPECT_FALSE(log.Contains(kKey));
  EXPECT_FALSE(log.Contains(kIv));
  EXPECT_EQ(engine->Time().targetFrameRate, 60);
}

TEST_F(RemoteFetchTest, AFailedOrUndecodableAnswerKeepsTheGoodCacheAndTheClockAndDecodesTheCache) {
  struct Case {
    const char* name;
    Mode mode;
    std::string answer;
    bool refused;
    const char* logged;
  };
  // The cached value 11 differs from the 40 of the full document, so the number in force tells
  // which of the two was loaded.
  const std::string good = Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}});
  const Case cases[] = {
      {"status 500", Mode::Status500, good, false, "[REMOTE SELF] HTTP error 500"},
      {"refused", Mode::Ok, good, true, "[REMOTE SELF] Failed to connect"},
      {"time-out", Mode::Slow, good, false, "[REMOTE SELF] Operation timed out"},
      {"empty body", Mode::Empty, "", false, "Fetch fail: the server answered with an empty body"},
      {"not Base64", Mode::Ok, "<html>oops</html>", false, "Fetch fail: body is not valid Base64: bad character"},
      {"wrong key", Mode::Ok, Serve(FullDocument(), std::string(32, 'k')), false, "Fetch fail: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the engine drops the old manager. The counting listener is registered with the
    // event manager and stays.
    engine = std::make_unique<Engine>();
    gLoaded = 0;
    StoreCache(good, 30 * 3600);
    int stamp = Stamp();
    mode = c.mode;
    answer = c.answer;
    LogCapture log;
    // Port 1 on the local machine is expected to have no listener, so the connection is refused at
    // once.
    Launch(c.refused ? "http://127.0.0.1:1/settings" : Url(), 24);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_TRUE(log.Contains("[REMOTE SELF] Try to load from cache"));
    EXPECT_EQ(CachedText(), good);
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 11);  // from the cache
    // One event in total: the cache has been applied, and the failed fetch does not raise the
    // event a second time.
    EXPECT_EQ(gLoaded, 1);
  }
}

TEST_F(RemoteFetchTest, NoCacheAndNoServerLeavesTheConfiguredValuesAndRaisesNothing) {
  LogCapture log;
  Launch("http://127.0.0.1:1/settings");
  EXPECT_EQ(gLoaded, 0);
  EXPECT_EQ(manager->GameSettings.cost_hint, 77);
  EXPECT_EQ(CachedText(), "");
  EXPECT_EQ(Stamp(), 0);
  // An empty address is a separate path from a failed connection: it is logged and no request goes
  // out.
  engine = std::make_unique<Engine>();
  Launch("");
  EXPECT_TRUE(log.Contains("No settings address configured"));
  EXPECT_EQ(requests, 0);
}

TEST_F(RemoteFetchTest, ADocumentWithOnlyGameSettingsLoadsItAndNamesTheMissingMembers) {
  answer = Serve({{"GameSettings", R"({"coin_reward_per_level": 5})"}, {"GameVersion", "1.0.5"}});
  LogCapture log;
  Launch(Url());
  EXPECT_EQ(gLoaded, 1);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 5);
  EXPECT_EQ(manager->GameSettings.cost_hint, 500);  // the record default, not the configured 77
  // The text 1.0.5 has no inner quotes and is not valid JSON, so the version stays empty while
  // GameSettings, given as text that does parse, is loaded.
  EXPECT_EQ(manager->GameVersion, "");
  EXPECT_TRUE(log.Contains("[REMOTE CONFIG] Get setting fail with error: \n"));
  for (const char* key : {"GameCommonSettings", "VersionActiveSetting", "AdNetworkSetting"})
    EXPECT_TRUE(log.Contains(std::string("[REMOTE CONFIG] Key not found: ") + key)) << key;
}

TEST_F(RemoteFetchTest, TheIntervalDecidesBetweenARequestAndTheCache) {
  answer = Serve(FullDocument());
  StoreCache(Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}}), 2 * 3600);
  {
    LogCapture log;
    Launch(Url(), 24);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(log.Contains("[REMOTE SELF] Not valid to fetching now!"));
    bool found = false;
    // 24 hours less the 2 already passed is 22 * 3600 = 79200 seconds. The two lower values allow
    // for the clock moving on during the launch.
    for (int s = 79198; s <= 79200; ++s) found |= log.Contains("[REMOTE SELF] Cache valid in: " + std::to_string(s));
    EXPECT_TRUE(found) << "22 hours in seconds";
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 11);
  }
  engine = std::make_unique<Engine>();
  // The cache is still only 2 hours old, but an interval of 0 makes a request due at any age.
  Launch(Url(), 0);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 40);
}

TEST_F(RemoteFetchTest, VersionActivationCallsTheHostBridgeOncePerInstallationForTheMatchingVersion) {
  struct Case {
    const char* name;
    json setting;
    const char* logged;
    bool switchCopied;
    bool stored;
    std::string record;
  };
  const std::string v = WELLSPRING_VERSION;
  const Case cases[] = {
      {"matching", {{"version", v}, {"bonus_active_time", 5}, {"is_disable_all", true}}, "Zet-Version active Success!",
       true, true, "SetActivity(desktop)\nSetActiveTime(5)\n"},
      {"zero bonus", {{"version", v}, {"bonus_active_time", 0}, {"is_disable_all", true}}, "Zet-Not need to wait!",
       true, false, ""},
      {"other version", {{"version", "0.0.1"}, {"bonus_active_time", 5}, {"is_disable_all", true}},
       "Zet-Version active fail different version!", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key and the record file mark an activation as done, so both are removed to let the next
    // case start as a new installation.
    PreferenceStore::Current().DeleteKey("verion_actived");
    fs::remove(dir / HostBridge::kRecordFile);
    // A stamp of now with a 24 hour interval keeps the game on the cache, so these cases never
    // touch the server. The empty GameCommonSettings leaves the switch at its default, and a true
    // can come only from is_disable_all.
    StoreCache(Serve({{"VersionActiveSetting", c.setting}, {"GameCommonSettings", json::object()}}), 0);
    engine = std::make_unique<Engine>();
    LogCapture log;
    Launch(Url(), 24);
    EXPECT_TRUE(log.Contains(c.logged));
    // The switch follows the version alone: a matching version copies it even with a bonus of 0,
    // where the bridge is not called and no key is stored.
    EXPECT_EQ(manager->GameCommonSettings.is_disable_for_release, c.switchCopied);
    EXPECT_EQ(PreferenceStore::Current().HasKey("verion_actived"), c.stored);
    EXPECT_EQ(BridgeRecord(), c.record);
    // A second load never calls the bridge again.
    log.Clear();
    manager->LoadConfig();
    EXPECT_EQ(BridgeRecord(), c.record);
    if (c.stored) {
      EXPECT_TRUE(log.Contains("Zet-Version actived before!"));
    }
  }
  // Without a bridge the key stays unset, so the next load tries again.
  StoreCache(Serve({{"VersionActiveSetting", cases[0].setting}}), 0);
  for (bool bridge : {false, true}) {
    PreferenceStore::Current().DeleteKey("verion_actived");
    HostBridge::SetAvailableForTests(bridge, false);
    engine = std::make_unique<Engine>();
    LogCapture log;
    Launch(Url(), 24);
    EXPECT_TRUE(log.Contains(bridge ? "Activity is null" : "Java Obj is null"));
    EXPECT_FALSE(PreferenceStore::Current().HasKey("verion_actived"));
  }
}

// Each of these answers decodes (or fails to) without replacing the last good cache: it stays,
// with its time stamp, and is what is in force; only a partly good answer loads its good part.
TEST_F(RemoteFetchTest, AnAnswerThatYieldsNoUsableRecordIsNeitherCachedNorStamped) {
  // The brackets come to 176000 characters, about 235000 once in Base64, so the answer stays below
  // the size limit and it is the depth that gets tested.
  const int depth = 88000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  struct Case {
    const char* name;
    std::string document;  // the plaintext served
    int inForce;           // coin_reward_per_level afterwards
    const char* logged;
  };
  // Brackets inside a text member do not count towards the depth of the document, so that answer
  // decodes and fails later, when the member's own text is read. In the last case the good record
  // takes effect, yet the older cache stays because not all of the answer could be read.
  const Case cases[] = {
      {"empty object", "{}", 11, "The answer is not cached: it holds no record that could be read"},
      {"only unknown members", R"({"Other": {"coin_reward_per_level": 40}})", 11, "it holds no record that could be read"},
      {"records of the wrong type", R"({"GameSettings": 5, "GameCommonSettings": [1]})", 11, "no record that could be read"},
      {"null records", R"({"GameSettings": null, "AdNetworkSetting": null})", 11, "no record that could be read"},
      {"deeply nested", "{\"GameSettings\": " + deep + "}", 11, "Fetch fail: document is nested deeper than 64 levels"},
      {"deeply nested text", "{\"GameSettings\": \"" + deep + "\"}", 11, "no record that could be read"},
      {"one good, one failed", R"({"GameSettings": {"coin_reward_per_level": 40}, "GameCommonSettings": 5})", 40,
       "The answer is not cached: its GameCommonSettings could not be read"},
  };
  const std::string good = Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine = std::make_unique<Engine>();
    StoreCache(good, 30 * 3600);
    const int stamp = Stamp();
    // Encodes the raw text directly, since Serve() would need it as a parsed JSON value first.
    answer = settings_cipher::EncodeServedText(c.document, kKey, kIv).value();
    LogCapture log;
    Launch(Url(), 24);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(CachedText(), good);
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, c.inForce);
  }
}

TEST_F(RemoteFetchTest, AnAnswerPastOneMebibyteIsAbortedAndTheCacheStays) {
  const std::string good = Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}});
  // With a length the client can learn the size from the header; in chunks it has to count the
  // bytes as they arrive. Both must end with the same message.
  for (Mode m : {Mode::Ok, Mode::Chunked}) {
    SCOPED_TRACE(m == Mode::Ok ? "with a length" : "chunked");
    engine = std::make_unique<Engine>();
    StoreCache(good, 30 * 3600);
    const int stamp = Stamp();
    mode = m;
    answer = std::string(2 << 20, 'A');  // valid Base64 characters, twice the limit
    LogCapture log;
    Launch(Url(), 24);
    EXPECT_TRUE(log.Contains("[REMOTE SELF] the answer is larger than 1048576 bytes; transfer aborted"));
    EXPECT_EQ(CachedText(), good);
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 11);
  }
  // A large document within the limit is still taken.
  engine = std::make_unique<Engine>();
  mode = Mode::Chunked;
  answer = Serve({{"GameVersion", "\"" + std::string(700000, 'v') + "\""}, {"GameSettings", {{"coin_reward_per_level", 12}}}});
  // The 700000 characters grow to about 933400 in Base64, under the limit of 1048576. Without this
  // check a longer document could fail for its size and hide what is tested.
  ASSERT_LT(answer.size(), 1u << 20);
  Launch(Url(), 24);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 12);
  EXPECT_EQ(CachedText(), answer);
}

TEST_F(RemoteFetchTest, TheRequestAndItsRedirectsKeepToTheSchemeOfTheAddress) {
  const std::string good = Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}});
  answer = Serve({{"GameSettings", {{"coin_reward_per_level", 40}}}});
  struct Case {
    const char* name;
    std::string url;
    std::string redirectTo;
    int inForce;
    const char* logged;
  };
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // The local redirect proves that redirects are followed at all, so the refusals of file and ftp
  // are due to the scheme. The last case is stopped before any request is made.
  const Case cases[] = {
      {"redirect on http", base + "/moved", base + "/settings", 40, "Start fetching"},
      {"redirect to a file", base + "/moved", "file:///etc/hostname", 11, "[REMOTE SELF] Protocol \"file\" not supported"},
      {"redirect to ftp", base + "/moved", "ftp://127.0.0.1:1/settings", 11, "[REMOTE SELF] Protocol \"ftp\" not supported"},
      {"a file address", "file:///etc/hostname", "", 11, "not an http:// or https:// address; not fetching"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine = std::make_unique<Engine>();
    StoreCache(good, 30 * 3600);
    const int stamp = Stamp();
    redirectTo = c.redirectTo;
    LogCapture log;
    Launch(c.url, 24);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(manager->GameSettings.coin_reward_per_level, c.inForce);
    EXPECT_EQ(CachedText(), c.inForce == 40 ? answer : good);
    // A successful fetch writes a new stamp, so the old one is compared only where the cache was
    // kept.
    if (c.inForce == 11) {
      EXPECT_EQ(Stamp(), stamp);
    }
  }
}

TEST_F(RemoteFetchTest, TheCachedSettingsApplyFromTheFirstFrameWhileTheFetchIsPending) {
  const std::string good = Serve({{"GameSettings", {{"coin_reward_per_level", 11}}}});
  StoreCache(good, 30 * 3600);
  answer = Serve(FullDocument());
  mode = Mode::Held;
  Start(Url(), 24);
  // One frame is enough to apply the cache, while the handler still holds the request. The release
  // below has to come within the 300 ms limit, or the fetch would time out instead of delivering
  // 40.
  engine->Step(1.0f / 60);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 11);
  EXPECT_EQ(gLoaded, 1);
  EXPECT_EQ(engine->RoutineCount(), 1u) << "the request is still out";
  released = true;
  Finish();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(manager->GameSettings.coin_reward_per_level, 40);  // the fresh answer replaced them
  // One event for the cache and one for the fresh answer.
  EXPECT_EQ(gLoaded, 2);
  EXPECT_EQ(CachedText(), answer);
}

}  // namespace
}  // namespace ws
