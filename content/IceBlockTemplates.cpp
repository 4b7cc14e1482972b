#include "content/ScreenTemplates.h"

namespace ws {

void RegisterIceBlock(Engine&) {}
void AddBlockSpawner(Engine&) {}

}  // namespace ws
