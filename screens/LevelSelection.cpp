// Level pages: splitting the levels into pages, page turns, level buttons and arrow buttons.
#include "screens/LevelSelection.h"

#include <algorithm>
#include <cmath>

#include "core/TouchHelper.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/UiRaycast.h"
#include "foundation/GameConstants.h"
#include "foundation/PlayerPrefManager.h"
#include "foundation/SoundManager.h"
#include "remote/CustomEventTracker.h"
#include "screens/MenuChooseLevel.h"
#include "screens/MenuGamePlay.h"

namespace ws {

// ---- AnimatorOverrideController ----

void AnimatorOverrideController::ApplyTo(Animator& animator) const {
  for (const State& s : states) animator.AddState(s.name, s.clip, s.length);
}

// ---- UIItemLevelSelectable / UIButtonLevel ----

void UIItemLevelSelectable::Awake() {
  if (auto* button = Object().GetComponent<Button>()) {
    // The listener tests this handle before calling, so a press that arrives after the component
    // is gone does nothing.
    Ref<UIItemLevelSelectable> self(this);
    button->AddListener([self] {
      if (self) self->OnClick();
    });
  }
}

// Indexes count from 0 and labels from 1, so index 0 shows "1".
void UIItemLevelSelectable::Init(int index) {
  levelIndex = index;
  if (labelLevel) labelLevel->SetText(std::to_string(index + 1));
}

void UIItemLevelSelectable::OnClick() { Log::Info("Select level: " + std::to_string(levelIndex + 1)); }

// Reads the saved progress once, so the button shows the state at the time of this call. The base
// call comes first because it stores levelIndex, which OnClick later saves and opens.
void UIButtonLevel::Init(int index) {
  UIItemLevelSelectable::Init(index);
  int unlocked = PlayerPrefManager::Instance().GetUnlockedLevel();
  bool playable = unlocked >= index;
  locked = !playable;
  // The number stays on a locked level too, dimmed, so the player sees how far it is.
  if (labelLevel) labelLevel->color = playable ? numberColor : lockedNumberColor;
  if (lockIcon) lockIcon->SetActive(!playable);
  if (picture) picture->sprite = sprites[playable ? 0 : 1];
  const int stars = PlayerPrefManager::GetLevelStars(index);
  // Solved: below the unlocked level, or rated (the last level stays the unlocked one).
  const bool solved = playable && (index < unlocked || stars > 0);
  ShowStars(stars, solved);
  if (currentMarker) currentMarker->SetActive(index == unlocked);
  // With level index 5 unlocked, index 4 counts as solved even with no stars. Index 5 gets the
  // marker and the play icon while unrated; once it has stars it keeps the marker and loses the
  // icon.
  if (playIcon) playIcon->SetActive(index == unlocked && !solved);
  // Cleared first, so an index outside the manager's list, or no manager at all, leaves an empty
  // text and not one from an earlier Init.
  levelText = {};
  LevelManager* loader = LevelManager::Instance();
  if (loader && index >= 0 && index < static_cast<int>(loader->levels.size()))
    levelText = loader->levels[static_cast<size_t>(index)];
}

// Unsolved levels hide the whole row. With 2 stars, images 0 and 1 are lit and later ones get the
// empty colour; a missing image is skipped but still uses up its position.
void UIButtonLevel::ShowStars(int stars, bool solved) {
  for (size_t i = 0; i < starImages.size(); ++i) {
    Image* star = starImages[i].Get();
    if (!star) continue;
    star->Object().SetActive(solved);
    star->SetColor(static_cast<int>(i) < stars ? starLitColor : starEmptyColor);
  }
}

void UIButtonLevel::Shake() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::sfx_rotate_pipe, 1);
  // The rest position is taken only while no shake runs. A second press in mid-swing would
  // otherwise record a displaced x, and the tile would settle away from its place.
  if (!Shaking()) restX_ = Object().LocalPosition().x;
  if (shake_) shake_->Kill();
  // Three swings that die away, 9 px at first; it ends where it began.
  Ref<SceneObject> self(&Object());
  const float x0 = restX_;
  shake_ = Tweens::Value(0, 1, kShakeSeconds, [self, x0](float t) {
    if (!self) return;
    Vec3 p = self->LocalPosition();
    // The sine runs three full periods over t from 0 to 1, and the factor 1 - t brings the offset
    // to 0 at the end. The first peak, at t = 1/12, is 9 * 11/12 = 8.25. Only x is driven; y and z
    // are read anew each step.
    self->SetLocalPosition({x0 + 9 * (1 - t) * std::sin(t * 6 * 3.14159265f), p.y, p.z});
  }, Object().Liveness());
}

void UIButtonLevel::OnClick() {
  if (locked) {
    Shake();
    return;
  }
  // A local copy, so the tracking call after the menus have switched needs no field of this
  // button.
  int index = levelIndex;
  PlayerPrefManager::Instance().SetSelectedLevel(index);
  // The level is loaded before MenuGamePlay::Show, because that call refreshes the cleaner button
  // by asking the level manager for the tiles off the path.
  if (LevelManager* loader = LevelManager::Instance()) {
    loader->CleanLevel();
    loader->LoadLevel(levelText);
  } else {
    Log::Error("level selection: no level manager in the scene; level " + std::to_string(index + 1) + " not loaded");
  }
  MenuGamePlay::Show(index);
  MenuChooseLevel::Hide();
  CustomEventTracker::Instance().TriggerEvent("play_level", {{"level", index + 1}});
}

// ---- PanelLevel ----

void PanelLevel::Init(const std::vector<int>& levels, const AnimationOverride& controller) {
  Engine& e = Engine::Current();
  SceneObject* parent = container ? container.Get() : &Object();
  int slot = 0;
  for (int index : levels) {
    SceneObject* item = e.Instantiate(uiLevelItemTemplate, parent);
    if (!item) continue;  // the engine has logged the unknown template
    item->SetLocalScale(1);
    // The slot advances only for items that were made, so a failed one leaves no gap in the grid.
    Place(*item, slot++);
    if (auto* selectable = item->GetComponent<UIItemLevelSelectable>()) selectable->Init(index);
  }
  if (!animator) return;
  // The clips of this direction go in before the state is looked up and played.
  if (controller) controller->ApplyTo(*animator);
  if (animator->HasState("show")) animator->Play("show");
}

void PanelLevel::Place(SceneObject& item, int slot) const {
  // Also guards the division and remainder below against a column count of 0.
  if (columns <= 0) return;
  int row = slot / columns, column = slot % columns;
  Vec2 pitch = cellSize + spacing;
  // Centred across, from the top of the page down.
  float x = (static_cast<float>(column) - (static_cast<float>(columns) - 1) / 2) * pitch.x;
  // With 4 columns, 100 cells and 16 spacing the pitch is 116: x runs -174, -58, 58, 174, and the
  // rows lie at y = -50, -166 and so on.
  float y = -(static_cast<float>(row) * pitch.y + cellSize.y / 2);
  item.SetRectAnchored({0.5f, 1}, cellSize, {x, y});
}

void PanelLevel::Hide(const AnimationOverride& controller) {
  if (animator && controller) controller->ApplyTo(*animator);
  if (animator && animator->HasState("hide")) animator->Play("hide");
  else Remove();  // without a hide clip nothing else would ever remove the page
}

void PanelLevel::Remove() { Engine::Current().Destroy(&Object()); }

// ---- ButtonSwitchPage ----

void ButtonSwitchPage::OnPointerPress(Vec2) {
  if (!interactable) return;
  isPress = true;
  // The first turn comes with the press itself: a quick click in an idle window brings its
  // press and release in one frame, and Update would never see the button held.
  Repeat();
}

void ButtonSwitchPage::OnPointerDrag(Vec2 screen, Vec2) {
  // The engine keeps sending drags to the pressed element; off the button the hold ends.
  if (!isPress) return;
  bool over = false;
  // Walks up from the element under the pointer, so a child of the button counts as the button.
  // Hitting nothing ends the hold too, and sliding back does not resume it: that takes a new
  // press.
  for (SceneObject* o = RaycastUi(Engine::Current(), screen); o && !over; o = o->Parent()) over = o == &Object();
  if (!over) isPress = false;
}

void ButtonSwitchPage::OnPointerRelease(Vec2, bool) { isPress = false; }

void ButtonSwitchPage::Update() {
  if (isPress) Repeat();
}

// Shared by the press and by Update, so both obey one timer. With an interval of 0.1, a turn at
// 2.0 blocks further ones until 2.1. The timer is not reset on release, so quick clicks cannot
// beat the interval.
void ButtonSwitchPage::Repeat() {
  double now = Engine::Current().Time().time;
  if (now < pressTimer) return;
  // Counted from now and not from the missed due time, so a long frame yields one turn, not a
  // burst.
  pressTimer = now + interval;
  if (onPress) onPress();
}

// ---- LabelIndex ----

void LabelIndex::Init(const std::string& text) {
  if (labelIndex) labelIndex->SetText(text);
}

// ---- PanelLevelManager ----

PanelLevelManager* PanelLevelManager::Instance() {
  if (!mInstance) mInstance = Ref<PanelLevelManager>(Engine::Current().FindObjectOfType<PanelLevelManager>());
  return mInstance.Get();
}

void PanelLevelManager::Awake() {
  mInstance = Ref<PanelLevelManager>(this);
  // Must be set before Init, which splits the levels by it; the default of 0 would give no pages.
  levelPerPage = GameConfigs::level_items_per_page;
  Wire();
}

void PanelLevelManager::OnDestroy() {
  // Clears the handle only if it still points here, so a controller that woke later stays
  // registered.
  if (mInstance.Is(this)) mInstance.Reset();
}

void PanelLevelManager::Wire() {
  Ref<PanelLevelManager> self(this);
  if (buttonNext) buttonNext->onPress = [self] { if (self) self->GoNextPanel(); };
  if (buttonPrevious) buttonPrevious->onPress = [self] { if (self) self->GoPreviousPanel(); };
  if (touchHelper) {
    touchHelper->OnTouchSwipeLeft = [self](const Touch&) { if (self) self->CreatePanelLevel(self->CurrentPage() + 1, true); };
    touchHelper->OnTouchSwipeRight = [self](const Touch&) { if (self) self->CreatePanelLevel(self->CurrentPage() - 1, false); };
  }
}

// Rebuilds the page lists, picks the page to open and shows it. A negative count is treated as 0,
// which makes no pages.
void PanelLevelManager::Init(int levels) {
  totalLevels = std::max(levels, 0);
  levelsGroup.resize(static_cast<size_t>(totalLevels));
  for (int i = 0; i < totalLevels; ++i) levelsGroup[static_cast<size_t>(i)] = i;
  levelPages = SplitLevelsToPage(levelsGroup, levelPerPage);

  PlayerPrefManager& prefs = PlayerPrefManager::Instance();
  int unlocked = prefs.GetUnlockedLevel();
  const int p = GameConfigs::level_items_per_page;
  if (unlocked < p) prefs.SetSelectedPage(0);
  else if (unlocked % p == 0) prefs.SetSelectedPage(unlocked / p);
  CreatePanelLevel(prefs.GetSelectedPage(), true);
}

std::vector<std::vector<int>> PanelLevelManager::SplitLevelsToPage(const std::vector<int>& locations, int nSize) {
  std::vector<std::vector<int>> pages;
  // A size of 0 would never advance the loop below.
  if (nSize <= 0) {
    if (!locations.empty()) Log::Error("level selection: page size " + std::to_string(nSize) + "; no pages made");
    return pages;
  }
  // 50 levels at 24 to a page give the runs 0-23, 24-47 and 48-49.
  for (size_t at = 0; at < locations.size(); at += static_cast<size_t>(nSize)) {
    size_t end = std::min(locations.size(), at + static_cast<size_t>(nSize));
    pages.emplace_back(locations.begin() + static_cast<std::ptrdiff_t>(at), locations.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return pages;
}

// With no pages the result is not a usable index (page 0 gives -1), so CreatePanelLevel checks for
// an empty list first.
int PanelLevelManager::GetClampedPage(int page) const {
  if (page < 0) return 0;
  int pages = static_cast<int>(levelPages.size());
  return page < pages ? page : pages - 1;
}

void PanelLevelManager::SetCurrentPage(int page) {
  int pages = static_cast<int>(levelPages.size());
  // The case of no pages is split off because clamp needs its upper bound to be no lower than its
  // lower one.
  currentPage_ = pages == 0 ? -1 : std::clamp(page, 0, pages - 1);
}

void PanelLevelManager::CreatePanelLevel(int page, bool isNext) {
  if (levelPages.empty()) return;  // no levels: there is no page to show
  int index = GetClampedPage(page);
  // Turning past either end clamps back to the page already shown, so nothing is rebuilt or
  // animated. At the start currentPage_ is -1, so the first page is built.
  if (index == currentPage_) return;
  const AnimationOverride& controller = isNext ? animationNext : animationBack;
  if (levelPanel) levelPanel->Hide(controller);
  // The old page lives on until its hide clip removes it; dropping the handle means the next turn
  // does not hide it again.
  levelPanel.Reset();

  Engine& e = Engine::Current();
  SceneObject* parent = panelContainer ? panelContainer.Get() : &Object();
  SceneObject* made = e.Instantiate(panelLevelTemplate, parent);
  if (made) {
    made->SetLocalScale(1);
    made->SetLocalPosition({0, 0, 0});
    if (auto* panel = made->GetComponent<PanelLevel>()) {
      levelPanel = Ref<PanelLevel>(panel);
      panel->Init(levelPages[static_cast<size_t>(index)], controller);
    }
  }
  SetCurrentPage(index);
  // Saved so that the next Init can reopen this page.
  PlayerPrefManager::Instance().SetSelectedPage(index);
  ShowPage();
}

void PanelLevelManager::ShowPage() {
  if (labelPage) labelPage->SetText(std::to_string(currentPage_ + 1) + "/" + std::to_string(levelPages.size()));
}

}  // namespace ws
