// The level crawler: a designer tool that turns level sources written in a plain-text grid
// format into level files, one file per source, numbered in list order ("1.txt", "2.txt", ...),
// converting one source per frame.
//
// A source, after dropping empty lines (lines are split at line feeds only):
//   line 0                 not read (a title)
//   line 1, line 2         rows R and columns C, decimal
//   lines 3 .. 2 + R*C     one cell code per line, row-major: "10" Straight, "20" Curve,
//                          "30" Cross, "40" DoubleCurve, anything else Straight
//   line 3 + R*C           not read (a separator)
//   next line              the valve: "row column angleCode" (1 -> -90, 2 -> -180, 3 -> -270,
//                          any other number -> 0); row and column kept exactly as written
//   following lines        the path cells in water order, "row column", but the last line
//   last line              the goal, "row column", kept as written
// The record lists the valve, the goal, then the path cells; every angle but the valve's is 0,
// pipeOrder and decoyDatas are null.
//
// Lines may end in CRLF. A bad source (too short, a size, row, column or angle code that is not
// a decimal number, a path cell outside the table, a valve or goal cell the grid has no name for
// or outside the board, the goal in the valve's cell) stops the crawl there: files written
// before it stay, no later source is converted, and the error names the source and the line.
// Every record is read back through the game's own level reader before it is written, so the
// crawler never writes a file the game refuses, nor a number past the last one it reads.
#pragma once

#include "engine/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/LevelData.h"
#include "core/LevelManager.h"
#include "engine/Component.h"

namespace ws {

// The level, or why not: "<source>: line <n>: <what>".
using CrawlResult = Result<LevelDataModel>;

// Converts one source text; `sourceName` only names it in errors.
CrawlResult CrawlLevel(const std::string& sourceName, const std::string& text);

// Why the game would not play `level` as it stands (its reader refuses it or skips part of it);
// empty when it reads back whole.
std::string RefusalOf(const LevelDataModel& level);

// A position line split at spaces, empty items dropped.
std::vector<std::string> SplitedPipePosition(const std::string& text);
// The valve's angle for a start angle code.
int GetAngle(int value);

// Writes "<folder>/<name>.txt" (creating the folder) with SerializeLevel's text, through a
// temporary file renamed over the target, so a reader never sees half a file. Returns the
// path written, or an empty path with `error` set.
std::filesystem::path SaveLevelFile(const std::filesystem::path& folder, const std::string& name,
                                    const LevelDataModel& levelModel, std::string* error);

class LevelCrawler : public Component {
 public:
  std::vector<LevelText> sourceTexts;  // in output-number order
  LevelDataModel debugModel;           // the record of the last converted source
  std::filesystem::path levelFolder = "assets/Levels";
  // The number of the first file; later sources count on from it. Designers adding levels after
  // hand-made ones start past them.
  int firstNumber = 1;
  // Run on each record before it is written; a non-empty result stops the crawl with it.
  std::function<std::string(LevelDataModel&)> beforeSave;

  // The designer command: converts every source, one per frame, then logs "Crawled all levels".
  void CrawlerLevels();

  bool Running() const { return running_; }
  int Written() const { return written_; }
  const std::string& Failure() const { return failure_; }  // empty unless the crawl stopped early

 private:
  Routine Crawl();
  bool ConvertOne(const LevelText& source, int number);
  bool running_ = false;
  int written_ = 0;
  std::string failure_;
};

}  // namespace ws
