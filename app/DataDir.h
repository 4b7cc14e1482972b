// Where the player's data lives: --data-dir, else $XDG_DATA_HOME/wellspring, else
// ~/.local/share/wellspring. Created on demand.
#pragma once

#include <optional>
#include <string>

namespace ws {

// Resolves and creates the folder; on failure logs why and returns nullopt.
std::optional<std::string> PrepareDataDir(const std::optional<std::string>& override);

}  // namespace ws
