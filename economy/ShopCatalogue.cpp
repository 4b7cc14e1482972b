// The shop catalogues: strict reader, writer and designer commands (see the header).
#include "economy/ShopCatalogue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int32_t kGeneratedBackgroundCost = 15000;
constexpr int kGeneratedPipeRecords = 7;

// Collects errors, each prefixed with the file and, inside an entry, its key.
class Problems {
 public:
  explicit Problems(std::string file) : file_(std::move(file)) {}
  // An empty `where` marks a problem of the whole file. Otherwise a line reads like: file: item
  // "3": cost: missing.
  void Add(const std::string& where, const std::string& what) {
    errors.push_back(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
  }
  std::vector<std::string> errors;

 private:
  std::string file_;
};

// Entries without a key are counted from 1, so index 0 is reported as item #1.
std::string ItemPlace(const std::string& key, size_t index) {
  return key.empty() ? "item #" + std::to_string(index + 1) : "item \"" + key + "\"";
}

// A catalogue text nests four deep; a deeper one is refused before a tree is built, since
// copying a very deep tree would exhaust the stack. A field given twice in one object is
// refused too: the parser would keep the last one silently, as a typo would pass.
Json ParseLimited(const std::string& text) {
  // One set per open object, so two sibling items may both have a "name" while a repeat inside one
  // is caught.
  std::vector<std::set<std::string>> open;  // the fields seen in each object being read
  Json::parser_callback_t check = [&open](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth > kMaxCatalogueDepth) throw std::runtime_error("nested deeper than " + std::to_string(kMaxCatalogueDepth));
    if (event == Json::parse_event_t::object_start) open.emplace_back();
    else if (event == Json::parse_event_t::object_end && !open.empty()) open.pop_back();
    else if (event == Json::parse_event_t::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second)
      throw std::runtime_error("field \"" + parsed.get<std::string>() + "\" is given twice in one object");
    return true;
  };
  return Json::parse(text, check);
}

// Why a sprite path cannot be used, or empty.
std::string SpriteProblem(const Json& value, const std::string& assetDir) {
  if (!value.is_string()) return "must be a path (a string)";
  const std::string path = value.get<std::string>();
  if (path.empty()) return "is empty";
  const fs::path p(path);
  if (p.is_absolute()) return "\"" + path + "\" is absolute; use a path under the asset folder";
  // Compared part by part, so a file name such as "a..b.png" passes and only a whole ".." part is
  // refused.
  for (const auto& part : p)
    if (part == "..") return "\"" + path + "\" leaves the asset folder (\"..\")";
  // An empty assetDir turns off the check that the file exists; the form checks above still apply.
  if (assetDir.empty()) return {};
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(assetDir) / p, ec)) return "\"" + path + "\" names no file under " + assetDir;
  return {};
}

// A list of sprite paths; `required` lists must be present, and an `exactCount` of -1 takes
// any length.
void CheckSpriteList(const Json& parent, const char* field, const std::string& where, const std::string& assetDir,
                     Problems& problems, std::vector<std::string>* out, int exactCount = -1, bool required = false) {
  auto it = parent.find(field);
  if (it == parent.end()) {
    if (required) problems.Add(where, std::string(field) + ": missing");
    return;
  }
  if (!it->is_array()) {
    problems.Add(where, std::string(field) + ": must be a list of paths");
    return;
  }
  // Goes through the whole list so that each bad path is reported with its index. Good paths are
  // stored all the same; ParseCatalogue drops the holder if there was an error.
  for (size_t i = 0; i < it->size(); ++i) {
    std::string why = SpriteProblem((*it)[i], assetDir);
    if (!why.empty()) problems.Add(where, std::string(field) + "[" + std::to_string(i) + "]: " + why);
    else out->push_back((*it)[i].get<std::string>());
  }
  // Counts the entries as written, not the ones accepted, so a bad path is not reported a second
  // time as a wrong length.
  if (exactCount >= 0 && static_cast<int>(it->size()) != exactCount)
    problems.Add(where, std::string(field) + ": has " + std::to_string(it->size()) + " sprites; a skin has " +
                            std::to_string(exactCount) + ", one per sprite index");
}

void CheckSprite(const Json& item, const char* field, const std::string& where, const std::string& assetDir,
                 Problems& problems, std::string* out) {
  auto it = item.find(field);
  if (it == item.end()) {
    problems.Add(where, std::string(field) + ": missing");
    return;
  }
  std::string why = SpriteProblem(*it, assetDir);
  if (!why.empty()) problems.Add(where, std::string(field) + ": " + why);
  else *out = it->get<std::string>();
}

// Unknown fields are errors so that a misspelt optional one, such as "isdefault", is not silently
// ignored.
void CheckFields(const Json& object, const std::set<std::string>& known, const std::string& where, Problems& problems) {
  for (const auto& [name, value] : object.items())
    if (!known.count(name)) problems.Add(where, "unknown field \"" + name + "\"");
}

// Matches against ShopItemTypeName, so reading and writing share one spelling. The match is exact:
// "coin" is refused. A new type has to be added to this list, to that switch and to the message in
// CheckCommon.
bool ParseType(const std::string& text, ShopItemType* out) {
  for (ShopItemType t : {ShopItemType::Free, ShopItemType::RewardAds, ShopItemType::Coin, ShopItemType::LuckySpin})
    if (text == ShopItemTypeName(t)) {
      *out = t;
      return true;
    }
  return false;
}

// The fields both kinds share, into `record`.
template <typename Record>
void CheckCommon(const Json& item, const std::string& where, Problems& problems, Record* record) {
  // Each check adds its problem and goes on, leaving the record's field at its default, so one
  // read reports the faulty fields together. is_string is tested before get, which throws on
  // another type.
  auto name = item.find("name");
  if (name == item.end() || !name->is_string() || name->get<std::string>().empty())
    problems.Add(where, "name: must be a non-empty string");
  else record->name = name->get<std::string>();

  auto type = item.find("type");
  if (type == item.end() || !type->is_string() || !ParseType(type->get<std::string>(), &record->type))
    problems.Add(where, "type: must be one of \"Free\", \"RewardAds\", \"Coin\", \"LuckySpin\"" +
                            (type == item.end() ? std::string(" (missing)") : " (is " + type->dump() + ")"));

  // The parser stores non-negative integers as unsigned. Comparing those as uint64_t keeps a huge
  // value from wrapping into the valid range: 3000000000 is refused, and so is 1.0, which is a
  // float.
  auto cost = item.find("cost");
  if (cost == item.end()) {
    problems.Add(where, "cost: missing");
  } else if (!cost->is_number_integer() ||
             (cost->is_number_unsigned() ? cost->get<uint64_t>() > std::numeric_limits<int32_t>::max()
                                         : (cost->get<int64_t>() < 0 || cost->get<int64_t>() > std::numeric_limits<int32_t>::max()))) {
    problems.Add(where, "cost: must be a whole number of coins from 0 to 2147483647 (is " + cost->dump() + ")");
  } else {
    record->cost = static_cast<int32_t>(cost->get<int64_t>());
  }

  auto isDefault = item.find("isDefault");
  if (isDefault != item.end()) {
    if (!isDefault->is_boolean()) problems.Add(where, "isDefault: must be true or false");
    else record->isDefault = isDefault->get<bool>();
  }
}

// Reads the top level and each entry of `items`; `readEntry(item, where, record)` checks the
// kind's own fields.
template <typename Holder, typename ReadTop, typename ReadEntry>
CatalogueRead<Holder> ParseCatalogue(const std::string& text, const std::string& fileLabel,
                                     const std::set<std::string>& topFields, const std::set<std::string>& itemFields,
                                     ReadTop readTop, ReadEntry readEntry) {
  // The steps run from the outside in: parse, top level, then entry by entry. Only text that does
  // not parse or is not an object ends the read early; later problems are collected so that one
  // run shows them together.
  CatalogueRead<Holder> read;
  Problems problems(fileLabel);
  Json doc;
  try {
    doc = ParseLimited(text);
  } catch (const std::exception& e) {
    problems.Add("", std::string("not valid JSON: ") + e.what());
    read.errors = std::move(problems.errors);
    return read;
  }
  if (!doc.is_object()) {
    problems.Add("", "must be a JSON object with an \"items\" list");
    read.errors = std::move(problems.errors);
    return read;
  }
  CheckFields(doc, topFields, "", problems);
  auto staged = std::make_shared<Holder>();
  readTop(doc, problems, *staged);
  auto items = doc.find("items");
  if (items == doc.end() || !items->is_array()) {
    problems.Add("", "items: must be a list of entries");
  } else {
    for (size_t i = 0; i < items->size(); ++i) {
      const Json& item = (*items)[i];
      // The key is looked up first because the messages below name the entry by it.
      std::string key;
      if (item.is_object()) {
        auto k = item.find("key");
        if (k != item.end() && k->is_string()) key = k->get<std::string>();
      }
      const std::string where = ItemPlace(key, i);
      if (!item.is_object()) {
        problems.Add(where, "must be an object");
        continue;
      }
      if (key.empty()) problems.Add(where, "key: must be a non-empty string");
      else if (staged->ShopItemGroup.ContainsKey(key)) problems.Add(where, "key: used twice; keys are unique");
      CheckFields(item, itemFields, where, problems);
      // Checked even when the key is bad, so that the entry's other problems are reported in the
      // same run.
      typename Holder::Record record;
      CheckCommon(item, where, problems, &record);
      readEntry(item, where, problems, record);
      if (!key.empty() && !staged->ShopItemGroup.ContainsKey(key)) staged->ShopItemGroup.Set(key, std::move(record));
    }
  }
  read.errors = std::move(problems.errors);
  // The holder is set exactly when there are no errors, so callers can test either.
  if (read.errors.empty()) read.holder = std::move(staged);
  return read;
}

// Success is told by `why` staying empty, not by the text, since an empty file reads as empty
// text.
std::string ReadWhole(const std::string& path, std::string* why) {
  std::error_code ec;
  // On Linux a directory can be opened as a stream and fails only on reading, so it is refused
  // here. An absent path goes on to the open below, which gives the system's reason.
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
    *why = path + ": cannot read it (not a regular file)";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = path + ": cannot read it (" + std::strerror(errno) + ")";
    return {};
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

Json CommonJson(const std::string& key, const auto& record) {
  Json j;
  j["key"] = key;
  j["name"] = record.name;
  j["type"] = ShopItemTypeName(record.type);
  j["cost"] = record.cost;
  j["isDefault"] = record.isDefault;
  return j;
}

// Non-ASCII text is written as it is, and invalid UTF-8 is replaced instead of making dump throw.
std::string Dump(const Json& doc) { return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

// The sprite name the sorts go by: the file name without its extension, then the whole path.
bool SpriteNameLess(const std::string& a, const std::string& b) {
  // Names compare character by character: "bg_10" comes before "bg_2". The whole path settles
  // equal names, so files of the same name in two folders get a fixed order.
  const std::string sa = fs::path(a).stem().string(), sb = fs::path(b).stem().string();
  if (sa != sb) return sa < sb;
  return a < b;
}

}  // namespace

const char* ShopItemTypeName(ShopItemType type) {
  switch (type) {
    case ShopItemType::Free: return "Free";
    case ShopItemType::RewardAds: return "RewardAds";
    case ShopItemType::Coin: return "Coin";
    case ShopItemType::LuckySpin: return "LuckySpin";
  }
  return "?";
}

void ShopItemsManager::QuickGenerateShopItemGroup() {
  // Replaces the whole group with keys "0" to "6". Each record gets its own copy of the shared
  // pipeEmptys list; pipeFulls is not filled in.
  ShopItemGroup.Clear();
  for (int i = 0; i < kGeneratedPipeRecords; ++i) {
    ShopItemModel record;
    record.name = "Skin " + std::to_string(i);
    record.type = ShopItemType::RewardAds;
    record.cost = 0;
    record.pipeEmptys = pipeEmptys;
    ShopItemGroup.Set(std::to_string(i), std::move(record));
  }
}

void ShopBackGroundItems::QuickGenerateShopItemGroup() {
  // Adds to the present records. With keys "0", "1" and "5" it starts at 3, gives two backgrounds
  // "3" and "4", and a third skips to "6".
  size_t next = ShopItemGroup.size();
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    ShopBackGroundModel record;
    // Keys count on from the number of records; one already taken (keys not "0".."n-1") is
    // passed over, since setting it would overwrite an authored record.
    while (ShopItemGroup.ContainsKey(std::to_string(next))) ++next;
    const std::string key = std::to_string(next++);
    record.name = "Background " + key;
    record.type = ShopItemType::Coin;
    record.cost = kGeneratedBackgroundCost;
    record.background = backgrounds[i];
    // Icons pair with backgrounds by index. With fewer icons than backgrounds, the remaining
    // records keep the default icon.
    if (i < backgroundIcons.size()) record.icon = backgroundIcons[i];
    ShopItemGroup.Set(key, std::move(record));
  }
}

// Sort this list and the icon list together: generation pairs them by index, so sorting one alone
// can mix up the pairs.
void ShopBackGroundItems::SortBG() { std::stable_sort(backgrounds.begin(), backgrounds.end(), SpriteNameLess); }

void ShopBackGroundItems::SortBGIcons() {
  std::stable_sort(backgroundIcons.begin(), backgroundIcons.end(), SpriteNameLess);
}

CatalogueRead<ShopItemsManager> ParsePipeCatalogue(const std::string& text, const std::string& fileLabel,
                                                   const std::string& assetDir, SkinLists lists) {
  // -1 lifts only the length check; each item still has to have both lists.
  const int count = lists == SkinLists::Complete ? kPipeSpriteCount : -1;
  return ParseCatalogue<ShopItemsManager>(
      text, fileLabel, {"pipeEmptys", "items"}, {"key", "name", "type", "cost", "isDefault", "pipeEmptys", "pipeFulls"},
      [&](const Json& doc, Problems& problems, ShopItemsManager& staged) {
        CheckSpriteList(doc, "pipeEmptys", "", assetDir, problems, &staged.pipeEmptys);
      },
      [&](const Json& item, const std::string& where, Problems& problems, ShopItemModel& record) {
        CheckSpriteList(item, "pipeEmptys", where, assetDir, problems, &record.pipeEmptys, count, true);
        CheckSpriteList(item, "pipeFulls", where, assetDir, problems, &record.pipeFulls, count, true);
      });
}

CatalogueRead<ShopBackGroundItems> ParseBackgroundCatalogue(const std::string& text, const std::string& fileLabel,
                                                            const std::string& assetDir) {
  // A new field has to be added in three places: these name sets, the reading lambda and
  // BackgroundCatalogueText. Otherwise it is refused as unknown or lost on writing.
  return ParseCatalogue<ShopBackGroundItems>(
      text, fileLabel, {"backgrounds", "backgroundIcons", "items"},
      {"key", "name", "type", "cost", "isDefault", "background", "icon"},
      [&](const Json& doc, Problems& problems, ShopBackGroundItems& staged) {
        CheckSpriteList(doc, "backgrounds", "", assetDir, problems, &staged.backgrounds);
        CheckSpriteList(doc, "backgroundIcons", "", assetDir, problems, &staged.backgroundIcons);
      },
      [&](const Json& item, const std::string& where, Problems& problems, ShopBackGroundModel& record) {
        CheckSprite(item, "background", where, assetDir, problems, &record.background);
        CheckSprite(item, "icon", where, assetDir, problems, &record.icon);
      });
}

CatalogueRead<ShopItemsManager> ReadPipeCatalogue(const std::string& path, const std::string& assetDir,
                                                  SkinLists lists) {
  std::string why;
  std::string text = ReadWhole(path, &why);
  // A file that cannot be read gives the same kind of result as a bad one: no holder and an error.
  // Otherwise the path serves as the label in front of each message.
  if (!why.empty()) return {nullptr, {why}};
  return ParsePipeCatalogue(text, path, assetDir, lists);
}

CatalogueRead<ShopBackGroundItems> ReadBackgroundCatalogue(const std::string& path, const std::string& assetDir) {
  std::string why;
  std::string text = ReadWhole(path, &why);
  if (!why.empty()) return {nullptr, {why}};
  return ParseBackgroundCatalogue(text, path, assetDir);
}

std::string PipeCatalogueText(const ShopItemsManager& catalogue) {
  Json doc;
  doc["pipeEmptys"] = catalogue.pipeEmptys;
  // Set up as a list beforehand, so an empty catalogue writes [] and the reader still finds its
  // required "items".
  doc["items"] = Json::array();
  for (const auto& [key, record] : catalogue.ShopItemGroup) {
    Json j = CommonJson(key, record);
    j["pipeEmptys"] = record.pipeEmptys;
    j["pipeFulls"] = record.pipeFulls;
    doc["items"].push_back(std::move(j));
  }
  return Dump(doc);
}

std::string BackgroundCatalogueText(const ShopBackGroundItems& catalogue) {
  Json doc;
  doc["backgrounds"] = catalogue.backgrounds;
  doc["backgroundIcons"] = catalogue.backgroundIcons;
  doc["items"] = Json::array();
  for (const auto& [key, record] : catalogue.ShopItemGroup) {
    Json j = CommonJson(key, record);
    j["background"] = record.background;
    j["icon"] = record.icon;
    doc["items"].push_back(std::move(j));
  }
  return Dump(doc);
}

// Writes a temporary file, syncs it and renames it over the target, so a reader sees either the
// old text or the new one, and a failure before the rename leaves the target alone. Returns an
// empty string on success, otherwise the reason.
std::string WriteCatalogueFile(const std::string& path, const std::string& text) {
  const fs::path target(path);
  // The temporary file goes in the target's own folder because rename cannot cross file systems. A
  // bare file name has no parent, so "." stands in.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen name over the X's, so it needs a writable buffer ending in a zero
  // byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return "cannot make a temporary file in " + folder.string() + " (" + std::strerror(errno) + ")";
  const std::string temp(name.data());
  size_t written = 0;
  // write may take fewer bytes than asked, or be interrupted by a signal (EINTR), so the loop
  // continues from what was written.
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const int writeErr = errno;
  // The bytes have to reach the disk before the rename; otherwise a crash could leave the target's
  // name on incomplete contents.
  const bool synced = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    ::unlink(temp.c_str());
    return "cannot write " + temp + " (" + std::strerror(writeErr) + "); " + path + " is unchanged";
  }
  // The file keeps the mode of the one it replaces (mkstemp makes it 0600).
  std::error_code ec;
  fs::perms mode = fs::exists(target, ec) ? fs::status(target, ec).permissions()
                                          : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                fs::perms::others_read;
  // Done before the rename, so the target does not first appear with the narrow 0600 mode.
  fs::permissions(temp, mode, ec);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int err = errno;
    ::unlink(temp.c_str());
    return "cannot replace " + path + " (" + std::strerror(err) + "); it is unchanged";
  }
  return {};
}

const ShopCatalogues& LoadedShopCatalogues() {
  struct Slot {
    bool loaded = false;
    ShopCatalogues catalogues;
  };
  Slot& slot = Services::Current().Slot<Slot>();
  if (slot.loaded) return slot.catalogues;
  // Set before reading, so a broken file is read and logged once and not on each call.
  slot.loaded = true;
  const std::string dir = Services::Current().AssetDir();
  CatalogueRead<ShopItemsManager> pipes = ReadPipeCatalogue(dir + "/" + kPipeCatalogueFile, dir);
  CatalogueRead<ShopBackGroundItems> backgrounds = ReadBackgroundCatalogue(dir + "/" + kBackgroundCatalogueFile, dir);
  ShopCatalogues& c = slot.catalogues;
  // Neither pointer is left null: a kind that failed gets an empty catalogue, and the other kind
  // stays usable.
  c.pipes = pipes.holder ? pipes.holder : std::make_shared<ShopItemsManager>();
  c.backgrounds = backgrounds.holder ? backgrounds.holder : std::make_shared<ShopBackGroundItems>();
  c.errors = std::move(pipes.errors);
  c.errors.insert(c.errors.end(), backgrounds.errors.begin(), backgrounds.errors.end());
  for (const std::string& e : c.errors) Log::Error("shop catalogue: " + e);
  if (!c.errors.empty()) Log::Error("shop catalogue: the shop runs with an empty catalogue of the broken kind");
  return c;
}

}  // namespace ws
