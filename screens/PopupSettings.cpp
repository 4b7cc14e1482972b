// The settings popup and its fullscreen switch.
#include "screens/PopupSettings.h"

#include "core/PlayAids.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/ToggleStatusUI.h"
#include "platform/PreferenceStore.h"
#include "screens/PopupRate.h"

namespace ws {

void PopupSettings::Start() {
  Ref<PopupSettings> self(this);
  // The listener holds a Ref and tests it at the press, so a press that comes after the popup is
  // gone does nothing.
  if (buttonClose) buttonClose->AddListener([self] { if (self) Hide(); });
  // Opens over the settings, which are there again when it closes. (The more-games entry carries
  // a ButtonMoreGames, which opens its popup the same way.)
  if (buttonRate) buttonRate->AddListener([] { SimpleMenu<PopupRate>::Show(); });
}

// A missing setting reads as 0, which means windowed; any other number than 0 counts as
// fullscreen.
bool PopupSettings::StoredFullscreen() { return PreferenceStore::Current().GetInt(kFullscreenKey, 0) != 0; }

void ToggleAid::Start() {
  auto* status = Object().GetComponent<ToggleStatusUI>();
  if (!status) {
    Log::Error("ToggleAid on " + Object().Name() + ": no ToggleStatusUI on the object");
    return;
  }
  const bool glow = aid == Aid::Glow;
  // The stored state is shown before Init hands over the callbacks, so showing it cannot store it
  // again through them.
  status->ShowToggle(glow ? PlayAidSettings::Glow() : PlayAidSettings::ColourBlind());
  // `glow` is captured by value because the callbacks outlive Start; changing `aid` afterwards
  // does not redirect the switch.
  auto set = [glow](bool on) { glow ? PlayAidSettings::SetGlow(on) : PlayAidSettings::SetColourBlind(on); };
  status->Init([set] { set(true); }, [set] { set(false); });
}

void ToggleFullscreen::Start() {
  auto* status = Object().GetComponent<ToggleStatusUI>();
  if (!status) {
    Log::Error("ToggleFullscreen on " + Object().Name() + ": no ToggleStatusUI on the object");
    return;
  }
  const Engine::DisplayHooks& display = Engine::Current().Display();
  // The window's own state wins over the stored one, which can differ from it.
  status->ShowToggle(display.isFullscreen ? display.isFullscreen() : PopupSettings::StoredFullscreen());
  status->Init([] { Apply(true); }, [] { Apply(false); });
}

void ToggleFullscreen::Apply(bool on) {
  // Stored before the host is asked, so the choice is kept on both paths, with a window or
  // without.
  PreferenceStore::Current().SetInt(PopupSettings::kFullscreenKey, on ? 1 : 0);
  const Engine::DisplayHooks& display = Engine::Current().Display();
  if (display.setFullscreen) {
    display.setFullscreen(on);
    return;
  }
  Log::Info(std::string("settings: fullscreen ") + (on ? "on" : "off") + " (no window: kept for the next windowed start)");
}

}  // namespace ws
