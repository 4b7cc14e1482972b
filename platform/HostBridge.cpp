// The desktop host bridge: records its calls in the log and in the data folder.
#include "platform/HostBridge.h"

#include <fstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Services.h"

namespace ws {
namespace {
// Where calls are recorded and what tests pretend is missing, per services.
struct HostBridgeState {
  std::string dataDir;
  bool bridge = true;
  bool activity = true;
};
HostBridgeState& State() { return Services::Current().Slot<HostBridgeState>(); }
}  // namespace

std::unique_ptr<HostBridge> HostBridge::Create() { return State().bridge ? std::make_unique<HostBridge>() : nullptr; }

std::optional<HostBridge::Activity> HostBridge::CurrentActivity() {
  if (!State().activity) return std::nullopt;
  return Activity{};
}

void HostBridge::SetDataDir(const std::string& dir) { State().dataDir = dir; }

void HostBridge::SetAvailableForTests(bool bridge, bool activity) {
  State().bridge = bridge;
  State().activity = activity;
}

void HostBridge::SetActivity(const Activity& activity) { Record("SetActivity(" + activity.name + ")"); }

void HostBridge::SetActiveTime(int32_t value) { Record("SetActiveTime(" + std::to_string(value) + ")"); }

void HostBridge::DisableAds() { Record("DisableAds()"); }

void HostBridge::Record(const std::string& call) {
  Log::Info("host bridge: " + call);
  const std::string& dataDir = State().dataDir;
  if (dataDir.empty()) return;
  std::string path = dataDir + "/" + kRecordFile;
  std::ofstream out(path, std::ios::app);
  out << call << "\n";
  out.flush();
  if (!out) throw std::runtime_error("could not record " + call + " in " + path);
}

}  // namespace ws
