// The gift box: a button that, after a watched rewarded advert, pays a random gift and then
// hides for gift_box_interval seconds of real time (the game may be paused meanwhile), with a
// countdown in its place when one is given.
//
// Press: ignored when is_disable_for_release is set (the box is hidden then) or while a
// free-gift popup exists, so the two never stack two adverts. Otherwise a rewarded advert; on a
// reward the gift is paid (ClaimGift), the next one drawn, the box hidden and
// "claim_gift_box" sent. A refused or unfinished advert changes nothing; so does a gift that
// could not be paid (logged): the box stays with the same gift.
//
// The hidden period is kept for the run, not stored: the home screen is rebuilt each time it
// opens, and a rebuilt box stays hidden for what is left of the period; a new run shows it at
// once.
//
// The gift has no display targets: the box does not show what it holds.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/Singleton.h"
#include "screens/GiftDefination.h"

namespace ws {

class GiftBox : public SingletonMono<GiftBox> {
 public:
  static constexpr const char* kClaimEvent = "claim_gift_box";

  Ref<Button> buttonGift;
  Ref<FreeGiftDefination> defination;
  Ref<SceneObject> countdown;  // shown while the box is hidden; optional
  Ref<Label> labelCountdown;   // "0:42"; optional

  void Awake() override;
  void Start() override;

  void OnPress();
  // The rewarded advert's answer.
  void OnRewardResult(bool earned);
  // Whether the box is hidden now (claimed within the interval).
  static bool HiddenNow();
  // "m:ss" of whole seconds left, rounded up: 59.2 -> "1:00", 4 -> "0:04".
  static std::string CountdownText(double secondsLeft);

 private:
  void Hide();
  void ShowAgain();
  Routine WaitThenShow();
};

}  // namespace ws
