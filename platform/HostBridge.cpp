// The desktop host bridge: records its calls in the log and in the data folder.
#include "platform/HostBridge.h"

#include <fstream>
#include <stdexcept>

#include "engine/Log.h"

namespace ws {
namespace {
std::string gDataDir;
bool gBridge = true;
bool gActivity = true;
}  // namespace

std::unique_ptr<HostBridge> HostBridge::Create() { return gBridge ? std::make_unique<HostBridge>() : nullptr; }

std::optional<HostBridge::Activity> HostBridge::CurrentActivity() {
  if (!gActivity) return std::nullopt;
  return Activity{};
}

void HostBridge::SetDataDir(const std::string& dir) { gDataDir = dir; }

void HostBridge::SetAvailableForTests(bool bridge, bool activity) {
  gBridge = bridge;
  gActivity = activity;
}

void HostBridge::ResetForTests() {
  gDataDir.clear();
  gBridge = gActivity = true;
}

void HostBridge::SetActivity(const Activity& activity) { Record("SetActivity(" + activity.name + ")"); }

void HostBridge::SetActiveTime(int32_t value) { Record("SetActiveTime(" + std::to_string(value) + ")"); }

void HostBridge::DisableAds() { Record("DisableAds()"); }

void HostBridge::Record(const std::string& call) {
  Log::Info("host bridge: " + call);
  if (gDataDir.empty()) return;
  std::string path = gDataDir + "/" + kRecordFile;
  std::ofstream out(path, std::ios::app);
  out << call << "\n";
  out.flush();
  if (!out) throw std::runtime_error("could not record " + call + " in " + path);
}

}  // namespace ws
