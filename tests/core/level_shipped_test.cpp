// Every shipped level, played for real: loaded by the loader from the level folder with its
// decoys, each level tile set to its designed angle, and the valve's walk along the touching
// pipe ends reaching the goal through exactly the designed path.
#include "core/LevelBoardFixture.h"
#include "core/PipeHead.h"
#include "engine/ui/Sprite.h"

namespace ws {
namespace {

using ShippedLevelsInPlay = LevelBoardTest;

TEST_F(ShippedLevelsInPlay, DesignedAnglesConnectTheValveToTheGoalThroughThePipeEnds) {
  loader->LoadLevelData(Sprites::AssetDir() + "/Levels");
  ASSERT_GE(loader->levels.size(), 30u);
  for (size_t index = 0; index < loader->levels.size(); ++index) {
    const LevelText& text = loader->levels[index];
    SCOPED_TRACE(text.name);
    loader->selectedLevel = [index] { return static_cast<int>(index); };
    ASSERT_TRUE(loader->LoadLevel(text));
    host.RunFrames(1);  // the tiles scramble themselves
    std::map<const ThePie*, std::string> cellOf;
    for (auto& [cell, tile] : loader->pipeDesigns) {
      if (!tile) continue;
      ThePie* pie = tile->GetComponent<ThePie>();
      cellOf[pie] = cell;
      pie->currentRotation = pie->completeRotation;
      pie->nextRotation = pie->currentRotation - 90;
      tile->SetRotation(pie->currentRotation);
    }
    Physics::Refresh();
    SceneObject* valve = root->FindChild("Pipe-Start");
    ASSERT_NE(valve, nullptr);
    auto* start = valve->GetComponentInChildren<PipeExtendStart>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->WalkPath());

    std::vector<std::string> walked{cellOf[valve->GetComponent<ThePie>()]};
    for (auto& channel : start->completedPipes) walked.push_back(cellOf[channel->PipeParent.Get()]);
    walked.push_back(cellOf[start->goalPipe->PipeParent.Get()]);
    EXPECT_EQ(walked, *loader->levelData.pipeOrder);
    host.RunFrames(60);  // the win's removal runs before the next level
  }
}

}  // namespace
}  // namespace ws
