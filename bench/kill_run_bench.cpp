// The kill run: plays levels headless in a child process and kills it (SIGKILL) at a random
// moment, over and over, then checks what the next start finds. Not a timing benchmark and not
// part of ctest (1,000 kills take a few minutes); run it by hand:
//
//   build/bench/kill_run_bench [--kills 1000] [--seed 1] [--workers 3]
//
// The child plays as a player does (taps on the board, the end screens' buttons) on the stored
// progress, and after every frame in which the progress changed it reports what the screen now
// holds: coins, unlocked level, page, selected level. After each kill the parent opens the store
// as the game does and counts:
//   corrupt     the store had to be moved aside, or its write-ahead log was damaged
//   regressions less than the player was last told (coins or unlocked level)
//   unpaid      a level unlocked without its coins (or coins without the unlock)
//   other       any state that is neither what the player was last told nor one step of play
//               (a level's completion, the next-level action) beyond it
// "ahead" counts the kills that landed after a commit but before the child's report: the store
// is one step beyond the last report, which is right. A folder is started afresh before the
// player reaches the last level, so every completion in a folder is a first one or a replay.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/DataDir.h"
#include "content/AutoPlayer.h"
#include "content/Content.h"
#include "content/PlayScene.h"
#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/EndScreens.h"
#include "screens/MenuGamePlay.h"

namespace {

using namespace ws;
namespace fs = std::filesystem;

struct Progress {
  int coins = 0, unlocked = 0, page = 0, selected = 0;
  auto Tie() const { return std::tie(coins, unlocked, page, selected); }
  bool operator==(const Progress& o) const { return Tie() == o.Tie(); }
};

Progress ReadProgress(const PreferenceStore& s) {
  return {s.GetInt("Currency_Coin"), s.GetInt("unlocked_level"), s.GetInt("selected_page"), s.GetInt("selected_level")};
}

std::string Line(const Progress& p) {
  return "T " + std::to_string(p.coins) + " " + std::to_string(p.unlocked) + " " + std::to_string(p.page) + " " +
         std::to_string(p.selected) + "\n";
}

void Say(const std::string& text) {
  ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
  (void)n;
}

// ---- the child: a player who never stops ----

std::function<void()> gReport;
void ReportOnCoins(const OnCurrencyChange&) {
  if (gReport) gReport();
}

int RunChild(const std::string& dir) {
  DataDirLock lock = DataDirLock::Acquire(dir);
  if (lock.GetState() != DataDirLock::State::Held) return 3;
  PreferenceStore::OpenCurrent(dir);
  Engine engine;
  HeadlessHost host(engine);
  RegisterContent(engine);
  SetPlayStartLevel(PlayerPrefManager::Instance().GetSelectedLevel());
  engine.LoadScene(kPlaySceneName);
  host.RunFrames(2);
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return 4;
  Say("R " + std::to_string(RemoteSettingsManager::Settings().coin_reward_per_level) + " " +
      std::to_string(loader->levels.size()) + "\n");
  Progress told = ReadProgress(PreferenceStore::Current());
  Say(Line(told));
  auto report = [&] {
    Progress now = ReadProgress(PreferenceStore::Current());
    if (now == told) return;
    told = now;
    Say(Line(told));
  };
  gReport = report;  // the coin event follows a completion's commit at once
  EventManager::Instance().AddListener<OnCurrencyChange>(&ReportOnCoins);
  auto step = [&] {
    host.Step();
    report();
  };
  auto stepUntil = [&](auto done, int frames) {
    for (int f = 0; f < frames && !done(); ++f) step();
  };
  for (;;) {
    for (int f = 0; f < 30; ++f) step();  // the intro
    SolveByTaps(host);
    stepUntil([] { return MenuPreEndGame::Instance() && MenuPreEndGame::Instance()->Object().ActiveInHierarchy(); }, 600);
    for (int f = 0; f < 90; ++f) step();  // the coins fly
    if (auto* pre = MenuPreEndGame::Instance(); pre && pre->buttonNext) pre->buttonNext->Click();
    stepUntil([] { return PopupEndGame::Instance() && PopupEndGame::Instance()->Object().ActiveInHierarchy(); }, 120);
    for (int f = 0; f < 30; ++f) step();
    if (auto* end = PopupEndGame::Instance(); end && end->buttonNext) end->buttonNext->Click();
    for (int f = 0; f < 30; ++f) step();
  }
}

// ---- the parent ----

struct Rules {
  int reward = 0, last = 0;
  Progress Complete(Progress p) const {
    if (p.selected >= p.unlocked) p.unlocked += 1;
    p.page = p.unlocked / GameConfigs::level_items_per_page;
    p.coins += reward;
    return p;
  }
  Progress Next(Progress p) const {
    if (p.selected + 1 > last) {
      p.unlocked = last;
      p.page = last / GameConfigs::level_items_per_page;
      p.selected = 0;
    } else {
      p.selected += 1;
    }
    return p;
  }
};

struct Tally {
  long kills = 0, corrupt = 0, regressions = 0, unpaid = 0, other = 0, ahead = 0, reports = 0, completions = 0;
};

struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string buffer;
};

Child Spawn(const std::string& self, const std::string& dir) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl(self.c_str(), self.c_str(), "--child", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0], ""};
}

// Reads what the child said until `deadlineMs` after its first report (or it ends).
void ReadUntil(Child& c, int deadlineMs) {
  bool started = false;
  auto startedAt = std::chrono::steady_clock::now();
  for (;;) {
    int wait = 100;
    if (started) {
      auto left = deadlineMs - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt).count();
      if (left <= 0) return;
      wait = static_cast<int>(left);
    }
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) {
      if (!started) continue;
      return;
    }
    char chunk[4096];
    ssize_t n = read(c.out, chunk, sizeof chunk);
    if (n <= 0) return;
    c.buffer.append(chunk, static_cast<size_t>(n));
    if (!started && c.buffer.find('\n') != std::string::npos) {
      started = true;
      startedAt = std::chrono::steady_clock::now();
    }
  }
}

void Drain(Child& c) {
  char chunk[4096];
  ssize_t n;
  while ((n = read(c.out, chunk, sizeof chunk)) > 0) c.buffer.append(chunk, static_cast<size_t>(n));
  close(c.out);
}

// One kill in `dir`; updates the tally; returns the unlocked level found afterwards.
int OneKill(const std::string& self, const std::string& dir, std::mt19937& rng, Rules& rules, Tally& t) {
  Child c = Spawn(self, dir);
  std::uniform_int_distribution<int> after(0, 600);
  ReadUntil(c, after(rng));
  kill(c.pid, SIGKILL);
  Drain(c);
  waitpid(c.pid, nullptr, 0);
  ++t.kills;

  // The last complete report is what the player was last told.
  std::istringstream lines(c.buffer);
  std::string line;
  std::optional<Progress> told;
  while (std::getline(lines, line)) {
    if (lines.eof() && !c.buffer.empty() && c.buffer.back() != '\n') break;  // cut off by the kill
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "R") {
      in >> rules.reward >> rules.last;
      rules.last -= 1;
    } else if (tag == "T") {
      Progress p;
      in >> p.coins >> p.unlocked >> p.page >> p.selected;
      if (told && !(p == *told)) ++t.reports;
      if (told && p.coins == told->coins + rules.reward) ++t.completions;
      told = p;
    }
  }

  auto store = PreferenceStore::OpenInDir(dir);
  const Progress found = ReadProgress(*store);
  const bool damaged = store->GetOrigin() == PreferenceStore::Origin::Recovered || !store->DamagedWalCopy().empty() ||
                       !store->IsPersistent();
  if (damaged) ++t.corrupt;
  if (!told) return found.unlocked;  // killed before the first report: nothing was shown
  if (found == *told) return found.unlocked;
  if (found == rules.Complete(*told) || found == rules.Next(*told)) {
    ++t.ahead;
    if (std::getenv("KILL_RUN_VERBOSE"))
      std::fprintf(stderr, "ahead by a %s: told %d %d %d %d\n", found == rules.Next(*told) ? "next" : "completion",
                   told->coins, told->unlocked, told->page, told->selected);
    return found.unlocked;
  }
  if (found.coins < told->coins || found.unlocked < told->unlocked) ++t.regressions;
  else if ((found.unlocked != told->unlocked) != (found.coins != told->coins)) ++t.unpaid;
  else ++t.other;
  std::fprintf(stderr, "kill %ld in %s: told coins %d unlocked %d page %d selected %d; found %d %d %d %d\n", t.kills,
               dir.c_str(), told->coins, told->unlocked, told->page, told->selected, found.coins, found.unlocked,
               found.page, found.selected);
  return found.unlocked;
}

int RunParent(const std::string& self, long kills, unsigned seed, int workers) {
  std::vector<Tally> tallies(static_cast<size_t>(workers));
  std::vector<pid_t> runners;
  const fs::path root = fs::temp_directory_path() / ("wellspring-kill-run-" + std::to_string(getpid()));
  const auto start = std::chrono::steady_clock::now();
  // Each worker is a process of its own with its own folders; they report through a pipe.
  std::vector<int> results;
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::mt19937 rng(seed + static_cast<unsigned>(w) * 7919u);
      Tally t;
      Rules rules;
      int folder = 0;
      std::string dir;
      auto fresh = [&] {
        dir = (root / ("w" + std::to_string(w) + "-" + std::to_string(folder++))).string();
        fs::create_directories(dir);
      };
      fresh();
      const long mine = kills / workers + (w < kills % workers ? 1 : 0);
      for (long k = 0; k < mine; ++k) {
        int unlocked = OneKill(self, dir, rng, rules, t);
        if (rules.last > 0 && unlocked >= rules.last - 30) fresh();  // well before the last level
      }
      ssize_t n = write(fds[1], &t, sizeof t);
      _exit(n == sizeof t ? 0 : 1);
    }
    close(fds[1]);
    runners.push_back(pid);
    results.push_back(fds[0]);
  }
  Tally sum;
  for (int w = 0; w < workers; ++w) {
    Tally t;
    if (read(results[static_cast<size_t>(w)], &t, sizeof t) != sizeof t) std::fprintf(stderr, "worker %d failed\n", w);
    waitpid(runners[static_cast<size_t>(w)], nullptr, 0);
    sum.kills += t.kills;
    sum.corrupt += t.corrupt;
    sum.regressions += t.regressions;
    sum.unpaid += t.unpaid;
    sum.other += t.other;
    sum.ahead += t.ahead;
    sum.reports += t.reports;
    sum.completions += t.completions;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("kills %ld in %.0f s (%d workers)\n", sum.kills, seconds, workers);
  std::printf("  progress changes reported before the kills: %ld (level completions %ld)\n", sum.reports, sum.completions);
  std::printf("  corrupt stores:                          %ld\n", sum.corrupt);
  std::printf("  regressions:                             %ld\n", sum.regressions);
  std::printf("  levels unlocked without their reward:    %ld\n", sum.unpaid);
  std::printf("  other states never shown:                %ld\n", sum.other);
  std::printf("  one step ahead of the last report (ok):  %ld\n", sum.ahead);
  std::error_code ec;
  fs::remove_all(root, ec);
  return sum.corrupt + sum.regressions + sum.unpaid + sum.other == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
  long kills = 1000;
  unsigned seed = 1;
  int workers = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--kills")) kills = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::atol(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--workers")) workers = std::max(1, std::atoi(argv[i + 1]));
  }
  return RunParent(fs::canonical("/proc/self/exe").string(), kills, seed, workers);
}
