// The level pages of the selection screen: the page controller, one page of level buttons, the
// level buttons, the auto-repeating arrow buttons and a small index label.
//
// A page turn makes the new page object under the container and tells the old one to hide; both
// play their animator's "show" / "hide" states with the clips of the direction of the turn (an
// AnimatorOverrideController), and a page's "hide" clip ends by removing the page.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LevelManager.h"
#include "engine/Animator.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/ui/Graphics.h"

namespace ws {

class TouchHelper;

// A set of animator states installed over an animator's own (the clips of one direction).
class AnimatorOverrideController {
 public:
  struct State {
    std::string name;
    Animator::Clip clip;
    float length = 0;
  };
  std::vector<State> states;
  void ApplyTo(Animator& animator) const;
};
using AnimationOverride = std::shared_ptr<const AnimatorOverrideController>;

// A button showing a level number; pressing it runs OnClick.
class UIItemLevelSelectable : public Component {
 public:
  Ref<Label> labelLevel;
  int levelIndex = 0;  // from 0

  void Awake() override;  // connects the button on this object to OnClick
  virtual void OnClick();
  virtual void Init(int index);
};

// A level button of the selection page: playable up to the highest unlocked level, locked above.
// A solved level shows its best stars, the highest unlocked one (the level to play next) is
// marked, and a locked one keeps its number, dimmed, over the padlock. A press on a locked
// level opens nothing: the tile shakes and knocks.
class UIButtonLevel : public UIItemLevelSelectable {
 public:
  static constexpr float kShakeSeconds = 0.36f;

  LevelText levelText;
  std::array<Sprite, 2> sprites;  // 0: playable, 1: locked
  Ref<Image> picture;             // where `sprites` are shown
  Ref<SceneObject> lockIcon;      // shown on locked buttons (optional)
  std::vector<Ref<Image>> starImages;  // the row of small stars of a solved level (optional)
  Ref<SceneObject> currentMarker;      // shown on the level to play next (optional)
  Ref<SceneObject> playIcon;           // under its number (optional)
  Color numberColor = Color::White(), lockedNumberColor = Color::White();
  Color starLitColor = Color::White(), starEmptyColor = Color{1, 1, 1, 0.25f};
  bool locked = false;

  void Init(int index) override;
  void OnClick() override;
  // The refusal of a locked level: a short sideways shake and a dull knock.
  void Shake();
  bool Shaking() const { return shake_ && shake_->IsActive(); }

 private:
  void ShowStars(int stars, bool solved);
  TweenPtr shake_;
  float restX_ = 0;
};

// One page of level buttons, laid out in a grid from the top left.
class PanelLevel : public Component {
 public:
  std::string uiLevelItemTemplate;
  Ref<SceneObject> container;
  Ref<Animator> animator;
  int columns = 4;
  Vec2 cellSize{100, 100};
  Vec2 spacing{16, 16};

  void Init(const std::vector<int>& levels, const AnimationOverride& controller);
  void Hide(const AnimationOverride& controller);
  void Remove();

 private:
  void Place(SceneObject& item, int slot) const;
};

// An arrow button that repeats while held: one press at once, then one every `interval` seconds
// of game time.
class ButtonSwitchPage : public PointerHandler {
 public:
  float interval = 0.1f;
  std::function<void()> onPress;
  double pressTimer = 0;  // game time of the next repeat
  bool isPress = false;
  bool interactable = true;

  void OnPointerPress(Vec2 screen) override;
  void OnPointerDrag(Vec2 screen, Vec2 delta) override;  // leaving the button counts as release
  void OnPointerRelease(Vec2 screen, bool inside) override;
  void OnDisable() override { isPress = false; }
  void Update() override;

 private:
  void Repeat();  // one turn when the interval since the last one has passed
};

// A label showing a text (order numbers in the level editor).
class LabelIndex : public Component {
 public:
  Ref<Label> labelIndex;
  void Init(const std::string& text);
};

// The page controller of the selection screen.
class PanelLevelManager : public Component {
 public:
  Ref<ButtonSwitchPage> buttonNext, buttonPrevious;
  std::string panelLevelTemplate;
  Ref<SceneObject> panelContainer;
  Ref<Label> labelPage;  // optional page counter, "3/15"
  AnimationOverride animationNext, animationBack;
  Ref<TouchHelper> touchHelper;
  int levelPerPage = 0;
  int totalLevels = 0;
  std::vector<int> levelsGroup;
  std::vector<std::vector<int>> levelPages;
  Ref<PanelLevel> levelPanel;

  // The live controller, found in the scene when none is remembered.
  static PanelLevelManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Init(int levels);
  void CreatePanelLevel(int page, bool isNext);
  // Consecutive runs of nSize from the start; the last run holds the rest. Empty in, none out.
  static std::vector<std::vector<int>> SplitLevelsToPage(const std::vector<int>& locations, int nSize);
  int GetClampedPage(int page) const;
  void ShowPage();
  void GoNextPanel() { CreatePanelLevel(currentPage_ + 1, true); }
  void GoPreviousPanel() { CreatePanelLevel(currentPage_ - 1, false); }

  int CurrentPage() const { return currentPage_; }
  void SetCurrentPage(int page);  // clamped into the pages

 private:
  void Wire();
  int currentPage_ = -1;
  static inline Ref<PanelLevelManager> mInstance;
};

}  // namespace ws
