// Saving a design as a level file and opening a level file as a design.
#include "editor/LevelDesignFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "core/GridController.h"
#include "core/LevelManager.h"
#include "editor/LevelDesign.h"

namespace ws {
namespace {

// Converts between the manager's grid and a level record, and puts level text on disk. Going out,
// LevelOfDesign splits the placed cells into tiles and decoys and sorts each group, and
// SaveLevelText writes a synced temporary file before giving it the level's name. Coming in,
// ReadDesignFile parses a file and PlaceDesign rebuilds the grid from the record. The node order
// PlaceDesign returns is what LevelOfDesign takes as `openedOrder`, which is how an opened file
// keeps its order when saved again.
bool IsKind(const NodeDataModel& node, NodeType kind) { return node.nodeType == kind; }

// The writer's node order (see the header).
std::vector<NodeDataModel> Ordered(std::vector<NodeDataModel> nodes, const std::vector<std::string>& pipeOrder,
                                   const std::vector<std::string>& openedOrder) {
  std::vector<NodeDataModel> out;
  std::set<std::string> taken;
  // Each pass appends the matching nodes whose cell is still free, so the earliest pass to claim a
  // cell fixes its place and later passes add only what is left. A second node on the same cell is
  // dropped.
  auto take = [&](auto&& wanted) {
    for (const auto& node : nodes)
      if (!taken.count(node.gridPosition) && wanted(node)) {
        taken.insert(node.gridPosition);
        out.push_back(node);
      }
  };
  auto takeCells = [&](const std::vector<std::string>& cells) {
    for (const std::string& cell : cells)
      take([&cell](const NodeDataModel& n) { return n.gridPosition == cell; });
  };
  take([](const NodeDataModel& n) { return IsKind(n, NodeType::Start); });
  take([](const NodeDataModel& n) { return IsKind(n, NodeType::Goal); });
  // A cell the path crosses twice is written once: an order of 0-1, 0-2, 0-1 adds two nodes, at
  // the first mention of each.
  takeCells(pipeOrder);
  takeCells(openedOrder);
  take([](const NodeDataModel&) { return true; });
  return out;
}

std::string Errno() { return std::strerror(errno); }

SaveOutcome Failed(const std::filesystem::path& path, const std::string& what) {
  return {SaveOutcome::Kind::Failed, path, "not saved: " + what + "; nothing on disk changed and the design stays open"};
}

// Writes the whole text to a new file and syncs it; false with errno set on any failure.
bool WriteNewFile(const std::filesystem::path& path, const std::string& text) {
  // O_EXCL refuses a name that already exists, which is why the caller removes a leftover first.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal interrupted the write before any byte went out, so the same range is tried again; a
    // short write instead advances `done` and loops.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = ENOSPC;
      // close may overwrite errno, and the caller reports the first failure.
      int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the file gets its final name, or a crash could leave that
  // name on incomplete content.
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return false;
  }
  return ::close(fd) == 0;
}

// Syncs the directory entry, which fsync on the file itself need not cover. Errors are ignored
// because the level is already in place by then.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

LevelDataModel LevelOfDesign(const LevelDesignManager& manager, const std::vector<std::string>& openedOrder) {
  LevelDataModel level;
  level.totalRows = manager.rows;
  level.totalColumns = manager.columns;
  std::vector<NodeDataModel> tiles, decoys;
  for (const auto& cell : manager.nodeDesigns) {
    if (!cell) continue;
    std::optional<NodeDataModel> node = cell->GetNodeData();
    if (!node) continue;
    (cell->isLocked ? decoys : tiles).push_back(*node);
  }
  // Entries naming cells off the board (it shrank) would only be skipped by the loader.
  std::vector<std::string> order;
  for (const std::string& name : manager.pipeOrder) {
    auto cell = ParseGridPosition(name);
    // Positions count from zero: with 5 rows, row 4 is kept and row 5 is dropped.
    if (cell && cell->first < level.totalRows && cell->second < level.totalColumns) order.push_back(name);
  }
  level.nodeDataModels = Ordered(std::move(tiles), order, openedOrder);
  if (!order.empty()) level.pipeOrder = order;
  // Decoys get no path order, so after valves and goals they follow the opened file, then the
  // grid.
  if (!decoys.empty()) level.decoyDatas = Ordered(std::move(decoys), {}, openedOrder);
  return level;
}

std::filesystem::path LevelFilePath(const std::filesystem::path& folder, int number) {
  return folder / (std::to_string(number) + ".txt");
}

std::optional<int> NextFreeLevelNumber(const std::filesystem::path& folder) {
  int highest = 0;
  std::error_code ec;
  // Searches downward and stops at the first hit, so gaps are not reused: files 1, 2 and 5 give 6.
  for (int n = kLastLevelNumber; n >= 1; --n)
    if (std::filesystem::exists(LevelFilePath(folder, n), ec)) {
      highest = n;
      break;
    }
  if (highest >= kLastLevelNumber) return std::nullopt;
  return highest + 1;
}

SaveOutcome SaveLevelText(const std::filesystem::path& folder, int number, const std::string& text, bool replace) {
  const std::filesystem::path target = LevelFilePath(folder, number);
  if (number < 1 || number > kLastLevelNumber)
    return Failed(target, "level number " + std::to_string(number) + " is outside 1 to " + std::to_string(kLastLevelNumber) + ", the numbers the game reads");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec))
    return Failed(target, "the folder " + folder.string() + " cannot be made (" + (ec ? ec.message() : "not a folder") + ")");
  const bool exists = std::filesystem::exists(target, ec);
  if (exists) {
    LevelFileRead old = ReadLevelFile(target);
    // Compared before `replace` is looked at, so identical text is never rewritten. An old file
    // that cannot be read counts as different.
    if (old.text && *old.text == text) return {SaveOutcome::Kind::Unchanged, target, "unchanged: " + target.string()};
    if (!replace)
      return {SaveOutcome::Kind::Exists, target, target.string() + " holds another level"};
  }
  // The temporary file shares the target's folder because rename and link do not work across
  // filesystems.
  const std::filesystem::path temp =
      folder / ("." + std::to_string(number) + ".txt." + std::to_string(::getpid()) + ".tmp");
  std::filesystem::remove(temp, ec);  // a leftover of a crashed save by this process id
  if (!WriteNewFile(temp, text)) {
    // Read before the cleanup below, which may change errno.
    const std::string why = Errno();
    std::filesystem::remove(temp, ec);
    return Failed(target, "cannot write " + temp.string() + " (" + why + ")");
  }
  // A new number is linked in, which fails rather than replace a file that appeared meanwhile.
  const int placed = exists ? ::rename(temp.c_str(), target.c_str()) : ::link(temp.c_str(), target.c_str());
  const int placeErrno = errno;
  // After a link the temporary name is a second name for the same file and must go; after a
  // successful rename it no longer exists.
  if (placed != 0 || !exists) std::filesystem::remove(temp, ec);
  if (placed != 0) {
    // Only the link path is meant to land here: the target appeared after the check above, so the
    // caller gets the same answer as for a file found at the start.
    if (placeErrno == EEXIST) return {SaveOutcome::Kind::Exists, target, target.string() + " holds another level"};
    return Failed(target, "cannot put the file in place (" + std::string(std::strerror(placeErrno)) + ")");
  }
  SyncFolder(folder);
  return {SaveOutcome::Kind::Written, target, "saved " + target.string()};
}

OpenedDesign ReadDesignFile(const std::filesystem::path& path) {
  OpenedDesign opened;
  LevelFileRead read = ReadLevelFile(path);
  if (!read.text) {
    opened.error = path.string() + " not opened (" + read.error + ")";
    return opened;
  }
  LevelParseResult parsed = ParseLevel(*read.text);
  if (!parsed.ok()) {
    opened.error = path.string() + " not opened (" + parsed.error() + ")";
    return opened;
  }
  opened.level = parsed.value();
  opened.text = std::move(*read.text);
  opened.warnings = parsed.warnings;
  return opened;
}

std::vector<std::string> PlaceDesign(LevelDesignManager& manager, const LevelDataModel& level) {
  manager.rows = level.totalRows;
  manager.columns = level.totalColumns;
  manager.pipeOrder = level.pipeOrder.value_or(std::vector<std::string>{});
  manager.CreateDesignGrid();
  std::vector<std::string> order;
  auto place = [&](const NodeDataModel& node, bool locked) {
    NodeDesignComponent* cell = manager.Cell(node.gridPosition);
    const NodeDesignModel* model = manager.ModelFor(node.nodeType);
    if (!cell || !model || cell->nodeDesign) return;  // the first node of a cell wins, as in play
    cell->CreateNodeFace(model, node.angle);
    if (locked) cell->Lock();
    // Only nodes really placed are listed, tiles first and then decoys.
    order.push_back(node.gridPosition);
  };
  // Tiles go before decoys, so a tile wins a cell that both lists name.
  for (const auto& node : level.nodeDataModels) place(node, false);
  if (level.decoyDatas)
    for (const auto& node : *level.decoyDatas) place(node, true);
  return order;
}

}  // namespace ws
