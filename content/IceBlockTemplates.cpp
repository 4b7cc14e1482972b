#include "content/ScreenTemplates.h"

namespace ws {

void RegisterIceBlock(Engine&) {}

}  // namespace ws
