// The daily level of a date, from the generator through the crawler.
#include "app/DailyLevel.h"

#include "content/LevelSolver.h"
#include "core/LevelData.h"
#include "editor/LevelCrawler.h"
#include "tools/levelgen/LevelGenerator.h"

namespace ws {
namespace {
// The number the generator names and seeds the daily's source with; with the date's own seed
// any fixed number gives a level of its own per date.
constexpr int kDailySourceNumber = 1;
}  // namespace

std::optional<std::string> MakeDailyLevel(const DailyDate& date, std::string* error) {
  const DailyLevelPlan plan = DailyPlan(date);
  const std::string name = "daily " + FormatDailyDate(date);
  GeneratedSource source = GenerateLevelSource(plan.seed, kDailySourceNumber, plan.difficulty);
  CrawlResult crawled = CrawlLevel(name, source.text);
  std::string why;
  if (!crawled.ok()) {
    why = crawled.error();
  } else if (DesignedLevel designed = DesignAnglesFromPath(crawled.value()); !designed.ok()) {
    why = designed.error;
  } else if (std::string refused = RefusalOf(*designed.level); !refused.empty()) {
    why = refused;
  } else {
    return SerializeLevel(*designed.level);
  }
  if (error) *error = name + ": " + why;
  return std::nullopt;
}

void InstallDailyLevels() { DailyLevelSource() = MakeDailyLevel; }

}  // namespace ws
