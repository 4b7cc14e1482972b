// The level loader: the staged load, tiles into cells, decoys, the post-win removal, ice-block
// placement and the scan of the level folder.
#include "core/LevelManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/BlockerIceCoin.h"
#include "core/GridController.h"
#include "core/LevelMN.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/EventManager.h"
#include "foundation/GenericDelegate.h"
#include "foundation/PlayStates.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SceneObjectExtension.h"
#include "foundation/SoundManager.h"
#include "foundation/ZQ_Extensions.h"

namespace ws {
namespace {

// The post-win removal starts every shrink within this many seconds, however many tiles.
constexpr float kRemovalSpanSeconds = 0.6f;
constexpr float kShrinkSeconds = 0.1f;
// Beyond the table, levels get this decoy share.
constexpr float kFallbackDecoyChance = 35;
// Decoys are drawn from the first four kinds (Straight, Cross, Curve, DoubleCurve).
constexpr int kDecoyKinds = 4;
// Files are read in pieces of this size, so a long pipe never costs more than the limit.
constexpr size_t kReadChunkBytes = 64 * 1024;

GridController* Grid() { return GridController::Instance(); }

std::string NameOf(const LevelText& level) { return level.name.empty() ? "(unnamed)" : level.name; }

// The first kind used by the level whose tile template is missing, as a reason.
std::string MissingTemplate(const LevelDataModel& level, const std::map<NodeType, std::string>& templates,
                            const std::string& cellTemplate) {
  Engine& engine = Engine::Current();
  if (!engine.HasTemplate(cellTemplate)) return "the grid cell template '" + cellTemplate + "' is not registered";
  for (const NodeDataModel& node : level.nodeDataModels) {
    auto it = templates.find(node.nodeType);
    if (it == templates.end()) return std::string("no tile template is set for ") + NodeTypeName(node.nodeType);
    if (!engine.HasTemplate(it->second)) return "the tile template '" + it->second + "' is not registered";
  }
  return {};
}

}  // namespace

void LevelManager::Awake() {
  pipeHanler = Ref<LevelMN>(Object().GetComponent<LevelMN>());
  EventManager::Instance().AddListener<OnGameCompleted>({this, &LevelManager::HandleGameCompleted});
}

void LevelManager::OnDestroy() {
  EventManager::Instance().RemoveListener<OnGameCompleted>({this, &LevelManager::HandleGameCompleted});
}

LevelMN* LevelManager::Controller() {
  // The controller may be added to the board's root after the loader.
  if (!pipeHanler) pipeHanler = Ref<LevelMN>(Object().GetComponent<LevelMN>());
  return pipeHanler.Get();
}

int LevelManager::SelectedLevelIndex() const {
  return selectedLevel ? selectedLevel() : PlayerPrefManager::Instance().GetSelectedLevel();
}

// ---- Loading ----

bool LevelManager::Refuse(const LevelText& level, const std::string& reason) {
  levelData = {};
  Log::Error("level '" + NameOf(level) + "' not loaded (" + reason + "); the board stays empty");
  return false;
}

std::string LevelManager::TextOf(const LevelText& level, std::string* error) {
  if (level.path.empty()) return level.text;
  LevelFileRead read = ReadLevelFile(level.path);
  if (!read.text && error) *error = read.error;
  return read.text ? std::move(*read.text) : std::string();
}

bool LevelManager::LoadLevel(const LevelText& level) {
  CleanLevel();
  std::string unreadable;
  const std::string text = TextOf(level, &unreadable);
  if (!unreadable.empty()) return Refuse(level, unreadable);
  LevelParseResult parsed = ParseLevel(text);
  if (!parsed.ok()) return Refuse(level, parsed.error());
  for (const std::string& warning : parsed.warnings)
    Log::Warning("level '" + NameOf(level) + "': " + warning + " (not read in play; the level plays)");
  if (std::string missing = MissingTemplate(parsed.value(), pipeDataGroup, gridNodeTemplate); !missing.empty())
    return Refuse(level, missing);
  GridController* grid = Grid();
  if (!grid) return Refuse(level, "the scene has no grid");

  const int rows = parsed.value().totalRows, columns = parsed.value().totalColumns;
  if (auto fit = fitBoard) fit(rows, columns);
  grid->CreateGrid(gridNodeTemplate, rows, columns, false);
  if (grid->GridNodes.size() != static_cast<size_t>(rows) * static_cast<size_t>(columns)) {
    grid->ClearGrid();
    return Refuse(level, "the grid could not build its cells");
  }
  levelData = std::move(parsed.value());
  CreatePipes();
  EventManager::Instance().TriggerEvent(OnGameStart{});
  return true;
}

void LevelManager::CleanLevel() {
  // A removal still running would otherwise go on over the next board's tiles.
  removal_.Stop();
  SceneObjectExtension::RemoveAllChild(Object());
  pipeDesigns.clear();
  allPipes.clear();
  if (LevelMN* controller = Controller()) controller->Reset();
  if (GridController* grid = Grid()) grid->ClearGrid();
  GenericDelegate<MenuGamePlayState::MENU_STATE>::TriggerEvent(MenuGamePlayState::MENU_STATE::DEFAULT_OPERATING);
  EventManager::Instance().TriggerEvent(OnGameClear{});
}

SceneObject* LevelManager::PlaceInCell(const std::string& templateName, SceneObject* cell, float angle) {
  SceneObject* tile = Engine::Current().Instantiate(templateName, cell);
  if (!tile) return nullptr;
  // In the cell it takes the cell's place and size; then it moves under the loader with the
  // same world placement, so one clean removes it.
  tile->SetLocalPosition({0, 0, 0});
  tile->SetLocalScale(1);
  tile->SetRotation(angle);
  tile->SetParent(&Object(), true);
  // The re-parent reads the angle back through sine and cosine (-270 comes back as 90.000003);
  // state it again so the tile holds exactly the angle of the file.
  tile->SetRotation(angle);
  return tile;
}

void LevelManager::CreatePipes() {
  pipeDesigns.clear();
  allPipes.clear();
  GridController* grid = Grid();
  for (const NodeDataModel& node : levelData.nodeDataModels) {
    if (pipeDesigns.count(node.gridPosition)) continue;  // the first node for a cell wins
    auto tmpl = pipeDataGroup.find(node.nodeType);
    SceneObject* cell = grid ? grid->GridNodes.Find(node.gridPosition) : nullptr;
    if (tmpl == pipeDataGroup.end() || !cell) continue;  // both were checked before building
    SceneObject* tile = PlaceInCell(tmpl->second, cell, node.angle);
    if (!tile) continue;
    pipeDesigns.emplace(node.gridPosition, Ref<SceneObject>(tile));
    if (ThePie* pie = tile->GetComponent<ThePie>()) {
      pie->completeRotation = node.angle;
      allPipes.emplace_back(pie);
    } else {
      Log::Error("level: the tile template '" + tmpl->second + "' carries no ThePie; its tile in " +
                 node.gridPosition + " will not turn");
    }
    if (node.nodeType == NodeType::Start) tile->SetName("Pipe-Start");
  }
  CreateDecoyPipes();
}

Random& LevelManager::BoardRandom() { return boardRandom ? *boardRandom : Engine::Current().Rng(); }

// ---- Decoys ----

std::vector<std::string> LevelManager::GetGridNodeEmpty() {
  std::vector<std::string> empty;
  GridController* grid = Grid();
  if (!grid) return empty;
  for (const auto& [name, cell] : grid->GridNodes)
    if (cell && !pipeDesigns.count(name)) empty.push_back(name);
  ZQ_Extensions::Shuffle(empty, BoardRandom().Generator()());
  return empty;
}

float LevelManager::GetSpawnChanceByNumber(int count) const {
  for (const DecoyTubeChance& entry : decoyTubeChances)
    if (entry.level >= count) return entry.chance;
  return kFallbackDecoyChance;
}

void LevelManager::CreateDecoyPipes() {
  std::vector<std::string> empty = GetGridNodeEmpty();
  GridController* grid = Grid();
  const float n = static_cast<float>(empty.size());
  const float p = GetSpawnChanceByNumber(SelectedLevelIndex());
  int placed = 0;
  for (const std::string& name : empty) {
    // Stops once the share is reached: ceil(n * p / 100) decoys.
    if (p / 100 <= static_cast<float>(placed) / n) break;
    auto kind = static_cast<NodeType>(BoardRandom().Range(0, kDecoyKinds));
    auto tmpl = pipeDataGroup.find(kind);
    SceneObject* cell = grid ? grid->GridNodes.Find(name) : nullptr;
    SceneObject* tile = tmpl != pipeDataGroup.end() && cell ? PlaceInCell(tmpl->second, cell, 0) : nullptr;
    if (!tile) {
      Log::Error(std::string("decoys: no tile for ") + NodeTypeName(kind) + "; no further decoys on this board");
      return;
    }
    if (ThePie* pie = tile->GetComponent<ThePie>()) {
      pie->isTemp = true;
      allPipes.emplace_back(pie);
    }
    pipeDesigns.emplace(name, Ref<SceneObject>());
    ++placed;
  }
}

// ---- The cleaner ----

std::vector<ThePie*> LevelManager::TilesOffPath() {
  std::vector<ThePie*> off;
  auto add = [&off](ThePie* pie) {
    if (pie && !pie->IsDestroyed() && !pie->IsLeaving() && std::find(off.begin(), off.end(), pie) == off.end())
      off.push_back(pie);
  };
  for (auto& tile : allPipes)
    if (tile && tile->isTemp) add(tile.Get());
  if (!levelData.pipeOrder) return off;
  const std::vector<std::string>& path = *levelData.pipeOrder;
  for (const auto& [cell, tile] : pipeDesigns)
    if (tile && std::find(path.begin(), path.end(), cell) == path.end()) add(tile->GetComponent<ThePie>());
  return off;
}

int LevelManager::RemoveTilesOffPath() {
  std::vector<ThePie*> off = TilesOffPath();
  for (ThePie* pie : off) pie->BurstAway();
  Log::Info("cleaner: " + std::to_string(off.size()) + " tiles off the path removed");
  return static_cast<int>(off.size());
}

// ---- After the win ----

void LevelManager::HandleGameCompleted(const OnGameCompleted&) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::Sfx_Water, 1);
  removal_ = StartRoutine(IEDestroyDecoys());
}

Routine LevelManager::IEDestroyDecoys() {
  // With no tile there is nothing to space out (and the interval would divide by zero).
  if (allPipes.empty()) co_return;
  const float interval = kRemovalSpanSeconds / static_cast<float>(allPipes.size());
  for (size_t i = 0; i < allPipes.size(); ++i) {
    ThePie* pie = allPipes[i].Get();
    if (pie && pie->IsCorrectPipe) continue;
    // A tile already gone (burst by the cleaner) still takes its turn, so the rhythm holds.
    if (pie) pie->DoSelfDestroy(kShrinkSeconds);
    co_await WaitForSeconds(interval);
  }
  allPipes.clear();
}

// ---- Ice blocks ----

SceneObject* LevelManager::CreateIceBlock(const std::string& blockTemplate, int coin) {
  std::vector<std::string> empty = GetGridNodeEmpty();
  GridController* grid = Grid();
  SceneObject* cell = !empty.empty() && grid ? grid->GridNodes.Find(empty.front()) : nullptr;
  if (!cell) return nullptr;
  SceneObject* block = Engine::Current().Instantiate(blockTemplate, cell);
  if (!block) return nullptr;
  block->SetLocalPosition({0, 0, 0});
  block->SetLocalScale(1);
  block->SetParent(&Object(), true);
  if (auto* ice = block->GetComponent<BlockerIceCoin>()) {
    ice->coin = coin;
    ice->Placed();
  }
  return block;
}

// ---- Level files ----

LevelFileRead ReadLevelFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string limit = " bytes, more than a level can be (1 MiB)";
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec) return {std::nullopt, "the file cannot be read (" + ec.message() + ")"};
  if (fs::is_directory(status)) return {std::nullopt, "it is a folder, not a file"};
  std::uintmax_t size = 0;
  if (fs::is_regular_file(status)) {
    size = fs::file_size(path, ec);
    if (ec) return {std::nullopt, "the file cannot be read (" + ec.message() + ")"};
    if (size > kMaxLevelFileBytes) return {std::nullopt, "the file is " + std::to_string(size) + limit};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "the file cannot be opened"};
  std::string text;
  text.reserve(static_cast<size_t>(size));
  char chunk[kReadChunkBytes];
  while (text.size() <= kMaxLevelFileBytes) {
    // Never more than one byte past the limit: that byte is what proves the file too long.
    const size_t want = std::min(kReadChunkBytes, static_cast<size_t>(kMaxLevelFileBytes) + 1 - text.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return {std::nullopt, "the file cannot be read"};
  if (text.size() > kMaxLevelFileBytes) return {std::nullopt, "the file runs past 1 MiB, more than a level can be"};
  return {std::move(text), {}};
}

void LevelManager::LoadLevelData(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    Log::Error("levels: " + folder + " is not a folder; no levels added");
    return;
  }
  for (int n = 1; n <= kLastLevelNumber; ++n) {
    std::string name = std::to_string(n) + ".txt";
    std::filesystem::path path = std::filesystem::path(folder) / name;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    // Read once so that a file that cannot be a level is skipped now, as before, keeping the
    // numbers of the rest; its text is read again when the level is played.
    LevelFileRead read = ReadLevelFile(path);
    if (read.text) levels.push_back({name, {}, path.string()});
    else Log::Error("levels: " + path.string() + ": " + read.error + "; skipped");
  }
}

void LevelManager::LoadDebugLevel() {
  pipeDesigns.clear();
  LoadLevel(testLevelAsset);
  ActivePipes();
}

}  // namespace ws
