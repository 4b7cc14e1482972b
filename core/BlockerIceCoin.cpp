// The coin ice block's life: appear, count down, crack, break or melt away.
#include "core/BlockerIceCoin.h"

#include <algorithm>
#include <cmath>

#include "core/CoinScreen.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/CurrencySystem.h"
#include "foundation/EventManager.h"
#include "foundation/Events.h"
#include "foundation/SoundManager.h"

namespace ws {
namespace {

constexpr float kPopSeconds = 0.25f;       // appear and melt
constexpr float kPulseGrow = 0.15f;        // added to the resting scale by a tap
constexpr float kPulseHalfSeconds = 0.1f;
constexpr int kFlyingCoins = 3;
constexpr float kCoinGapSeconds = 0.1f;
constexpr float kCoinFlightSeconds = 0.5f;
// Where the coins fly when the in-level screen has no coin counter: the upper right of the
// screen, where the counter sits (logical pixels, y down).
constexpr Vec2 kFallbackCounterScreen{490, 60};

void Play(SoundType type) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(type, 1);
}

}  // namespace

// ---- LabelCoin ----

std::string LabelCoin::Text(int amount) { return "+" + std::to_string(amount) + "<sprite=\"Coin\" name=\"1\">"; }

void LabelCoin::Awake() {
  if (!label) label = Ref<Label>(Object().GetComponent<Label>());
}

void LabelCoin::Show(int amount) {
  if (label) label->SetText(Text(amount));
  SceneObject* o = &Object();
  o->SetLocalScale(0);
  Tweens::Scale(o, 1.0f, kPopSeconds);
  Tweens::Move(o, o->Position() + Vec3{0, 1, 0}, 1.0f)->SetEase(Ease::Linear);
  if (!label) return;
  Ref<SceneObject> self(o);
  Tweens::Fade(label.Get(), 0.0f, 1.0f)->SetEase(Ease::Linear)->OnComplete([self] {
    if (self) Engine::Current().Destroy(self.Get());
  });
}

// ---- BlockerIceCoin ----

int BlockerIceCoin::ShownSeconds(float secondsLeft) {
  // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it.
  return static_cast<int>(std::nearbyint(secondsLeft));
}

void BlockerIceCoin::Start() {
  Play(SoundType::sfx_ice_cube_appear);
  ShowEffect(vfxAppear);

  if (!clothes) clothes = Ref<SpriteRenderer>(Object().GetComponent<SpriteRenderer>());
  if (labelTime) labelTime->SetText(std::to_string(ShownSeconds(durationLive)));

  endsAt_ = Time().time + durationLive;
  ScheduleTick();

  if (!placed_) Placed();
  scaling_ = Tweens::Scale(&Object(), originScale, kPopSeconds);
}

void BlockerIceCoin::Placed() {
  Vec2 world = Object().LossyScale();
  originScale = {world.x, world.y, 1};
  placed_ = true;
  Object().SetLocalScale(0);
  if (labelTime) labelTime->SetText(std::to_string(ShownSeconds(durationLive)));
}

float BlockerIceCoin::SecondsUntilShownChange(float secondsLeft) {
  if (secondsLeft <= 0) return 0;
  // The number shown drops when the time left passes below the half second under it; the last
  // wait runs to zero, where the block melts.
  float drop = static_cast<float>(ShownSeconds(secondsLeft)) - 0.5f;
  return drop > 0 ? secondsLeft - drop : secondsLeft;
}

// The countdown wakes only when the number it shows changes: a timed callback once a second
// instead of a value tween, which cost a drawn frame every frame for the block's whole life.
// The time left comes from the game clock, so late wakes never add up.
//
// Game time runs on under a full-screen advert, a reward popup or the pause card, so a block
// placed or counting under one would melt where the player cannot reach it, or come back with a
// second left. The clock therefore stops while a screen element covers the block's centre (it
// would take the tap): a wake that finds it covered gives back the time since the previous wake
// and looks again a quarter second later.
void BlockerIceCoin::ScheduleTick() {
  constexpr float kMinWait = 1.0f / 240;    // a wake that lands exactly on a boundary waits a hair longer
  constexpr float kCoveredPoll = 0.25f;     // how often a covered block looks whether it is free again
  Ref<BlockerIceCoin> self(this);
  lastTickAt_ = Time().time;
  float wait = coveredAtTick_ ? kCoveredPoll : std::max(kMinWait, SecondsUntilShownChange(durationLive));
  countdown_ = Tweens::Delay(wait, [self] {
    if (!self || self->finished_) return;
    double now = Time().time;
    self->coveredAtTick_ = self->Covered();
    if (self->coveredAtTick_) {
      self->endsAt_ += now - self->lastTickAt_;
      self->ScheduleTick();
      return;
    }
    self->durationLive = std::max(0.0f, static_cast<float>(self->endsAt_ - now));
    self->ShowTime();
    if (self->durationLive <= 0) {
      self->Expire();
      return;
    }
    self->ScheduleTick();
  }, Liveness());
}

bool BlockerIceCoin::Covered() const {
  Camera* camera = Camera::Main();
  if (!camera) return false;
  return RaycastUi(Engine::Current(), camera->WorldToScreen(Object().Position().xy())) != nullptr;
}

void BlockerIceCoin::ShowTime() {
  if (labelTime) labelTime->SetText(std::to_string(ShownSeconds(durationLive)));
}

void BlockerIceCoin::ShowEffect(const std::string& effectTemplate) {
  if (effectTemplate.empty()) return;
  SceneObject* fx = Engine::Current().Instantiate(effectTemplate, &Object());
  if (!fx) return;
  fx->SetLocalPosition({0, 0, 0});
  fx->SetLocalScale(1);
  fx->SetParent(nullptr, true);
}

void BlockerIceCoin::Expire() {
  // From here on the block is going: a tap during the shrink must not break it as well, which
  // would pay for an expired block and raise the event twice.
  finished_ = true;
  if (scaling_) scaling_->Kill();
  Ref<BlockerIceCoin> self(this);
  scaling_ = Tweens::Scale(&Object(), 0.0f, kPopSeconds)->OnComplete([self] {
    if (self) self->Finish();
  });
}

void BlockerIceCoin::OnPointerDown() {
  if (finished_ || totalTouch > kBreakingTouch) return;
  int last = std::max(0, static_cast<int>(sprites.size()) - 1);
  totalTouch = std::clamp(totalTouch + 1, 0, last);
  if (clothes && totalTouch < static_cast<int>(sprites.size())) clothes->sprite = sprites[static_cast<size_t>(totalTouch)];
  Play(SoundType::sfx_ice);
  Pulse();
  if (totalTouch > kBreakingTouch) Break();
}

void BlockerIceCoin::Pulse() {
  // The pulse grows from the block's resting size, not from whatever size it has mid-tween: a
  // tap during the pop-in or a previous pulse would otherwise leave the block at a wrong size.
  if (scaling_) scaling_->Kill();
  float s = originScale.x;
  auto seq = Tweens::NewSequence();
  seq->SetTarget(Liveness());
  seq->Append(Tweens::Scale(&Object(), s + kPulseGrow, kPulseHalfSeconds));
  seq->Append(Tweens::Scale(&Object(), s, kPulseHalfSeconds));
  scaling_ = seq;
}

void BlockerIceCoin::Break() {
  finished_ = true;
  CurrencySystem::AddCurrency(CurrencyType::Currency_Coin, coin);
  if (CoinScreen* screen = CoinScreen::Current()) screen->OfferDoubleCoins(coin);
  ShowEffect(vfxDisappear);
  FlyCoins();
  if (!labelCoinTemplate.empty()) {
    if (SceneObject* labelObj = Engine::Current().Instantiate(labelCoinTemplate)) {
      labelObj->SetPosition(Object().Position());
      if (auto* floating = labelObj->GetComponent<LabelCoin>()) floating->Show(coin);
    }
  }
  Finish();
}

Vec2 BlockerIceCoin::CoinCounterInWorld() const {
  Engine& e = Engine::Current();
  Camera* camera = Camera::Main();
  if (!camera) return Object().Position().xy();
  Vec2 screen = kFallbackCounterScreen;
  CoinScreen* menu = CoinScreen::Current();
  if (const SceneObject* found = menu ? menu->CoinCounter() : nullptr) {
    const SceneObject& counter = *found;
    Rect r = TransformedRectBounds(counter, counter.LocalRect());  // canvas space, centre origin
    screen = CanvasToScreen(e, {r.x + r.w / 2, r.y + r.h / 2});
  }
  return camera->ScreenToWorld(screen);
}

void BlockerIceCoin::FlyCoins() {
  if (coinTemplate.empty()) return;
  Vec2 from = Object().Position().xy();
  Vec2 to = CoinCounterInWorld();
  std::string coinName = coinTemplate;
  // The sequence outlives the block (which goes at the end of this frame); it is tied to the
  // board root instead, so a scene change stops it. A block with no parent ties it to itself:
  // the flight then ends with the block.
  SceneObject* board = Object().Parent();
  auto seq = Tweens::NewSequence(board ? board->Liveness() : Object().Liveness());
  for (int i = 0; i < kFlyingCoins; ++i) {
    seq->AppendCallback([coinName, from, to] {
      SceneObject* c = Engine::Current().Instantiate(coinName);
      if (!c) return;
      c->SetPosition({from.x, from.y, 0});
      Ref<SceneObject> ref(c);
      Tweens::Move(c, {to.x, to.y, 0}, kCoinFlightSeconds)->SetEase(Ease::Linear)->OnComplete([ref] {
        if (CoinScreen* menu = CoinScreen::Current()) menu->CoinLanded();
        if (ref) Engine::Current().Destroy(ref.Get());
      });
    });
    seq->AppendInterval(kCoinGapSeconds);
  }
}

void BlockerIceCoin::Finish() {
  if (countdown_) countdown_->Kill();
  EventManager::Instance().TriggerEvent(OnBlockerIceCoinBroken{});
  Engine::Current().Destroy(&Object());
}

}  // namespace ws
