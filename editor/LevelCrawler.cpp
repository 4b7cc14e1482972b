// The level crawler: source text -> level record -> level file, one source per frame.
#include "editor/LevelCrawler.h"

#include <fstream>
#include <system_error>

#include "engine/Log.h"
#include "foundation/NumberText.h"

namespace ws {
namespace {

// Pairs a kept line with its place in the source. Dropped empty lines shift the positions, so the
// reader indexes the kept list while its errors quote the original number.
struct SourceLine {
  int number;  // 1-based, in the text as written (empty lines counted)
  std::string text;
};

// Lines split at line feeds; a carriage return before the feed (a source saved with CRLF line
// ends) is not part of the line, so "10\r" is the code 10 and a "\r" line is empty.
std::vector<SourceLine> NonEmptyLines(const std::string& text) {
  // For "4\r\n\n5" this yields {1, "4"} and {3, "5"}: the empty second line is dropped but still
  // counted. After the last line `at` lands one past the end of the text, which ends the loop.
  std::vector<SourceLine> lines;
  size_t at = 0;
  int number = 1;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > at && text[stop - 1] == '\r') --stop;
    if (stop > at) lines.push_back({number, text.substr(at, stop - at)});
    at = end + 1;
    ++number;
  }
  return lines;
}

// Compares the exact text, not a number, so a code with a stray space or a leading zero also falls
// through to Straight and raises no error.
NodeType KindOfCode(const std::string& code) {
  if (code == "20") return NodeType::Curve;
  if (code == "30") return NodeType::Cross;
  if (code == "40") return NodeType::DoubleCurve;
  return NodeType::Straight;  // "10" and every unknown code
}

// Reads one source by fixed positions in the kept lines. A check that fails leaves its message in
// error_ and Read returns at once, so the first fault found is the one reported.
class SourceReader {
 public:
  SourceReader(const std::string& name, std::vector<SourceLine> lines) : name_(name), lines_(std::move(lines)) {}

  CrawlResult Read() {
    LevelDataModel level;
    if (lines_.size() < 3) return Fail(LastLine(), "too short: no board size");
    if (!ReadSize(1, "rows", kMaxBoardRows, &level.totalRows)) return Failed();
    if (!ReadSize(2, "columns", kMaxBoardColumns, &level.totalColumns)) return Failed();
    // Both sizes are at least 1 and within the board limits by now, so the product is a usable
    // cell count. It places each later part of the source.
    const size_t cells = static_cast<size_t>(level.totalRows) * static_cast<size_t>(level.totalColumns);
    // Size lines, cells, the unread separator, then at least a valve and a goal.
    if (lines_.size() < cells + 6) return Fail(LastLine(), "too short: " + std::to_string(cells) + " cell codes, a separator, a valve and a goal are needed");
    std::vector<std::string> codes;
    for (size_t i = 0; i < cells; ++i) codes.push_back(lines_[3 + i].text);
    // A 2 x 3 board has 6 cells and needs at least 12 kept lines: 0 to 2 are the title and sizes,
    // 3 to 8 the codes, 9 the separator. Then `first` is 10, the valve, and `last` is at least 11,
    // the goal.
    const size_t first = cells + 4, last = lines_.size() - 1;

    NodeDataModel start{NodeType::Start, "", 0};
    std::vector<std::string> items = SplitedPipePosition(lines_[first].text);
    // Items after the third are ignored. Only the angle code is parsed here; the row and column
    // stay text and are judged by CheckEnd once joined.
    if (items.size() < 3) return Fail(lines_[first].number, "the valve needs a row, a column and an angle code");
    int code = 0;
    if (!ParseNumber(items[2], &code)) return Fail(lines_[first].number, "the valve's angle code '" + items[2] + "' is not a decimal number");
    start.gridPosition = items[0] + "-" + items[1];
    start.angle = static_cast<float>(GetAngle(code));

    if (std::string bad = CheckEnd("valve", start.gridPosition, level); !bad.empty()) return Fail(lines_[first].number, bad);

    // The goal is checked ahead of the path cells, so a bad goal is reported before a bad path
    // line even though it comes last in the source.
    items = SplitedPipePosition(lines_[last].text);
    if (items.size() < 2) return Fail(lines_[last].number, "the goal needs a row and a column");
    NodeDataModel goal{NodeType::Goal, items[0] + "-" + items[1], 0};
    if (std::string bad = CheckEnd("goal", goal.gridPosition, level); !bad.empty()) return Fail(lines_[last].number, bad);
    // The loader keeps the first node of a cell: the goal would vanish and the level never end.
    if (goal.gridPosition == start.gridPosition) return Fail(lines_[last].number, "the goal is in the valve's cell " + goal.gridPosition);
    level.nodeDataModels.push_back(start);
    level.nodeDataModels.push_back(goal);

    // Runs over the lines strictly between the valve and the goal. With the fewest lines allowed
    // there are none, and the record holds just the two ends.
    for (size_t i = first + 1; i < last; ++i) {
      items = SplitedPipePosition(lines_[i].text);
      int row = 0, column = 0;
      if (items.size() < 2) return Fail(lines_[i].number, "a path cell needs a row and a column");
      if (!ParseNumber(items[0], &row) || !ParseNumber(items[1], &column))
        return Fail(lines_[i].number, "path cell '" + lines_[i].text + "' is not two decimal numbers");
      if (row < 0 || column < 0 || row >= level.totalRows || column >= level.totalColumns)
        return Fail(lines_[i].number, "path cell " + std::to_string(row) + "-" + std::to_string(column) + " is outside the " +
                                          std::to_string(level.totalRows) + " x " + std::to_string(level.totalColumns) + " table");
      // The codes are row by row: on a table 3 columns wide, cell 1-2 takes codes[1 * 3 + 2], the
      // sixth code. The bounds check above keeps this index inside the list.
      NodeType kind = KindOfCode(codes[static_cast<size_t>(row) * static_cast<size_t>(level.totalColumns) + static_cast<size_t>(column)]);
      // The cell name is rebuilt from the parsed numbers, while the valve and goal keep their
      // source text and so need CheckEnd.
      level.nodeDataModels.push_back({kind, std::to_string(row) + "-" + std::to_string(column), 0});
    }
    // Whatever the checks above miss, the level is read back as the game reads it.
    if (std::string refused = RefusalOf(level); !refused.empty()) return Fail(LastLine(), refused);
    return CrawlResult::Ok(std::move(level));
  }

 private:
  // The valve's and the goal's cells are kept as written, so they must already be names the
  // grid gives its cells: plain decimal ("3-0", not "03-0") inside the board.
  static std::string CheckEnd(const char* what, const std::string& cell, const LevelDataModel& level) {
    std::optional<std::pair<int, int>> rc = ParseGridPosition(cell);
    const std::string board = std::to_string(level.totalRows) + " x " + std::to_string(level.totalColumns) + " board";
    if (!rc)
      return std::string("the ") + what + "'s cell " + cell + " is not a row and a column in plain decimal (no sign, no leading zero)";
    if (rc->first >= level.totalRows || rc->second >= level.totalColumns)
      return std::string("the ") + what + "'s cell " + cell + " is outside the " + board;
    // An empty string means the cell is good; the callers treat other text as the error.
    return {};
  }

  // A board larger than the game lays out would be refused by the loader, so it stops here.
  bool ReadSize(size_t line, const char* what, int max, int* out) {
    // `line` is a position in the kept lines, not a source line number. Read has already made sure
    // that positions 1 and 2 exist.
    if (!ParseNumber(lines_[line].text, out)) {
      error_ = Where(lines_[line].number) + what + " '" + lines_[line].text + "' is not a decimal number";
      return false;
    }
    if (*out < 1 || *out > max) {
      error_ = Where(lines_[line].number) + what + " " + lines_[line].text + " is not from 1 to " + std::to_string(max);
      return false;
    }
    return true;
  }
  int LastLine() const { return lines_.empty() ? 1 : lines_.back().number; }
  std::string Where(int line) const { return name_ + ": line " + std::to_string(line) + ": "; }
  CrawlResult Fail(int line, const std::string& what) {
    error_ = Where(line) + what;
    return Failed();
  }
  // Returns whatever error_ holds, so it must follow a call that has set it: Fail, or a ReadSize
  // that returned false.
  CrawlResult Failed() const { return CrawlResult::Fail(error_); }

  std::string name_;
  std::vector<SourceLine> lines_;
  std::string error_;
};

}  // namespace

// Only the space character separates items; a tab stays inside one. A run of spaces gives empty
// stretches that are skipped, so "3  0 1" becomes "3", "0", "1".
std::vector<std::string> SplitedPipePosition(const std::string& text) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) items.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

int GetAngle(int value) {
  switch (value) {
    case 1: return -90;
    case 2: return -180;
    case 3: return -270;
    default: return 0;
  }
}

std::string RefusalOf(const LevelDataModel& level) {
  // Writes the record to text and parses it again. A warning counts as a refusal too, because the
  // level would load with a part missing; only the first one is quoted.
  LevelParseResult back = ParseLevel(SerializeLevel(level));
  if (!back.ok()) return "the game would refuse this level (" + back.error() + ")";
  if (!back.warnings.empty()) return "the game would skip part of this level (" + back.warnings.front() + ")";
  return {};
}

CrawlResult CrawlLevel(const std::string& sourceName, const std::string& text) {
  return SourceReader(sourceName, NonEmptyLines(text)).Read();
}

std::filesystem::path SaveLevelFile(const std::filesystem::path& folder, const std::string& name,
                                    const LevelDataModel& levelModel, std::string* error) {
  namespace fs = std::filesystem;
  // The error_code overloads report a failure here instead of throwing. A folder that already
  // exists is not an error.
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create the level folder " + folder.string() + " (" + ec.message() + ")";
    return {};
  }
  const fs::path target = folder / (name + ".txt");
  // The temporary file sits in the target's own folder, so the rename stays within one file system
  // and does not become a copy.
  const fs::path temporary = folder / ("." + name + ".txt.writing");
  {
    // Binary mode keeps line ends as serialized on every platform, and truncation discards what an
    // interrupted write may have left under this name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << SerializeLevel(levelModel);
    // Closing flushes the buffer, so a full disk shows in the stream state tested next. The file
    // must also be closed before it is renamed.
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      *error = "cannot write " + temporary.string();
      return {};
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    *error = "cannot replace " + target.string() + " (" + ec.message() + ")";
    return {};
  }
  return target;
}

void LevelCrawler::CrawlerLevels() {
  // A second command during a crawl is ignored. Crawl clears the flag on both its exits, so the
  // command works again after a failure.
  if (running_) return;
  running_ = true;
  written_ = 0;
  failure_.clear();
  StartRoutine(Crawl());
}

bool LevelCrawler::ConvertOne(const LevelText& source, int number) {
  // Tested before any conversion, so a number out of range leaves debugModel and the folder
  // untouched. Each return of false in this method sets failure_ first, which Crawl then logs.
  if (number < 1 || number > kLastLevelNumber) {
    failure_ = source.name + ": level number " + std::to_string(number) + " is outside 1 to " +
               std::to_string(kLastLevelNumber) + ", the numbers the game reads; not written";
    return false;
  }
  CrawlResult crawled = CrawlLevel(source.name, source.text);
  if (!crawled.ok()) {
    failure_ = crawled.error();
    return false;
  }
  // Stored before the remaining checks, so the record can still be inspected when one of them
  // stops the crawl.
  debugModel = crawled.value();
  if (beforeSave) {
    std::string problem = beforeSave(debugModel);
    if (!problem.empty()) {
      failure_ = source.name + ": " + problem;
      return false;
    }
  }
  // CrawlLevel has already made this check, but beforeSave receives the record by reference and
  // may have changed it.
  if (std::string refused = RefusalOf(debugModel); !refused.empty()) {
    failure_ = source.name + ": " + refused + "; not written";
    return false;
  }
  std::string error;
  std::filesystem::path written = SaveLevelFile(levelFolder, std::to_string(number), debugModel, &error);
  if (written.empty()) {
    failure_ = source.name + ": " + error;
    return false;
  }
  ++written_;
  Log::Info("Write level success to: " + written.string());
  return true;
}

Routine LevelCrawler::Crawl() {
  // Starts one below because the loop counts up before converting: with firstNumber 5, three
  // sources become 5, 6 and 7.
  int n = firstNumber - 1;
  for (const LevelText& source : sourceTexts) {
    ++n;
    if (!ConvertOne(source, n)) {
      Log::Error("level crawl stopped at " + failure_ + "; " + std::to_string(written_) +
                 " level files written before it stay, later sources are not converted");
      running_ = false;
      co_return;
    }
    // The loop over sourceTexts stays open across this wait, so the list must not be changed while
    // Running() is true.
    co_await NextFrame();
  }
  Log::Info("Crawled all levels");
  running_ = false;
}

}  // namespace ws
