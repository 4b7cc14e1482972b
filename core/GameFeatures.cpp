// The pacing counters, the end card's screenshot and the store link.
#include "core/GameFeatures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ads/AdManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Sprite.h"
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

namespace {

// The end card frames the board in the design's 9:16. A window of another shape (a landscape
// window, fullscreen on a wide monitor, a tall phone-like one) is captured whole, so its
// picture is cut to 9:16 around its centre, where the board stands, instead of being shrunk
// into the frame with the board a speck between bars.
Sprite CutToDesignShape(const Sprite& shot) {
  if (!shot || shot->kind != SpriteData::Kind::Pixels || !shot->pixels) return shot;
  const int w = static_cast<int>(shot->pixelSize.x), h = static_cast<int>(shot->pixelSize.y);
  if (w <= 0 || h <= 0 || shot->pixels->size() < static_cast<size_t>(w) * h * 4) return shot;
  const float aspect = kDesignScreen.x / kDesignScreen.y;
  int cw = w, ch = h;
  if (static_cast<float>(w) > static_cast<float>(h) * aspect * 1.01f) cw = std::max(1, static_cast<int>(std::lround(h * aspect)));
  else if (static_cast<float>(h) > static_cast<float>(w) / aspect * 1.01f) ch = std::max(1, static_cast<int>(std::lround(w / aspect)));
  if (cw == w && ch == h) return shot;
  const int x0 = (w - cw) / 2, y0 = (h - ch) / 2;
  const std::vector<uint8_t>& from = *shot->pixels;
  std::vector<uint8_t> cut(static_cast<size_t>(cw) * ch * 4);
  for (int y = 0; y < ch; ++y)
    std::copy_n(from.begin() + (static_cast<size_t>(y0 + y) * w + x0) * 4, static_cast<size_t>(cw) * 4,
                cut.begin() + static_cast<size_t>(y) * cw * 4);
  return Sprites::FromPixels(cw, ch, std::move(cut), shot->pixelsPerUnit);
}

}  // namespace

void GameFeatures::CaptureScreenShot() {
  Ref<GameFeatures> self(this);
  Engine::Current().AtEndOfFrame([self] {
    if (!self) return;
    FrameRenderer* renderer = Engine::Current().Renderer();
    if (!renderer) return;  // nothing draws (a tool without pictures): keep what there is
    self->screenShotTexture = CutToDesignShape(renderer->CaptureWorld());
    // An older level's board would be a wrong picture: none is better.
    if (!self->screenShotTexture) Log::Error("GameFeatures: the board could not be captured; the end card shows no picture");
  });
}

}  // namespace ws
