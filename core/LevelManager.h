// The level loader on the board's root: cleans the board, reads a level, has the grid build the
// cells, puts one tile into each listed cell, fills part of the empty cells with decoys and
// announces the new game. After a win it removes the tiles off the solved path.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/LevelData.h"
#include "core/NodeType.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "foundation/Events.h"
#include "foundation/Singleton.h"

namespace ws {

class ThePie;
class LevelMN;

struct DecoyTubeChance {
  int level;
  float chance;  // percent of the empty cells that receive a decoy
};

// A level text with the name it came from (its file), for messages.
struct LevelText {
  std::string name;
  std::string text;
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

  void Awake() override;
  void OnDestroy() override;

  // Cleans, then builds the level; raises OnGameStart. Returns false (board empty, error
  // logged naming the level and the reason, no OnGameStart) when the text is refused.
  bool LoadLevel(const LevelText& level);
  void CleanLevel();
  void CreateIceBlock(const std::string& blockTemplate, int coin);
  // Appends every level file numbered 1..999 found in `folder` to `levels`.
  void LoadLevelData(const std::string& folder);
  void LoadDebugLevel();
  void ActivePipes() {}

  std::vector<std::string> GetGridNodeEmpty();
  float GetSpawnChanceByNumber(int count) const;
  void CreateDecoyPipes();
  Routine IEDestroyDecoys();
  void HandleGameCompleted(const OnGameCompleted& e);

 private:
  void CreatePipes();
  SceneObject* PlaceInCell(const std::string& templateName, SceneObject* cell, float angle);
};

}  // namespace ws
