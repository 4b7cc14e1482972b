#include "content/ScreenTemplates.h"

namespace ws {

void RegisterHomeScreens(Engine&) {}

}  // namespace ws
