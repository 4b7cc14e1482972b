// The settings popup, opened from home and from the pause popup: a music switch and a sound
// switch (each keeps its own stored volume), fullscreen, the play aids (the water glow and the
// colour-blind look, core/PlayAids.h), and the ways to the rating prompt and
// the studio's other games, which open over it.
//
//   PopupSettings::Show();   // the back key or Close hides it again
//
// Fullscreen asks the window host through Engine::Display(), the same as F11. It is stored as
// "fullscreen" (int 0/1) so the next windowed start opens the same way; without a window (headless
// runs) the switch only stores and shows the setting.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "foundation/MenuManager.h"

namespace ws {

class PopupSettings : public SimpleMenu<PopupSettings> {
 public:
  static constexpr const char* kFullscreenKey = "fullscreen";

  Ref<Button> buttonClose;
  Ref<Button> buttonRate;       // opens the rating prompt
  Ref<Button> buttonMoreGames;  // carries a ButtonMoreGames: opens the studio's other games, hidden by the settings

  void Start() override;  // connects the buttons
  void OnBackPressed() override { Hide(); }

  // The stored fullscreen setting.
  static bool StoredFullscreen();
};

// A play aid's switch (the glow, the colour-blind look; core/PlayAids.h), on the object of a
// Toggle with a ToggleStatusUI: shows the stored setting, stores each switch, and the board in
// play takes the new look at once.
class ToggleAid : public Component {
 public:
  enum class Aid { Glow, ColourBlind } aid = Aid::Glow;
  void Start() override;
};

// The fullscreen switch, on the object of a Toggle with a ToggleStatusUI. On its first frame it
// shows whether the window is fullscreen (without a window: the stored setting), then stores each
// switch and asks the window host for it.
class ToggleFullscreen : public Component {
 public:
  void Start() override;
  static void Apply(bool on);
};

}  // namespace ws
