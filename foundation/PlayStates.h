// The two state enumerations of the play screen, broadcast through GenericDelegate: the tile
// state (screens that cover the board block the tiles and release them) and the in-level tool
// state.
#pragma once

namespace ws {

struct ThePieState {
  enum class PIESTATE { NORMAL = 0, COMPLETE = 1, BLOCKING = 2, HINT = 3, CLEAR = 4 };
};

struct MenuGamePlayState {
  enum class MENU_STATE { HINT_BLOCKING = 0, CLEANER_BLOCKING = 1, DEFAULT_OPERATING = 2 };
};

}  // namespace ws
