// The lucky wheel dialog: a wheel of slots (coins, a pipe skin or a background each), a pointer
// at the top, and one spin button -- free through a rewarded advert for the first
// lucky_spin_times_free spins of this dialog, then for lucky_spin_cost coins. The winner is
// drawn before the wheel moves; when it stops, the slot under the pointer is paid and announced
// with the reward dialogs.
//
//   MenuLuckyWheel::Show();   // from ButtonLuckyWheel (the chat head on home)
//   MenuLuckyWheel::Hide();   // ignored while the wheel turns; so are Back and the back key
//
// The board under the dialog takes no taps while it is open; closing frees again exactly the
// tiles that were free when it opened (as the shop does), so a solved board stays solved.
//
// The spin count (rotateTime) belongs to the dialog instance and is not stored: a dialog made
// anew counts from 0 again. The slots are re-drawn (new random skins and backgrounds) on every
// showing, and the cost label is re-read from the remote settings on every showing as well, so
// it always shows the price the coin spin will take.
#pragma once

#include <string>
#include <vector>

#include "core/ThePie.h"
#include "economy/ShopCatalogue.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class LuckyWheelController;
class LuckyWheelItem;

class MenuLuckyWheel : public Dialog<MenuLuckyWheel> {
 public:
  static constexpr const char* kClickSpinEvent = "click_button_lucky_spin";
  static constexpr const char* kClaimEvent = "claim_lucky_wheel_item";
  static constexpr int kBannerAnchor = 7;  // lower centre

  Ref<LuckyWheelController> luckyWheel;
  Ref<Button> buttonBack;
  Ref<Button> buttonFreeSpin;
  Ref<Button> buttonCoinSpin;
  Ref<Label> textCost;
  Sprite defaultIconCoin;
  std::vector<Ref<LuckyWheelItem>> luckyWheelItems;  // index = the controller's slot index
  bool IsRotating = false;
  int32_t rotateTime = 0;

  // Opens the dialog: controller active, spin buttons and cost label refreshed, every slot
  // re-drawn, the tiles blocked, the banner at the lower centre.
  static void Show();
  // Ignored while IsRotating; otherwise closes and frees the tiles that were free before.
  static void Hide();

  void Start() override;      // wires the buttons, tells the controller the slot count
  void OnDisable() override;  // closed another way (a scene change): the tiles too
  void OnBackPressed() override;

  void UpdateSpinButtons();
  void RefreshCost();
  void OnClickFreeSpin();
  void OnClickCoinSpin();
  // The spin's end: slot `item` is paid.
  void OnWheelRotateFinish(int item);

 private:
  void Spin();
  void SetSpinButtonsInteractable(bool on);
  bool started_ = false;
  TilesFreeBeforeCover tilesFreeBefore_;
};

// A slot of the wheel: its icon (child "Icon") and amount (child "TextAmount"), found when it
// wakes. The game's slots derive from it.
class LuckyWheelItem : public Component {
 public:
  Ref<Image> iconImage;
  Ref<Label> textCoinAmount;
  void Awake() override;
  // Before every showing of the wheel.
  virtual void InitItem() {}
  // When the wheel stops on this slot.
  virtual void ReceiveReward() {}
};

enum class LuckyWheelItemType { Coin = 0, Pipe = 1, Background = 2 };

class LuckyWheelItem_Flowrin : public LuckyWheelItem {
 public:
  LuckyWheelItemType itemType = LuckyWheelItemType::Coin;
  int32_t CoinValue = 0;
  std::string itemKey;
  ShopItemModel pipeModel;
  ShopBackGroundModel bgModel;

  // Coin: the wheel's coin icon and "+CoinValue"; Pipe / Background: a key drawn uniformly from
  // the whole catalogue (owned or not), its icon and "+1".
  void InitItem() override;
  // Coin: the coins, then "You earned: N". Pipe / Background: owned and worn, then "New pipe!"
  // or "New background!" (also for a skin already owned: it is simply worn).
  void ReceiveReward() override;

  // Sprite 1 of the skin's pipeFulls (a bend full of water), or none.
  static Sprite PipeIcon(const ShopItemModel& model);
};

// On a button's object: opens the wheel. Hidden, and nothing else, when the remote settings
// say is_disable_for_release.
class ButtonLuckyWheel : public Component {
 public:
  void Awake() override;
};

// The pointer's tick: each time a slot boundary of the wheel passes the pointer it flicks and
// plays a short tick, at most one every kMinTickSeconds of real time (at top speed 30-degree
// slots pass about 25 times a second). Reads the wheel's angle each frame; changes nothing
// while the wheel is still.
class WheelPointerTick : public Component {
 public:
  static constexpr float kMinTickSeconds = 0.05f;
  Ref<LuckyWheelController> wheel;
  Ref<SceneObject> flap;  // the part that flicks; none: sound only
  int Ticks() const { return ticks_; }
  void Update() override;

 private:
  int lastBoundary_ = 0;
  bool seen_ = false;
  double lastTickTime_ = -1;
  int ticks_ = 0;
};

// The rim's bulbs: lit steadily while the wheel rests; while it turns they chase in two
// alternating sets, swapping every kChaseSeconds of real time.
class WheelRimLights : public Component {
 public:
  static constexpr float kChaseSeconds = 0.09f;
  Ref<LuckyWheelController> wheel;
  std::vector<Ref<Image>> bulbs;
  Color lit = Color::White(), dim = Color::White();
  void Update() override;

 private:
  void Paint(int phase);  // -1: all lit
  int phase_ = -2;        // not painted yet
  double nextSwap_ = 0;
};

// Fits the dialog to the window: portrait keeps the authored column (title, wheel, spin
// button); a landscape window puts the wheel on the left, scaled to the height, and the title
// and the spin button in a column on the right. Re-done when the window's shape changes (a
// comparison a frame; nothing moves while it stays).
class WheelScreenLayout : public Component {
 public:
  Ref<SceneObject> stage;    // the wheel with its rim, ring and pointer
  Ref<SceneObject> title;
  Ref<SceneObject> buttons;  // the spin buttons' holder
  float stageHeight = 540;   // what the stage needs from the pointer's head to the rim's foot

  void Awake() override;
  void Update() override;

 private:
  void Apply(Vec2 screen);
  Vec2 applied_{};
  Vec3 stageAt_{}, titleAt_{}, buttonsAt_{};
  Vec2 titleAnchor_{}, buttonsAnchor_{};
};

}  // namespace ws
