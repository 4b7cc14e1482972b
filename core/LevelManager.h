// The level loader on the board's root: cleans the board, reads a level, has the grid build the
// cells, puts one tile into each listed cell, fills part of the empty cells with decoys and
// announces the new game. After a win it removes the tiles off the solved path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LevelData.h"
#include "core/NodeType.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class ThePie;
class LevelMN;

// Level files are "<n>.txt" for n from 1 to this; the game reads no other number. The loader
// looks for each number in turn (one file-system check each, about a millisecond for all), so
// the limit stays at the thousand levels shipped rather than anything larger.
constexpr int kLastLevelNumber = 1000;
// The largest board's file is a few kilobytes; a file past this is not a level (nor a level
// source) and is refused without being read.
constexpr std::uintmax_t kMaxLevelFileBytes = 1 << 20;

struct LevelFileRead {
  std::optional<std::string> text;
  std::string error;  // "the file is 2147483648 bytes, more than a level can be (1 MiB)", ...
};

// Reads a level file, or a level source for the crawler, holding at most kMaxLevelFileBytes + 1
// bytes whatever the file is: a regular file is refused by its size before it is opened, and
// anything else (a pipe, a device) is read only until it proves too long.
LevelFileRead ReadLevelFile(const std::filesystem::path& path);

struct DecoyTubeChance {
  int level;
  float chance;  // percent of the empty cells that receive a decoy
};

// A level text with the name it came from (its file), for messages.
struct LevelText {
  std::string name;
  std::string text;
  // Where a shipped level is read from when it is played (then `text` is empty): the list of
  // the thousand shipped levels held every text from the play scene's start, ~6 MB at home.
  std::string path = {};
};

class LevelManager : public SingletonMono<LevelManager> {
 public:
  std::vector<DecoyTubeChance> decoyTubeChances{{10, 0}, {30, 30}, {60, 60}, {100, 80}, {150, 90}};
  std::vector<LevelText> levels;
  std::string gridNodeTemplate;
  std::map<NodeType, std::string> pipeDataGroup;  // tile template per kind
  LevelText testLevelAsset;
  LevelDataModel levelData;
  Ref<LevelMN> pipeHanler;
  // Cells holding a level tile (the tile) or a decoy (an empty Ref).
  std::map<std::string, Ref<SceneObject>> pipeDesigns;
  std::vector<Ref<ThePie>> allPipes;
  // Where the 0-based index of the chosen level (which decides the decoy share) comes from;
  // unset, it is the player's stored choice ("selected_level").
  std::function<int()> selectedLevel;
  // Called with the board's size after a level text is accepted and before the grid builds its
  // cells, so the scene can size the board plane the cells are fitted to.
  std::function<void(int rows, int columns)> fitBoard;
  // Where the board's chances come from (the decoys' cells and kinds, the tiles' starting
  // angles, the ice blocks' cells and waits). Unset, the run's random source; the daily sets
  // one seeded by its date before each load, so its whole board is the same on every run.
  std::optional<Random> boardRandom;
  Random& BoardRandom();

  void Awake() override;
  void OnDestroy() override;

  // Cleans, then builds the level; raises OnGameStart. The whole text is checked before
  // anything is built: when it is refused (or a tile template or the grid is missing) the
  // board stays empty, levelData is empty, an error names the level and the reason, no
  // OnGameStart is raised, and the result is false.
  bool LoadLevel(const LevelText& level);
  // The level's text: `text`, or its file read now ("" when it cannot be read any more; the
  // reason, when asked for, in `error`).
  static std::string TextOf(const LevelText& level, std::string* error = nullptr);
  // Destroys every tile, decoy and ice block at once, stops a running post-win removal,
  // resets the level controller, clears the grid; broadcasts DEFAULT_OPERATING, raises
  // OnGameClear.
  void CleanLevel();
  // Places a block from the template in a random empty cell (no cell: nothing, nullptr), hands
  // it `coin` (BlockerIceCoin::coin) and returns it. The block does not mark its cell.
  SceneObject* CreateIceBlock(const std::string& blockTemplate, int coin);
  // Appends every level file `<folder>/<n>.txt`, n = 1..kLastLevelNumber in order, to `levels`; missing
  // numbers are skipped, so later levels move up. Unreadable or oversized files are skipped
  // with an error. Each entry keeps its file's path, not its text (TextOf reads it).
  void LoadLevelData(const std::string& folder);
  // Kept from the design; nothing calls it yet.
  void LoadDebugLevel();
  void ActivePipes() {}

  // Names of the cells holding neither a tile nor a decoy, shuffled.
  std::vector<std::string> GetGridNodeEmpty();
  // Decoy percentage for a 0-based level index: the first table entry with level >= count,
  // else 35.
  float GetSpawnChanceByNumber(int count) const;
  void CreateDecoyPipes();
  // What the cleaner removes, the same tiles the win removes: every decoy and every tile of
  // the level whose cell is not on the level's path (the level file's pipeOrder, which the
  // level checker keeps equal to the water's way with every tile at its designed angle). With
  // no pipeOrder only the decoys count. Tiles already leaving are not listed.
  std::vector<ThePie*> TilesOffPath();
  // The cleaner: every tile of TilesOffPath bursts away; returns how many.
  int RemoveTilesOffPath();
  // After a win: tiles off the solved path shrink away one after another within 0.6 s.
  Routine IEDestroyDecoys();
  void HandleGameCompleted(const OnGameCompleted& e);

 private:
  void CreatePipes();
  SceneObject* PlaceInCell(const std::string& templateName, SceneObject* cell, float angle);
  LevelMN* Controller();
  int SelectedLevelIndex() const;
  bool Refuse(const LevelText& level, const std::string& reason);
  RoutineHandle removal_;
};

}  // namespace ws
