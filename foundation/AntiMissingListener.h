// Keeps a do-nothing subscriber in both play-screen broadcasts while it exists, so neither list
// is ever empty during play.
#pragma once

#include "engine/Component.h"
#include "foundation/PlayStates.h"

namespace ws {

class AntiMissingListener : public Component {
 public:
  void Start() override;
  void OnDestroy() override;

  void AntiMissingThePieState(ThePieState::PIESTATE state);
  void AntiMissingMenuGamePlayState(MenuGamePlayState::MENU_STATE state);
};

}  // namespace ws
