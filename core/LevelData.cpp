// Reading and writing level files. A level file comes from outside the program (authored,
// converted or edited by hand), so reading never trusts it: the whole record is staged and
// checked here, and the loader builds only from a record that passed.
#include "core/LevelData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace ws {
namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Integers beyond this are not read as whole numbers (a double holds every integer up to 2^53).
constexpr double kLargestWhole = 9007199254740992.0;
// Longest text of a value quoted in a reason, so a huge member cannot flood the log.
constexpr size_t kShownChars = 40;

LevelParseResult Refuse(std::string reason) {
  LevelParseResult result;
  result.Refuse(std::move(reason));
  return result;
}

bool IsBlank(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The value as it stood in the file (JSON text), shortened for messages. Lists and objects are
// only named: writing them out recurses as deep as they nest, which a hostile file can make
// deep enough to overflow the stack.
std::string Shown(const json& v) {
  if (v.is_array()) return "[...]";
  if (v.is_object()) return "{...}";
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > kShownChars) s = s.substr(0, kShownChars) + "...";
  return s;
}

// A member that is present and not null; missing and null members keep their defaults.
const json* Member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The value as a double when it is a number (integer or floating point), else none.
std::optional<double> Number(const json& v) {
  if (v.is_number_unsigned()) return static_cast<double>(v.get<uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<int64_t>());
  if (v.is_number_float()) return v.get<double>();
  return std::nullopt;
}

// A number without a fraction (3 and 3.0 both read as 3), small enough to be exact.
std::optional<long long> WholeNumber(const json& v) {
  std::optional<double> d = Number(v);
  if (!d || !std::isfinite(*d) || std::fabs(*d) > kLargestWhole || *d != std::floor(*d)) return std::nullopt;
  return static_cast<long long>(*d);
}

// Reads a board size member; the reason says what is wrong, empty when it is fine.
std::string ReadSize(const json& doc, const char* name, int largest, int& out) {
  const json* v = Member(doc, name);
  std::string range = std::string(" (a board has 1 to ") + std::to_string(largest) + ")";
  if (!v) return std::string(name) + " is missing" + range;
  std::optional<long long> n = WholeNumber(*v);
  if (!n) return std::string(name) + " " + Shown(*v) + " is not a whole number";
  if (*n < 1 || *n > largest) return std::string(name) + " " + Shown(*v) + " is out of range" + range;
  out = static_cast<int>(*n);
  return {};
}

// Angles are whole quarter turns. The four stored values are kept; other quarter turns within
// one full turn either way (90, 180, -360, ...) are read as the stored value that looks the
// same, so a tile's angle is always one the tile logic knows.
std::optional<float> QuarterTurn(double degrees) {
  if (!std::isfinite(degrees) || std::fabs(degrees) > 360) return std::nullopt;
  double quarters = degrees / 90;
  if (quarters != std::floor(quarters)) return std::nullopt;
  int clockwise = ((-static_cast<int>(quarters)) % 4 + 4) % 4;
  return static_cast<float>(-90 * clockwise);
}

// The warnings of one read: the first kMaxLevelWarnings in full, the rest only counted, so a
// file of a million stale entries does not flood the log.
class Warnings {
 public:
  void Add(std::string text) {
    if (lines_.size() < kMaxLevelWarnings) lines_.push_back(std::move(text));
    else ++more_;
  }
  std::vector<std::string> Take() {
    if (more_ > 0) lines_.push_back(std::to_string(more_) + " more bad entries in pipeOrder and decoyDatas; skipped");
    return std::move(lines_);
  }

 private:
  std::vector<std::string> lines_;
  size_t more_ = 0;
};

class Reader {
 public:
  Reader(int rows, int columns) : rows_(rows), columns_(columns) {}

  // Reads node `index` of the list `list`; the reason is empty when it is fine.
  std::string ReadNode(const json& v, const char* list, size_t index, NodeDataModel& out) const {
    std::string at = std::string(list) + "[" + std::to_string(index) + "]: ";
    if (!v.is_object()) return at + "is not an object";
    if (const json* kind = Member(v, "nodeType")) {
      std::optional<long long> n = WholeNumber(*kind);
      std::optional<NodeType> t = n ? NodeTypeFromInt(static_cast<long>(*n)) : std::nullopt;
      if (!t) return at + "nodeType " + Shown(*kind) + " is not a tile kind (0 to 5)";
      out.nodeType = *t;
    }
    const json* pos = Member(v, "gridPosition");
    if (!pos) return at + "gridPosition is missing";
    if (!pos->is_string()) return at + "gridPosition " + Shown(*pos) + " is not text";
    if (std::string reason = CheckPosition(pos->get<std::string>()); !reason.empty()) return at + reason;
    out.gridPosition = pos->get<std::string>();
    if (const json* angle = Member(v, "angle")) {
      std::optional<double> d = Number(*angle);
      std::optional<float> q = d ? QuarterTurn(*d) : std::nullopt;
      if (!q) return at + "angle " + Shown(*angle) + " is not a quarter turn (0, -90, -180 or -270)";
      out.angle = *q;
    }
    return {};
  }

  std::string CheckPosition(const std::string& text) const {
    std::optional<std::pair<int, int>> rc = ParseGridPosition(text);
    std::string shown = Shown(json(text));
    if (!rc) return "gridPosition " + shown + " is not row-column";
    if (rc->first >= rows_ || rc->second >= columns_)
      return "gridPosition " + shown + " is outside the board of " + std::to_string(rows_) + " rows and " +
             std::to_string(columns_) + " columns";
    return {};
  }

  // The tiles: any bad node refuses the level. Only the first node for each cell is kept.
  std::string ReadTiles(const json& list, std::vector<NodeDataModel>& out) const {
    const char* name = "nodeDataModels";
    if (!list.is_array()) return std::string(name) + " is not a list";
    std::unordered_set<std::string> cells;
    for (size_t i = 0; i < list.size(); ++i) {
      NodeDataModel node;
      if (std::string reason = ReadNode(list[i], name, i, node); !reason.empty()) return reason;
      if (!cells.insert(node.gridPosition).second) continue;
      out.push_back(std::move(node));
    }
    return {};
  }

  // Designer decoys, carried and never placed: a bad node is skipped with a warning.
  void ReadDecoys(const json& list, std::optional<std::vector<NodeDataModel>>& out, Warnings& warnings) const {
    if (!list.is_array()) return warnings.Add("decoyDatas is not a list; ignored");
    out.emplace();
    for (size_t i = 0; i < list.size(); ++i) {
      NodeDataModel node;
      if (std::string reason = ReadNode(list[i], "decoyDatas", i, node); !reason.empty()) warnings.Add(reason + "; skipped");
      else out->push_back(std::move(node));
    }
  }

  // The designed path, carried and never read in play: a bad cell is skipped with a warning.
  void ReadPipeOrder(const json& list, std::optional<std::vector<std::string>>& out, Warnings& warnings) const {
    if (!list.is_array()) return warnings.Add("pipeOrder is not a list; ignored");
    out.emplace();
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = "pipeOrder[" + std::to_string(i) + "]: ";
      if (!list[i].is_string()) warnings.Add(at + Shown(list[i]) + " is not text; skipped");
      else if (std::string reason = CheckPosition(list[i].get<std::string>()); !reason.empty()) warnings.Add(at + reason + "; skipped");
      else out->push_back(list[i].get<std::string>());
    }
  }

 private:
  int rows_, columns_;
};

// Digits only, no sign and no leading zero (the grid names cells "12-3", never "012-3").
std::optional<int> CellNumber(std::string_view digits) {
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;  // from_chars would take a sign
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

ordered_json NodeJson(const NodeDataModel& n) {
  ordered_json j;
  j["nodeType"] = static_cast<int>(n.nodeType);
  j["gridPosition"] = n.gridPosition;
  // A double, so whole angles keep their decimal point (-90.0); never "-0.0".
  j["angle"] = n.angle == 0 ? 0.0 : static_cast<double>(n.angle);
  return j;
}

}  // namespace

std::optional<std::pair<int, int>> ParseGridPosition(const std::string& text) {
  size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  std::string_view all(text);
  std::optional<int> row = CellNumber(all.substr(0, dash));
  std::optional<int> column = CellNumber(all.substr(dash + 1));
  if (!row || !column) return std::nullopt;
  return std::make_pair(*row, *column);
}

LevelParseResult ParseLevel(const std::string& text) {
  if (IsBlank(text)) return Refuse("Level is empty!");
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    return Refuse("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception&) {
    return Refuse("not valid JSON (a number is too large)");
  }
  if (!doc.is_object()) return Refuse("not a JSON object");

  LevelDataModel level;
  if (std::string r = ReadSize(doc, "totalRows", kMaxBoardRows, level.totalRows); !r.empty()) return Refuse(r);
  if (std::string r = ReadSize(doc, "totalColumns", kMaxBoardColumns, level.totalColumns); !r.empty()) return Refuse(r);
  Reader reader(level.totalRows, level.totalColumns);

  const json* nodes = Member(doc, "nodeDataModels");
  if (!nodes) return Refuse("nodeDataModels is missing");
  if (std::string r = reader.ReadTiles(*nodes, level.nodeDataModels); !r.empty()) return Refuse(r);

  Warnings warnings;
  if (const json* order = Member(doc, "pipeOrder")) reader.ReadPipeOrder(*order, level.pipeOrder, warnings);
  if (const json* decoys = Member(doc, "decoyDatas")) reader.ReadDecoys(*decoys, level.decoyDatas, warnings);
  LevelParseResult result;
  result.Succeed(std::move(level));
  result.warnings = warnings.Take();
  return result;
}

std::string SerializeLevel(const LevelDataModel& level) {
  ordered_json j;
  j["totalRows"] = level.totalRows;
  j["totalColumns"] = level.totalColumns;
  j["nodeDataModels"] = ordered_json::array();
  for (const NodeDataModel& n : level.nodeDataModels) j["nodeDataModels"].push_back(NodeJson(n));
  j["pipeOrder"] = nullptr;
  if (level.pipeOrder) j["pipeOrder"] = *level.pipeOrder;
  j["decoyDatas"] = nullptr;
  if (level.decoyDatas) {
    j["decoyDatas"] = ordered_json::array();
    for (const NodeDataModel& n : *level.decoyDatas) j["decoyDatas"].push_back(NodeJson(n));
  }
  return j.dump(4, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ws
