// The coin ice block: appears in an empty cell with a countdown, cracks a stage per tap and
// breaks on the fourth, paying its coins (with three coins flying to the coin counter and a
// floating "+coins" label); when the countdown runs out it shrinks away and pays nothing.
// Either way it raises OnBlockerIceCoinBroken, which has the spawner place the next block.
//
// The block takes presses through a Collider on its own object. It carries no trigger volume,
// so it is invisible to the pipe ends and the path walk.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"

namespace ws {

// The floating label that shows the coins a block paid: "+250" and the coin sprite.
class LabelCoin : public Component {
 public:
  // The label's text for an amount: "+{amount}" followed by the inline coin sprite tag.
  static std::string Text(int amount);

  Ref<Label> label;

  void Awake() override;
  // Shows the amount, pops in (0.25 s), rises 1 unit and fades out over 1 s, then destroys its
  // own object.
  void Show(int amount);
};

class BlockerIceCoin : public Component {
 public:
  static constexpr int kBreakingTouch = 3;  // the block breaks when totalTouch goes above this

  float durationLive = 10;       // seconds left; updated each time the number shown changes
  std::vector<Sprite> sprites;   // crack stages; entry 0 is the whole block
  Ref<Label> labelTime;
  std::string vfxAppear;
  std::string vfxDisappear;
  std::string labelCoinTemplate;
  int coin = 0;
  std::string coinTemplate;
  Ref<SpriteRenderer> clothes;   // the block's own sprite, taken when it starts
  int totalTouch = 0;
  Vec3 originScale{1, 1, 1};

  void Start() override;
  // Called by whoever places the block, once it sits in its cell: takes its resting size and
  // hides it until the pop-in. A block made during a frame's tweens is drawn in that frame, before
  // its Start, and would otherwise flash at full size with an empty badge for one frame.
  void Placed();
  void OnPointerDown() override;

  // The whole seconds shown for a time left: nearest whole number, halves to even.
  static int ShownSeconds(float secondsLeft);
  // Seconds until ShownSeconds changes (or, for the last, until the time runs out).
  static float SecondsUntilShownChange(float secondsLeft);

 private:
  void ShowEffect(const std::string& effectTemplate);
  void ShowTime();
  void ScheduleTick();
  // True while a screen element (an advert, a popup) over the block's centre would take its taps.
  bool Covered() const;
  void Expire();
  void Pulse();
  void Break();
  void FlyCoins();
  Vec2 CoinCounterInWorld() const;
  void Finish();

  TweenPtr countdown_;  // the wait for the next change of the number shown
  double endsAt_ = 0;   // game time at which the countdown reaches zero
  double lastTickAt_ = 0;       // game time of the previous wake (or of the start)
  bool coveredAtTick_ = false;  // the previous wake found the block covered
  TweenPtr scaling_;
  bool finished_ = false;
  bool placed_ = false;
};

}  // namespace ws
