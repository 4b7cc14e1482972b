// The two screens after a solved level: the pre-end screen that pays the level's coins and stores
// the progress, then the end popup with the solved board, replay, next level and home. StarGroup
// animates the stars on an end screen.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class StarGroup;

class MenuPreEndGame : public SimpleMenu<MenuPreEndGame> {
 public:
  static constexpr int kFlyingCoins = 6;

  Ref<Button> buttonNext;
  Ref<Label> labelCoin;
  std::string coinTemplate;                    // one flying coin
  std::vector<Ref<SceneObject>> pathTransforms;  // the coins' way points, in order
  std::string vfxTemplate;                     // where a coin lands
  std::vector<Vec3> paths;                     // the way points' world positions
  // Faded in as the screen opens, so the frame captured for the end popup shows the board.
  Ref<FadeGroup> fadeGroup;
  Ref<StarGroup> starGroup;  // lights the stars earned (LevelStars.h)
  Ref<Label> labelTaps;      // "7 taps - 3 stars at 5 or fewer"

  // Opens the screen, then completes the level (CompleteSelectedLevel: unlock, page, coins and
  // stars in one store transaction) and shows it (once per solved level).
  static void Show();
  // What the taps line says for `taps` against the fewest (negative: unknown).
  static std::string TapsText(int taps, int fewest);
  void Start() override;
  void OnClickNext();
  // The six coins flying to the coin counter.
  void StartCoinFlight();

 private:
  void RecordPaths();
  void SpawnCoin();
  std::shared_ptr<Sequence> flight_;
};

class PopupEndGame : public SimpleMenu<PopupEndGame> {
 public:
  Ref<Image> uiImageScreenShot;
  Ref<Button> buttonRestart;
  Ref<Button> buttonNext;
  Ref<Button> buttonHome;

  static void Show();
  void Start() override;
  // Shows the in-level screen for the selected level, cleans the board, loads that level.
  void CreateNewLevel();
  void Replay();
  void NextLevel();
  // Cleans the board and goes to the home screen ("Home"; Escape does the same).
  void BackToHome();
  void OnBackPressed() override { BackToHome(); }
  // After a daily, Next goes home (where the streak shows), and its label says so.
  static constexpr const char* kDailyNextText = "Done";

 private:
  std::string nextText_;  // the template's label of Next, for numbered levels
};

// Stars that pop in one after another each time the group is enabled. The first `earned` pop in
// lit, with their effect and sound; the others appear as dim, empty places (-1: all lit).
class StarGroup : public Component {
 public:
  std::vector<Ref<Image>> stars;
  std::string vfxTemplate;
  float appearDuration = 0.25f;
  std::vector<AudioClipPtr> sounds;  // one per star
  int earned = -1;
  Color unearnedColor = Color{0.18f, 0.3f, 0.38f, 1};

  bool Lit(size_t star) const { return earned < 0 || star < static_cast<size_t>(earned); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Sequence> sequence_;
};

}  // namespace ws
