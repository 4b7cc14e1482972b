// The two small persistent helpers.
#include "foundation/Singleton.h"

namespace ws {

void DontDestroyOnLoadObject::Awake() { Engine::Current().DontDestroyOnLoad(&Object()); }

void FPSLimit::Start() { Engine::Current().SetTargetFrameRate(kTargetFrameRate); }

}  // namespace ws
