#include "content/ScreenTemplates.h"

namespace ws {

void RegisterPopups(Engine&) {}

}  // namespace ws
