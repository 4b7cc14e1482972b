// Runs a program as a real child process and waits for it, the way tests start the game itself.
#pragma once

#include <string>
#include <vector>

namespace ws {

// Runs `args` (args[0] is the program's path) with stdout to /dev/null and stderr to
// `stderrPath` (created or emptied; /dev/null when empty). Returns the exit code, -1 when it
// did not exit by itself (a signal), 127 when the program could not be started.
int RunChildProcess(std::vector<std::string> args, const std::string& stderrPath = {});

}  // namespace ws
