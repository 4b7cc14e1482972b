// Subscribes on start, unsubscribes on destruction.
#include "foundation/AntiMissingListener.h"

#include "foundation/GenericDelegate.h"

namespace ws {

// Puts one empty handler into each of two enumeration broadcasts, and takes both out again when
// the component is destroyed.
void AntiMissingListener::Start() {
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Add({this, &AntiMissingListener::AntiMissingThePieState});
  GenericDelegate<MenuGamePlayState::MENU_STATE>::TheEvent().Add(
      {this, &AntiMissingListener::AntiMissingMenuGamePlayState});
}

// Handlers match by receiver and member function, so these freshly built pairs must name the same
// methods as in Start.
void AntiMissingListener::OnDestroy() {
  GenericDelegate<ThePieState::PIESTATE>::TheEvent().Remove({this, &AntiMissingListener::AntiMissingThePieState});
  GenericDelegate<MenuGamePlayState::MENU_STATE>::TheEvent().Remove(
      {this, &AntiMissingListener::AntiMissingMenuGamePlayState});
}

// The body stays empty: being subscribed is its whole job.
void AntiMissingListener::AntiMissingThePieState(ThePieState::PIESTATE) {}

void AntiMissingListener::AntiMissingMenuGamePlayState(MenuGamePlayState::MENU_STATE) {}

}  // namespace ws
