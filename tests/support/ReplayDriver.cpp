/*
 * Parses the replay text, hands the script to a ReplayPlayer on a temporary object, steps the host
 * frame by frame until the player finishes, then reports the outcome and removes the object.
 */
#include "support/ReplayDriver.h"

#include "app/Replay.h"
#include "engine/Engine.h"
#include "engine/host/HeadlessHost.h"

namespace ws {

bool PlayReplay(HeadlessHost& host, const std::string& text, std::string* why, int maxFrames) {
  ReplayParseResult parsed = ParseReplay(text, "test");
  if (!parsed.ok()) {
    if (why) *why = parsed.error();
    return false;
  }
  Engine& engine = host.GetEngine();
  SceneObject* obj = engine.CreateObject("TestReplay");
  auto* player = obj->AddComponent<ReplayPlayer>();
  player->script = std::move(parsed.value());
  player->savePng = [&host](const std::string& path) { return host.Renderer().SavePng(path); };
  // The object can be destroyed during a step, so from here on ref is tested before each use and
  // player is left alone.
  Ref<ReplayPlayer> ref(player);
  for (int i = 0; i < maxFrames && ref && !ref->Finished(); ++i) host.Step();
  bool ok = ref && ref->Finished() && ref->ExitCode() == 0;
  if (why) *why = !ref ? "the replay's object was destroyed" : !ref->Finished() ? "the replay did not finish" : ref->Failure();
  if (ref) engine.DestroyNow(&ref->Object());
  return ok;
}

}  // namespace ws
