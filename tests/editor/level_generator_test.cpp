// The level generator: the same seed gives the same sources byte for byte; every source the
// crawler converts into a level whose designed angles lead the water along its path; boards
// fit a portrait phone and the kinds follow the difficulty (straights only at first, crossings
// and double curves only later); a climb is the same on every run, rises in a saw-tooth within
// the breather rule and never repeats a board.
#include <gtest/gtest.h>

#include <set>

#include "content/LevelDifficulty.h"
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

TEST(LevelGenerator, AClimbIsTheSameEachRunRisesInASawToothAndRepeatsNoBoard) {
  ClimbDef def;
  def.seed = 5;
  def.firstNumber = 31;
  def.count = 16;
  def.startMeasure = 40;
  def.endMeasure = 80;
  def.previousPeak = 50;
  def.cycle = 6;
  def.breathers = 2;
  const std::vector<ClimbSource> a = GenerateClimb(def), b = GenerateClimb(def);
  ASSERT_EQ(a.size(), 16u);
  ASSERT_EQ(b.size(), a.size());
  std::vector<double> measures{def.previousPeak};
  std::set<std::string> shapes;
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].source.number);
    EXPECT_EQ(a[i].source.text, b[i].source.text);
    EXPECT_EQ(a[i].source.number, 31 + static_cast<int>(i));
    CrawlResult crawled = CrawlLevel(std::to_string(a[i].source.number), a[i].source.text);
    ASSERT_TRUE(crawled.ok()) << crawled.error();
    DesignedLevel designed = DesignAnglesFromPath(crawled.value());
    ASSERT_TRUE(designed.ok()) << designed.error;
    const LevelDataModel& level = *designed.level;
    EXPECT_EQ(level.totalColumns, 7);
    EXPECT_GE(level.totalRows, 9);
    EXPECT_LE(level.totalRows, 10);
    EXPECT_NEAR(MeasureLevel(level).measure, a[i].measure, 1e-9);  // the crawled level is the one measured
    EXPECT_TRUE(shapes.insert(BoardShapeKey(level)).second) << "a board alike an earlier one";
    measures.push_back(a[i].measure);
  }
  EXPECT_TRUE(BreatherBreaks(measures).empty());
  // The targets: four rising, two easier, on a rising base.
  for (int i = 1; i < 4; ++i) EXPECT_GT(ClimbTarget(def, i), ClimbTarget(def, i - 1));
  EXPECT_LT(ClimbTarget(def, 4), ClimbTarget(def, 3));
  EXPECT_GT(ClimbTarget(def, 5), ClimbTarget(def, 4));
  EXPECT_GT(ClimbTarget(def, 12), ClimbTarget(def, 6));
  double first = 0, last = 0;
  for (int i = 0; i < 4; ++i) first += a[static_cast<size_t>(i)].measure, last += a[a.size() - 4 + static_cast<size_t>(i)].measure;
  EXPECT_GT(last, first);
}

}  // namespace
}  // namespace ws
