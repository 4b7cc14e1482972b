// When and with how many coins the ice blocks appear.
#include "core/BlockSpawner.h"

#include "core/LevelManager.h"
#include "engine/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/PlayerPrefManager.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {
namespace {

constexpr int kPackWithoutSettings = 250;  // what the pack functions give for an empty list

// The 0-based index of the level being played, as the loader sees it.
int LevelIndex() {
  LevelManager* loader = LevelManager::Instance();
  if (loader && loader->selectedLevel) return loader->selectedLevel();
  return PlayerPrefManager::Instance().GetSelectedLevel();
}

int BiggestPack() {
  RemoteSettingsManager* m = RemoteSettingsManager::Instance();
  return m ? m->GetBigestCoin() : kPackWithoutSettings;
}

int RandomPack() {
  RemoteSettingsManager* m = RemoteSettingsManager::Instance();
  return m ? m->GetRandomCoin() : kPackWithoutSettings;
}

}  // namespace

void BlockSpawner::Awake() {
  const GameSettings& s = RemoteSettingsManager::Settings();
  interval = {s.coin_ice_spawn_interval.x, s.coin_ice_spawn_interval.y};
  if (!s.is_enable_ice_block_coin) return;
  EventManager& bus = EventManager::Instance();
  bus.AddListener<OnGameStart>({this, &BlockSpawner::HandleGameStart});
  bus.AddListener<OnGameCompleted>({this, &BlockSpawner::HandleGameCompleted});
  bus.AddListener<OnGameClear>({this, &BlockSpawner::HandleGameClear});
  bus.AddListener<OnBlockerIceCoinBroken>({this, &BlockSpawner::HandleBlockBroken});
  registered_ = true;
}

void BlockSpawner::OnDestroy() {
  KillSequence();
  if (!registered_) return;
  EventManager& bus = EventManager::Instance();
  bus.RemoveListener<OnGameStart>({this, &BlockSpawner::HandleGameStart});
  bus.RemoveListener<OnGameCompleted>({this, &BlockSpawner::HandleGameCompleted});
  bus.RemoveListener<OnGameClear>({this, &BlockSpawner::HandleGameClear});
  bus.RemoveListener<OnBlockerIceCoinBroken>({this, &BlockSpawner::HandleBlockBroken});
  registered_ = false;
}

int BlockSpawner::MaxTimes() const { return RemoteSettingsManager::Settings().coin_ice_max_times; }

void BlockSpawner::KillSequence() {
  if (sequence) sequence->Kill();
  sequence.reset();
}

void BlockSpawner::RequestBlock() {
  if (levelOver_ || times >= MaxTimes()) return;
  times += 1;
  KillSequence();
  LevelManager* loader = LevelManager::Instance();
  Random& rng = loader ? loader->BoardRandom() : Engine::Current().Rng();
  float wait = times < 2 ? 0.0f : rng.Range(interval.x, interval.y);
  Ref<BlockSpawner> self(this);
  auto seq = Tweens::NewSequence();
  seq->SetTarget(Liveness());
  seq->AppendInterval(wait);
  seq->AppendCallback([self] {
    if (self) self->ShowBlock();
  });
  sequence = seq;
}

void BlockSpawner::ShowBlock() {
  LevelManager* loader = LevelManager::Instance();
  if (!loader) return;
  int amount = times <= 1 ? BiggestPack() : RandomPack();
  SceneObject* block = loader->CreateIceBlock(iceBlockTemplate, amount);
  if (block && BlockShown) BlockShown(*block);
}

void BlockSpawner::HandleGameStart(const OnGameStart&) {
  times = 0;
  KillSequence();
  levelOver_ = LevelIndex() < kFirstIceLevel;  // a first level: no ice until the next start
  RequestBlock();
}

void BlockSpawner::HandleGameCompleted(const OnGameCompleted&) {
  // The count stays: zeroing it here let a block broken after the win bring a new "first"
  // block at once, one more than the level's maximum.
  levelOver_ = true;
  KillSequence();
}

void BlockSpawner::HandleGameClear(const OnGameClear&) {
  times = 0;
  levelOver_ = true;
  KillSequence();
}

void BlockSpawner::HandleBlockBroken(const OnBlockerIceCoinBroken&) {
  KillSequence();
  RequestBlock();
}

}  // namespace ws
