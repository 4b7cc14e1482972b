/*
 * Turns a button's text into a tap: the text picks a button, a UI raycast at its screen point
 * checks that nothing else is on top, and only then does the host tap there. Closing the welcome
 * popup takes the same path, with frames run before and after the tap.
 */
#include "support/ScreenDriver.h"

#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRaycast.h"
#include "screens/PopupSplashAds.h"

namespace ws {

Button* FindButton(const std::string& text) {
  for (Button* b : Engine::Current().FindObjectsOfType<Button>())
    if (b->Object().ActiveInHierarchy() && b->Enabled() && b->interactable && ShowsText(b->Object(), text)) return b;
  return nullptr;
}

bool Reachable(const Button& button, std::string* coveredBy) {
  SceneObject* top = RaycastUi(Engine::Current(), ScreenPointOf(button.Object()));
  // The topmost hit may be a child of the button, such as its label, and that still counts as
  // reaching it.
  if (IsUnder(top, &button.Object())) return true;
  if (coveredBy) *coveredBy = top ? top->Name() : "nothing";
  return false;
}

bool TapButton(HeadlessHost& host, const std::string& text, std::string* why) {
  Button* b = FindButton(text);
  if (!b) {
    if (why) *why = "no visible button reads \"" + text + "\"";
    return false;
  }
  std::string hit;
  if (!Reachable(*b, &hit)) {
    if (why) *why = "the button \"" + text + "\" is covered by " + hit;
    return false;
  }
  host.Tap(ScreenPointOf(b->Object()));
  return true;
}

bool CloseWelcomePopup(HeadlessHost& host, std::string* why) {
  if (!PopupSplashAds::Instance()) return true;
  host.RunSeconds(0.3f);  // its entry
  if (!TapButton(host, "Close", why)) return false;
  host.RunSeconds(0.3f);
  // An instance that is gone and one that is merely inactive both count as closed.
  if (PopupSplashAds::Instance() && PopupSplashAds::Instance()->Object().ActiveInHierarchy()) {
    if (why) *why = "the welcome popup stayed up after Close";
    return false;
  }
  return true;
}

}  // namespace ws
