// Tag texts and the run's splash flag.
#include "foundation/GameConstants.h"

#include <array>

#include "engine/Services.h"

namespace ws {

std::string_view GameTagText(GameTags tag) {
  static constexpr std::array<std::string_view, 15> kTexts = {
      "Untagged",   "Respawn",     "Finish",      "EditorOnly",        "MainCamera",
      "Player",     "GameController", "finish_path", "valve",          "other_pies",
      "collumn_pie", "pipe_curve_double", "pipe_static", "pipe_straight_cross", "boongke",
  };
  // The enum value is the index, so kTexts must stay in GameTags order. A negative value turns
  // into a huge size_t and fails the bound check too.
  auto i = static_cast<size_t>(tag);
  return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

namespace {
// The type selects the slot, so getter and setter share one flag.
struct SplashSlot {
  bool shown = false;
};
}  // namespace

bool GameConfigs::SplashShowed() { return Services::Current().Slot<SplashSlot>().shown; }
void GameConfigs::SetSplashShowed(bool shown) { Services::Current().Slot<SplashSlot>().shown = shown; }

}  // namespace ws
