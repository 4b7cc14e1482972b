// Start-up of the game: the command line, logging, the data folder, the engine with its
// content, and the host (a window, or headless frames).
#pragma once

#include <string>
#include <vector>

namespace ws {

// Runs the game with the arguments after the program name; returns the process exit code
// (0 fine, 1 a runtime failure such as an unwritable screenshot, 2 a bad command line).
int RunGame(const std::vector<std::string>& args);

}  // namespace ws
