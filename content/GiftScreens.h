// The gift pieces' looks: the free-gift popup, the welcome popup, the gift box on home, and the
// persistent object of the notification controller and the gift generator.
#pragma once

namespace ws {

class Engine;
class SceneObject;

// "PopupFreeGift" and "PopupSplashAds".
void RegisterGiftScreens(Engine& e);
// The gift box, at the top right of `screen` beside the coin counter: a round button with the
// gift, and in its place while it is hidden a small pill with the time left.
void AddGiftBox(SceneObject* screen);
// The notification controller and the gift generator, each on a persistent object of its own
// (a second call, from a later scene, makes copies that remove themselves).
void CreateGiftManagers(Engine& e);

}  // namespace ws
