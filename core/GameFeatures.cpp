// The pacing counters, the end card's screenshot and the store link.
#include "core/GameFeatures.h"

#include "ads/AdManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "core/LevelMN.h"
#include "foundation/EventManager.h"
#include "foundation/PlayerPrefManager.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteClientData.h"
#include "remote/RemoteSettingsManager.h"

namespace ws {
namespace {

// One more occurrence on `counter`; true (and the counter back at 0) when it reached `period`.
// A period of 0 or 1 fires every time.
bool CountTo(int& counter, int period) {
  if (++counter < period) return false;
  counter = 0;
  return true;
}

struct PacingSlot {
  bool enabled = true;
};

void RequestInterstitial() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowInterstitialAd(true);
}

}  // namespace

void GameFeatures::SetPacingEnabled(bool enabled) { Services::Current().Slot<PacingSlot>().enabled = enabled; }
bool GameFeatures::PacingEnabled() { return Services::Current().Slot<PacingSlot>().enabled; }

void GameFeatures::Awake() {
  EventManager& bus = EventManager::Instance();
  bus.AddListener<OnGameStart>({this, &GameFeatures::HandleGameStart});
  bus.AddListener<OnGameOver>({this, &GameFeatures::HandleGameOver});
  bus.AddListener<OnGamePause>({this, &GameFeatures::HandleGamePause});
}

void GameFeatures::OnDestroy() {
  EventManager& bus = EventManager::Instance();
  bus.RemoveListener<OnGameStart>({this, &GameFeatures::HandleGameStart});
  bus.RemoveListener<OnGameOver>({this, &GameFeatures::HandleGameOver});
  bus.RemoveListener<OnGamePause>({this, &GameFeatures::HandleGamePause});
}

void GameFeatures::HandleGameStart(const OnGameStart&) {
  if (!PacingEnabled()) return;
  PlayerPrefManager::AddPlayedTimes();
  StartRoutine(FreeGiftAfterStart());
}

Routine GameFeatures::FreeGiftAfterStart() {
  const int start = ++startSerial_;
  co_await WaitForSeconds(kFreeGiftDelaySeconds);
  if (!FreeGiftDue()) co_return;
  // The gift opens over the level itself, never over the pause popup (game time runs on under
  // it): it waits for the dialogs to close, and a win or a newer level start drops it.
  while (levelCovered && levelCovered()) {
    co_await NextFrame();
    LevelMN* level = LevelMN::Instance();
    if (start != startSerial_ || (level && level->completed)) co_return;
  }
  if (openFreeGift) openFreeGift();
}

bool GameFeatures::FreeGiftDue() {
  const GameSettings& s = RemoteSettingsManager::Settings();
  if (s.is_disable_for_release) return false;
  return CountTo(playedTimesFreeGift, s.times_play_show_free_gift);
}

void GameFeatures::ShowFreeGift() {
  if (FreeGiftDue() && openFreeGift) openFreeGift();
}

void GameFeatures::HandleGameOver(const OnGameOver&) {
  CaptureScreenShot();
  if (!PacingEnabled()) return;
  HandleRateEndGame();
  HandleAdsEndGame();
}

void GameFeatures::HandleRateEndGame() {
  if (RemoteSettingsManager::Settings().is_disable_for_release || PlayerPrefManager::IsRated()) return;
  if (++playedTimesRate < RemoteSettingsManager::Settings().times_play_show_rate) return;
  // The prompt first, then the counter, as the design orders it (both happen either way).
  if (openRate) openRate();
  playedTimesRate = 0;
}

void GameFeatures::HandleAdsEndGame() {
  if (RemoteSettingsManager::Settings().is_disable_for_release) return;
  if (CountTo(playedTimesAds, GetTimesPlayed())) RequestInterstitial();
}

int GameFeatures::GetTimesPlayed() const {
  const GameSettings& s = RemoteSettingsManager::Settings();
  return PlayerPrefManager::GetPlayedTimes() < s.times_play_start_show_extend_ads ? s.times_play_show_ads
                                                                                  : s.times_play_show_ads_extend;
}

void GameFeatures::HandleGamePause(const OnGamePause&) {
  if (!PacingEnabled()) return;
  if (CountTo(pauseTimes, RemoteSettingsManager::Settings().times_pause_show_ads)) RequestInterstitial();
}

bool GameFeatures::GoToStore() { return UrlOpener::Open(std::string(kStorePagePrefix) + RemoteClientData::kPackageId); }

void GameFeatures::CaptureScreenShot() {
  Ref<GameFeatures> self(this);
  Engine::Current().AtEndOfFrame([self] {
    if (!self) return;
    FrameRenderer* renderer = Engine::Current().Renderer();
    if (!renderer) return;  // nothing draws (a tool without pictures): keep what there is
    self->screenShotTexture = renderer->CaptureWorld();
    // An older level's board would be a wrong picture: none is better.
    if (!self->screenShotTexture) Log::Error("GameFeatures: the board could not be captured; the end card shows no picture");
  });
}

}  // namespace ws
