// The level generator: the same seed gives the same sources byte for byte; every source the
// crawler converts into a level whose designed angles lead the water along its path; boards
// fit a portrait phone and the kinds follow the difficulty (straights only at first, crossings
// and double curves only later).
#include <gtest/gtest.h>

#include <set>

#include "content/LevelSolver.h"
#include "editor/LevelCrawler.h"
#include "tools/levelgen/LevelGenerator.h"

namespace ws {
namespace {

TEST(LevelGenerator, TheSameSeedGivesTheSameSourcesAndAnotherSeedOthers) {
  LevelGenDef def;
  def.seed = 42;
  def.count = 12;
  std::vector<GeneratedSource> a = GenerateLevelSources(def), b = GenerateLevelSources(def);
  def.seed = 43;
  std::vector<GeneratedSource> c = GenerateLevelSources(def);
  ASSERT_EQ(a.size(), 12u);
  int differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].text, b[i].text);
    differ += a[i].text != c[i].text;
  }
  EXPECT_GE(differ, 8);
  EXPECT_DOUBLE_EQ(a.front().difficulty, 0);
  EXPECT_DOUBLE_EQ(a.back().difficulty, 1);
}

TEST(LevelGenerator, EverySourceBecomesASolvedLevelWithKindsByDifficulty) {
  struct Band {
    double from, to;
    std::set<NodeType> allowed;
    bool crossingsExpected;
  };
  constexpr NodeType S = NodeType::Straight, C = NodeType::Curve, X = NodeType::Cross, W = NodeType::DoubleCurve;
  const std::vector<Band> bands = {
      {0, 0.1, {S}, false},
      {0.15, 0.28, {S, C}, false},
      {0.6, 1, {S, C, X, W}, true},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.from);
    LevelGenDef def{7, 40, 1, band.from, band.to, DifficultyCurve::Linear};
    bool sawCrossing = false, sawTwice = false;
    for (const GeneratedSource& source : GenerateLevelSources(def)) {
      CrawlResult crawled = CrawlLevel(std::to_string(source.number), source.text);
      ASSERT_TRUE(crawled.ok()) << crawled.error();
      DesignedLevel designed = DesignAnglesFromPath(crawled.value());
      ASSERT_TRUE(designed.ok()) << designed.error << "\n" << source.text;
      const LevelDataModel& level = *designed.level;
      EXPECT_LE(level.totalRows, 9);
      EXPECT_LE(level.totalColumns, 7);
      EXPECT_GE(level.pipeOrder->size(), 3u);
      EXPECT_TRUE(WalkDesigned(level).reachesGoal);
      EXPECT_TRUE(SolveLevel(level).solvable);
      for (size_t i = 2; i < level.nodeDataModels.size(); ++i) {
        NodeType kind = level.nodeDataModels[i].nodeType;
        EXPECT_TRUE(band.allowed.count(kind)) << NodeTypeName(kind);
        sawCrossing |= kind == X || kind == W;
      }
      sawTwice |= level.pipeOrder->size() > level.nodeDataModels.size();
    }
    EXPECT_EQ(sawCrossing, band.crossingsExpected);
    EXPECT_EQ(sawTwice, band.crossingsExpected);
  }
}

}  // namespace
}  // namespace ws
