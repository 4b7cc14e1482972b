// Opening, restarting and completing the daily puzzle on the board.
#include "screens/DailyPlay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/LevelManager.h"
#include "core/LevelStars.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "screens/MenuGamePlay.h"

namespace ws {
namespace {

constexpr int kDailyDecoyLevel = 100;  // 0-based, as the decoy table reads it

struct DailySession {
  std::optional<DailyDate> date;
  std::string text;      // the level, made once per opening
  double startedAt = 0;  // game time the level was loaded
  DailyDate loadedOn;    // the local date when it was loaded
  // The loader's own choice of level index, held while the daily's stands in for it.
  std::optional<std::function<int()>> numbered;
};
DailySession& Session() { return Services::Current().Slot<DailySession>(); }

// FNV-1a over the level text and the board's seed, 16 hex digits: the same board, the same
// digits.
std::string BoardFingerprint(const std::string& text, uint64_t boardSeed) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  for (int shift = 0; shift < 64; shift += 8) h = (h ^ ((boardSeed >> shift) & 0xff)) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

bool Load(DailySession& s) {
  LevelManager* loader = LevelManager::Instance();
  if (!loader) {
    Log::Error("daily: no level loader in the scene; the daily puzzle cannot open");
    return false;
  }
  const DailyDate date = *s.date;
  MenuGamePlay::ShowTitled("Daily", DailyDateLabel(date));
  loader->CleanLevel();
  // The decoys' share of a level in the hundreds, whatever numbered level the player is at, so
  // the daily board is the same for everyone; and no first-level teaching. Until the daily ends.
  if (!s.numbered) s.numbered = std::exchange(loader->selectedLevel, [] { return kDailyDecoyLevel; });
  // Decoys, starting angles and ice from the date, drawn afresh on each load (a restart is the
  // same board again).
  loader->boardRandom.emplace(DailyPlan(date).boardSeed);
  if (!loader->LoadLevel({"daily " + FormatDailyDate(date), s.text})) {
    Log::Error("daily: the level of " + FormatDailyDate(date) + " was refused; back to home");
    DailyPlay::End();
    return false;
  }
  s.startedAt = Engine::Current().Time().time;
  s.loadedOn = DailyToday();
  return true;
}

}  // namespace

std::optional<DailyDate> DailyPlay::Playing() { return Session().date; }

bool DailyPlay::Open(const DailyDate& date) {
  if (std::string refused = DailyRefusal(date, DailyToday()); !refused.empty()) {
    Log::Error("daily: " + refused + "; nothing opens");
    return false;
  }
  DailyLevelMaker& maker = DailyLevelSource();
  if (!maker) {
    Log::Error("daily: this program makes no daily levels; nothing opens");
    return false;
  }
  std::string error;
  std::optional<std::string> text = maker(date, &error);
  if (!text) {
    Log::Error("daily: cannot make the level of " + FormatDailyDate(date) + ": " + error + "; nothing opens");
    return false;
  }
  DailySession& s = Session();
  s.date = date;
  s.text = std::move(*text);
  // The level's fingerprint in the log: two players (or a bug report) can tell they had the same.
  Log::Info("daily: " + FormatDailyDate(date) + (DailyIsWeekend(date) ? " (weekend)" : "") + ", level " +
            BoardFingerprint(s.text, DailyPlan(date).boardSeed));
  return Load(s);
}

bool DailyPlay::Restart() {
  DailySession& s = Session();
  if (!s.date) return false;
  Load(s);
  return true;  // a refused text has logged and ended the session; the caller's screen closes
}

void DailyPlay::End() {
  DailySession& s = Session();
  s.date.reset();
  LevelManager* loader = LevelManager::Instance();
  if (loader) loader->boardRandom.reset();
  if (!s.numbered) return;
  if (loader) loader->selectedLevel = std::move(*s.numbered);
  s.numbered.reset();
}

std::optional<DailyCompletion> DailyPlay::Complete(int reward) {
  DailySession& s = Session();
  if (!s.date) return std::nullopt;
  LevelScore* score = LevelScore::Current();
  const int taps = score ? score->Taps() : 0;
  const int seconds = static_cast<int>(std::lround(std::max(0.0, Engine::Current().Time().time - s.startedAt)));
  const DailyDate today = DailyToday();
  // A day's board loaded on its own date is solved on time even when the solve ends after
  // midnight: the player took it up as today's, and a streak should not break over a few
  // minutes. The streak shown is still counted up to the real today.
  const DailyDate judgedOn = s.loadedOn == *s.date ? *s.date : today;
  DailyCompletion done = CompleteDaily(*s.date, taps, seconds, reward, judgedOn);
  done.streak = DailyStreak(today);
  return done;
}

std::string DailyPlay::ResultText(const DailyCompletion& done) {
  const int taps = done.result.taps, seconds = done.result.seconds;
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
  std::string text = "Best " + std::to_string(taps) + (taps == 1 ? " tap, " : " taps, ") + time;
  if (done.streak > 0) text += " \xC2\xB7 streak " + std::to_string(done.streak) + (done.streak == 1 ? " day" : " days");
  return text;
}

}  // namespace ws
