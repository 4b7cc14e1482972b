// The strip at the top of the screen that tells the player their progress is not being saved:
// "Progress can't be saved: disk full". It watches the current preference store each frame (one
// integer compare) and shows once for each episode of trouble the store reports: for a few
// seconds when the trouble may pass (the store keeps retrying), for the whole run when it cannot
// (a read-only store, e.g. another copy of the game holds the data folder). It takes no presses,
// so nothing under it stops working.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "foundation/Singleton.h"

namespace ws {

class FadeGroup;
class Label;

class SaveNotice : public SingletonDontDestroyMonoAuto<SaveNotice> {
 public:
  static constexpr int kSortingOrder = 31000;   // above the advert overlays (30000)
  static constexpr float kShowSeconds = 6.0f;   // long enough to read twice
  static constexpr const char* kPrefix = "Progress can't be saved: ";

  void Awake() override;
  void Update() override;

  bool Showing() const;
  // The text shown (or last shown), for tests.
  std::string Text() const;

 private:
  void Show(const std::string& reason, bool forTheRun);
  int shownEpisode_ = 0;
  Ref<SceneObject> strip_;
  Ref<FadeGroup> fade_;
  Ref<Label> label_;
};

// Makes sure the notice layer exists (start-up).
void InstallSaveNotice();

}  // namespace ws
