// The game's entry point.
#include <string>
#include <vector>

#include "app/Game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ws::RunGame(args);
}
