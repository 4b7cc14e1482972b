// The first level's pointing hand and the first ice block's caption.
#include "core/LevelTutorial.h"

#include <algorithm>
#include <cmath>

#include "core/BlockSpawner.h"
#include "core/LevelManager.h"
#include "core/LevelStars.h"
#include "core/ThePie.h"
#include "engine/Engine.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/EventManager.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/PreferenceStore.h"

namespace ws {
namespace {

constexpr float kTipFadeSeconds = 0.3f;

int SelectedLevel() {
  LevelManager* loader = LevelManager::Instance();
  if (loader && loader->selectedLevel) return loader->selectedLevel();
  return PlayerPrefManager::Instance().GetSelectedLevel();
}

// A canvas position (origin at the middle, y up) for a world point, as the camera shows it now.
bool CanvasPointOf(Vec3 world, Vec2* out) {
  Camera* camera = Camera::Main();
  if (!camera) return false;
  *out = ScreenToCanvas(Engine::Current(), camera->WorldToScreen(world.xy()));
  return true;
}

}  // namespace

void LevelTutorial::Awake() {
  EventManager& bus = EventManager::Instance();
  bus.AddListener<OnGameStart>({this, &LevelTutorial::HandleGameStart});
  bus.AddListener<OnGameCompleted>({this, &LevelTutorial::HandleGameCompleted});
  bus.AddListener<OnGameClear>({this, &LevelTutorial::HandleGameClear});
  bus.AddListener<OnRotatedPipe>({this, &LevelTutorial::HandleRotated});
  Ref<LevelTutorial> self(this);
  BlockSpawner::BlockShown = [self](SceneObject& block) {
    if (self) self->OnIceBlockShown(block);
  };
  HideHand();
  if (iceTip) iceTip->SetActive(false);
}

void LevelTutorial::OnDestroy() {
  EventManager& bus = EventManager::Instance();
  bus.RemoveListener<OnGameStart>({this, &LevelTutorial::HandleGameStart});
  bus.RemoveListener<OnGameCompleted>({this, &LevelTutorial::HandleGameCompleted});
  bus.RemoveListener<OnGameClear>({this, &LevelTutorial::HandleGameClear});
  bus.RemoveListener<OnRotatedPipe>({this, &LevelTutorial::HandleRotated});
  BlockSpawner::BlockShown = nullptr;
}

void LevelTutorial::HandleGameStart(const OnGameStart&) {
  levelDone_ = false;
  stale_ = true;
}

void LevelTutorial::HandleGameCompleted(const OnGameCompleted&) {
  levelDone_ = true;
  HideHand();
}

void LevelTutorial::HandleGameClear(const OnGameClear&) {
  HideHand();
  HideIceTip();
  stale_ = true;
}

// ---- the hand ----

bool LevelTutorial::HandWanted() const {
  if (!hand || levelDone_ || !LevelScore::FewestTaps()) return false;
  LevelManager* loader = LevelManager::Instance();
  if (!loader || loader->levelData.nodeDataModels.empty()) return false;
  // Only until level 1 is first solved: a player who has been further needs no lesson.
  return SelectedLevel() == kHandLevel && PlayerPrefManager::Instance().GetUnlockedLevel() == kHandLevel;
}

ThePie* LevelTutorial::FindTarget() {
  LevelManager* loader = LevelManager::Instance();
  const std::vector<int> now = LevelScore::BoardAngles();
  if (now.empty()) return nullptr;
  TapPlan plan = LevelScore::FewestTaps()(loader->levelData, now);
  if (!plan.solvable || plan.angles.size() != now.size()) return nullptr;
  const std::vector<NodeDataModel>& nodes = loader->levelData.nodeDataModels;
  // Along the water first (the level's path, valve to goal), then the rest in file order.
  std::vector<size_t> order;
  if (loader->levelData.pipeOrder)
    for (const std::string& cell : *loader->levelData.pipeOrder)
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].gridPosition == cell) {
          order.push_back(i);
          break;
        }
  for (size_t i = 0; i < nodes.size(); ++i) order.push_back(i);
  for (size_t i : order) {
    if (plan.angles[i] == now[i]) continue;  // the plan turns it no further (a full turn round counts)
    auto it = loader->pipeDesigns.find(nodes[i].gridPosition);
    if (it != loader->pipeDesigns.end() && it->second) return it->second->GetComponent<ThePie>();
  }
  return nullptr;
}

void LevelTutorial::Update() {
  // A caption over a block that has broken or melted points at nothing: it goes with it.
  if (iceTip && iceTip->ActiveSelf() && !tipBlock_) HideIceTip();
  if (pendingBlock_ && !Waiting()) {
    Ref<SceneObject> block = pendingBlock_;
    pendingBlock_.Reset();
    if (!block->IsDestroyed()) ShowIceTip(*block);
  }
  if (!HandWanted() || Waiting()) {
    HideHand();
    return;
  }
  LevelManager* loader = LevelManager::Instance();
  const bool turning = std::any_of(loader->allPipes.begin(), loader->allPipes.end(),
                                   [](const Ref<ThePie>& t) { return t && t->isRotate; });
  if (stale_ && !turning) {
    std::vector<int> now = LevelScore::BoardAngles();
    if (!now.empty()) {  // its tiles have started: the scramble is on the board
      stale_ = false;
      target_ = Ref<ThePie>(FindTarget());
      bobTime_ = 0;
    }
  }
  if (!target_) {
    HideHand();
    return;
  }
  bobTime_ += Engine::Current().Time().unscaledDeltaTime;
  PlaceHand();
}

void LevelTutorial::PlaceHand() {
  Vec2 at;
  if (!CanvasPointOf(target_->Object().Position(), &at)) return;
  // Down onto the tile and back up: the fingertip touches the centre at the bottom of the motion.
  float lift = bobPixels * (0.5f + 0.5f * std::cos(bobTime_ * 2 * 3.14159265f / bobSeconds));
  hand->SetLocalPosition({at.x - fingertip.x, at.y - fingertip.y + lift, 0});
  hand->SetActive(true);
  SetWantsFrames(true);  // the motion goes on in a window that would otherwise sleep
}

void LevelTutorial::HideHand() {
  target_.Reset();
  if (hand) hand->SetActive(false);
  SetWantsFrames(false);
}

// ---- the ice caption ----

void LevelTutorial::OnIceBlockShown(SceneObject& block) {
  if (!iceTip || PreferenceStore::Current().GetInt(PlayerPrefManager::kIceTipShownKey, 0) > 0) return;
  if (Waiting()) {
    pendingBlock_ = Ref<SceneObject>(&block);
    return;
  }
  ShowIceTip(block);
}

void LevelTutorial::ShowIceTip(SceneObject& block) {
  Vec2 at;
  if (!CanvasPointOf(block.Position(), &at)) return;
  // Above the block, kept inside the screen's width; below it when above would cover the bar.
  const float half = iceTip->RectSize().x / 2;
  const float room = std::max(0.0f, Engine::Current().ScreenSize().x / 2 - half - 8);
  float y = at.y + iceTipAbove;
  if (y + iceTip->RectSize().y / 2 > iceTipCeiling) y = at.y - iceTipAbove;
  iceTip->SetLocalPosition({std::clamp(at.x, -room, room), y, 0});
  iceTip->SetActive(true);
  tipBlock_ = Ref<SceneObject>(&block);
  if (auto* fade = iceTip->GetComponent<FadeGroup>()) fade->SetAlpha(1);
  PreferenceStore::Current().SetInt(PlayerPrefManager::kIceTipShownKey, 1);
  if (iceTipTimer_) iceTipTimer_->Kill();
  Ref<LevelTutorial> self(this);
  iceTipTimer_ = Tweens::Delay(iceTipSeconds, [self] {
    if (!self || !self->iceTip) return;
    auto* fade = self->iceTip->GetComponent<FadeGroup>();
    if (!fade) return self->HideIceTip();
    Tweens::Fade(fade, 0.0f, kTipFadeSeconds)->OnComplete([self] {
      if (self) self->HideIceTip();
    });
  }, Liveness());
}

void LevelTutorial::HideIceTip() {
  pendingBlock_.Reset();
  tipBlock_.Reset();
  if (iceTipTimer_) iceTipTimer_->Kill();
  iceTipTimer_.reset();
  if (iceTip) iceTip->SetActive(false);
}

}  // namespace ws
