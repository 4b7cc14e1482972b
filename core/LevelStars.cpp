// Star rules, the stored best per level, and the tap count of the level being played.
#include "core/LevelStars.h"

#include <algorithm>
#include <cmath>

#include "core/LevelManager.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Services.h"
#include "foundation/EventManager.h"

namespace ws {

namespace {
struct TapSearchSlot {
  LevelScore::TapSearch search;
};
}  // namespace

LevelScore::TapSearch& LevelScore::FewestTaps() { return Services::Current().Slot<TapSearchSlot>().search; }

int StarMargin(int fewest) { return std::max(2, fewest / 2); }

int StarsForTaps(int taps, int fewest) {
  if (fewest < 0 || taps <= fewest) return kMaxStars;
  return taps <= fewest + StarMargin(fewest) ? 2 : 1;
}

// ---- the score of the level being played ----

LevelScore* LevelScore::Current() { return current_.Get(); }

void LevelScore::Awake() {
  current_ = Ref<LevelScore>(this);
  EventManager::Instance().AddListener<OnGameStart>({this, &LevelScore::HandleGameStart});
  EventManager::Instance().AddListener<OnRotatedPipe>({this, &LevelScore::HandleRotated});
  // The screen may be made just after the level it shows was loaded, its start event gone.
  BeginLevel();
}

void LevelScore::OnDestroy() {
  EventManager::Instance().RemoveListener<OnGameStart>({this, &LevelScore::HandleGameStart});
  EventManager::Instance().RemoveListener<OnRotatedPipe>({this, &LevelScore::HandleRotated});
  if (current_.Is(this)) current_.Reset();
}

void LevelScore::BeginLevel() {
  taps_ = 0;
  fewest_ = -1;
  readPending_ = true;
}

std::vector<int> LevelScore::BoardAngles() {
  std::vector<int> angles;
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return angles;
  for (const NodeDataModel& node : loader->levelData.nodeDataModels) {
    auto it = loader->pipeDesigns.find(node.gridPosition);
    ThePie* tile = it != loader->pipeDesigns.end() && it->second ? it->second->GetComponent<ThePie>() : nullptr;
    if (!tile || !tile->HasStarted()) return {};
    // Still tiles (the valve) keep the loader's angle; a turning one counts from where it began.
    float angle = tile->IsStill() ? node.angle : tile->TurnStart();
    angles.push_back(static_cast<int>(std::lround(angle / 90)) * 90);
  }
  return angles;
}

void LevelScore::Update() {
  if (!readPending_) return;
  LevelManager* loader = LevelManager::Instance();
  if (!loader || loader->levelData.nodeDataModels.empty()) return;  // no level yet
  std::vector<int> angles = BoardAngles();
  if (angles.empty()) return;  // its tiles start this frame or the next
  readPending_ = false;
  const TapSearch& fewestTaps = FewestTaps();
  if (!fewestTaps) return;
  TapPlan plan = fewestTaps(loader->levelData, angles);
  if (plan.solvable) fewest_ = plan.taps;
  else Log::Warning("stars: the level as scrambled could not be solved by the checker; any solve earns 3 stars");
}

}  // namespace ws
