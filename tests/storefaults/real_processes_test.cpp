// The real game as separate processes on one data folder: a second copy while the first holds
// the folder (headless: it stops with a clear line; in a window: it reads the progress, shows
// why it saves nothing, and writes nothing), the read-only settings tool beside a running game,
// and the game started on a full disk with the file injector preloaded.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "app/DataDir.h"
#include "storefaults/StoreFaultFixture.h"

extern char** environ;

namespace ws {
namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs the game binary with `args` and extra environment; waits for it.
Outcome RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const fs::path& scratch) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
  }
  for (auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& kv : envText) envp.push_back(kv.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{WELLSPRING_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string outPath = (scratch / "stdout").string(), errPath = (scratch / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  return run;
}

// Every file of the folder with its size and a hash of its bytes: what "nothing was changed" is
// checked against. The -shm of a live store is SQLite's shared lock memory, where every reader
// marks what it reads; its presence is compared, not its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() == "prefs.sqlite3-shm") {
      files["prefs.sqlite3-shm"] = "present";
      continue;
    }
    std::string bytes = ReadBytes(e.path());
    files[e.path().filename().string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                          std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// A first copy of the game, as far as the folder can tell: a process that holds the folder's
// lock and keeps the store open with a live write-ahead log, until it is killed.
class FirstCopy {
 public:
  explicit FirstCopy(const fs::path& dir) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      DataDirLock lock = DataDirLock::Acquire(dir.string());
      auto store = PreferenceStore::OpenInDir(dir.string());
      store->SetInt("Currency_Coin", 1234);
      char held = lock.GetState() == DataDirLock::State::Held ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char held = 0;
    ok_ = read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
  }
  ~FirstCopy() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ok() const { return ok_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

class RealProcessTest : public StoreFaultTest {
 protected:
  void SetUp() override {
    StoreFaultTest::SetUp();
    std::string made = (fs::temp_directory_path() / "ws_scratch_XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    scratch = made;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch, ec);
    StoreFaultTest::TearDown();
  }
  // The environment a preloaded injector needs (a sanitizer build checks its library order).
  std::map<std::string, std::string> Injected(const char* mode) const {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    return {{"LD_PRELOAD", WS_FAULT_SHIM},
            {"WS_FAULT_MODE", mode},
            {"WS_FAULT_PATH", dir.string()},
            {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"}};
  }
  fs::path scratch;
};

TEST_F(RealProcessTest, ASecondCopyOnTheSameFolderWritesNothing) {
  Seed();
  FirstCopy first(dir);
  ASSERT_TRUE(first.Ok());
  const auto before = Snapshot(dir);

  Outcome headless = RunGame({"--headless", "--frames", "30", "--data-dir", dir.string()}, {}, scratch);
  EXPECT_EQ(headless.code, 3);
  EXPECT_NE(headless.err.find("in use by another copy of the game (process " + std::to_string(first.Pid()) + ")"),
            std::string::npos)
      << headless.err;

  const fs::path shot = scratch / "second-copy.png";
  Outcome window = RunGame({"--frames", "40", "--data-dir", dir.string(), "--screenshot", shot.string()}, {}, scratch);
  EXPECT_EQ(window.code, 0) << window.err;
  EXPECT_NE(window.err.find("saves nothing"), std::string::npos) << window.err;
  if (const char* keep = std::getenv("WELLSPRING_SHOTS")) fs::copy_file(shot, fs::path(keep) / "second-copy.png", fs::copy_options::overwrite_existing);

  Outcome show = RunGame({"settings", "--show", "--data-dir", dir.string()}, {}, scratch);
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_EQ(Snapshot(dir), before) << "neither the second copy nor the settings tool changed a file";
}

// A window run opens the store on a worker while its video starts: the store must be in place
// before the first read (the fullscreen setting, before the window exists).
TEST_F(RealProcessTest, AWindowRunReadsTheStoreOpenedBesideTheVideoStart) {
  Seed();
  Outcome window = RunGame({"--frames", "5", "--data-dir", dir.string()}, {}, scratch);
  EXPECT_EQ(window.code, 0) << window.err;
  EXPECT_NE(window.err.find("preferences: opened " + (dir / "prefs.sqlite3").string()), std::string::npos)
      << window.err;
  EXPECT_EQ(window.err.find("no store was opened"), std::string::npos) << window.err;
}

// The sound, picture and font libraries are opened at run time: where one is missing (here a
// library of that name without its functions) the game still runs, silent or without the
// pictures and labels, and says which library is missing.
TEST_F(RealProcessTest, AWindowRunWithoutItsRunTimeLibrariesRunsAndSaysWhatIsMissing) {
  Dl_info libm{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&cos), &libm), 0);
  const fs::path libs = scratch / "libs";
  fs::create_directories(libs);
  for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0"})
    fs::create_symlink(libm.dli_fname, libs / name);
  Outcome run = RunGame({"--frames", "5", "--data-dir", dir.string()},
                        {{"LD_LIBRARY_PATH", libs.string()}, {"SDL_AUDIODRIVER", "dummy"}}, scratch);
  EXPECT_EQ(run.code, 0) << run.err;
  for (const char* said : {"the SDL_mixer found has no", "continuing without sound", "the SDL_ttf found has no",
                           "labels will not be drawn", "the SDL_image found has no", "drawing a placeholder"})
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
}

TEST_F(RealProcessTest, TheSettingsToolCreatesNothingBesideAClosedStore) {
  Seed();
  const auto before = Snapshot(dir);
  ASSERT_EQ(before.count("prefs.sqlite3-wal"), 0u);
  Outcome show = RunGame({"settings", "--show", "--data-dir", dir.string()}, {}, scratch);
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_EQ(Snapshot(dir), before);
  Outcome missing = RunGame({"settings", "--show", "--data-dir", (dir / "not-yet").string()}, {}, scratch);
  EXPECT_EQ(missing.code, 0) << missing.err;
  EXPECT_FALSE(fs::exists(dir / "not-yet"));
}

// The game started on a full disk: it runs on the stored progress, says why it cannot save, in
// the log and on screen, and leaves the file alone.
TEST_F(RealProcessTest, TheGameOnAFullDiskRunsOnTheStoredProgressAndSaysSo) {
  Seed();
  const std::string before = ReadBytes(file);
  const fs::path shot = scratch / "disk-full.png";
  Outcome run = RunGame({"--headless", "--frames", "40", "--data-dir", dir.string(), "--screenshot", shot.string()},
                    Injected("full"), scratch);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("cannot write " + file.string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("its 3 values are loaded"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(shot));
  if (const char* keep = std::getenv("WELLSPRING_SHOTS")) fs::copy_file(shot, fs::path(keep) / "disk-full.png", fs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(SetAside().empty());
  EXPECT_EQ(Restart()->GetInt("Currency_Coin"), kCoins);
}

}  // namespace
}  // namespace ws
