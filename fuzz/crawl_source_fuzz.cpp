// libFuzzer target for the level crawler: the bytes are a level source in the line-based grid
// format. A source the crawler refuses must name where ("<source>: line <n>: ..."); a record it
// accepts must be one the game's level reader takes back whole (no refusal, nothing skipped), in
// the crawler's layout (the valve, then the goal, then the path cells), with exactly the nodes
// the crawler made once the loader's first-node-per-cell rule is applied. When the path also
// gives designed angles, that record too must read back whole and its designed angles must lead
// the water along its pipeOrder to the goal, else the target traps.
//
// Built with -DWELLSPRING_FUZZ=ON and clang; .ci/run runs it for 20 s on fuzz/crawl-corpus.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "content/LevelSolver.h"
#include "core/LevelData.h"
#include "editor/LevelCrawler.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The nodes as the loader keeps them: the first node of each cell.
std::vector<ws::NodeDataModel> FirstOfEachCell(const std::vector<ws::NodeDataModel>& nodes) {
  std::vector<ws::NodeDataModel> kept;
  std::set<std::string> cells;
  for (const ws::NodeDataModel& node : nodes)
    if (cells.insert(node.gridPosition).second) kept.push_back(node);
  return kept;
}

// The record read back as the game reads a file the crawler wrote.
ws::LevelDataModel ReadBackWhole(const ws::LevelDataModel& level) {
  Check(ws::RefusalOf(level).empty());
  ws::LevelParseResult back = ws::ParseLevel(ws::SerializeLevel(level));
  Check(back.ok() && back.warnings.empty());
  return back.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ws::CrawlResult crawled = ws::CrawlLevel("fuzz.txt", text);
  if (!crawled.ok()) {
    Check(crawled.error().rfind("fuzz.txt: line ", 0) == 0);
    return 0;
  }
  const ws::LevelDataModel& level = crawled.value();
  Check(level.nodeDataModels.size() >= 2);
  Check(level.nodeDataModels[0].nodeType == ws::NodeType::Start);
  Check(level.nodeDataModels[1].nodeType == ws::NodeType::Goal);
  Check(!level.pipeOrder && !level.decoyDatas);

  ws::LevelDataModel back = ReadBackWhole(level);
  Check(back.totalRows == level.totalRows && back.totalColumns == level.totalColumns);
  Check(back.nodeDataModels == FirstOfEachCell(level.nodeDataModels));

  ws::DesignedLevel designed = ws::DesignAnglesFromPath(level);
  if (!designed.ok()) {
    Check(!designed.error.empty());
    return 0;
  }
  ws::LevelDataModel designedBack = ReadBackWhole(*designed.level);
  Check(designedBack == *designed.level);
  ws::LevelWalk walk = ws::WalkDesigned(designedBack);
  Check(walk.reachesGoal && designedBack.pipeOrder && walk.cells == *designedBack.pipeOrder);
  return 0;
}
