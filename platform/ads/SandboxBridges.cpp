// The desktop host and native-ad bridges.
#include "platform/ads/SandboxBridges.h"

#include <stdexcept>


namespace ws {
namespace {

// The type must match exactly, with no conversion: an int32_t passed where a float is expected
// throws. The message counts from 1, so index 2 is reported as argument 3. The result refers into
// `args` and lives no longer than it.
template <typename T>
const T& Arg(const std::vector<BridgeValue>& args, size_t i, const std::string& method) {
  if (i >= args.size() || !std::holds_alternative<T>(args[i]))
    throw std::invalid_argument(method + ": argument " + std::to_string(i + 1) + " has the wrong type");
  return std::get<T>(args[i]);
}

void ExpectCount(const std::vector<BridgeValue>& args, size_t n, const std::string& method) {
  if (args.size() != n)
    throw std::invalid_argument(method + " takes " + std::to_string(n) + " arguments, got " + std::to_string(args.size()));
}

// The adverts the sandbox native network serves, picked by unit id.
struct CannedNative {
  const char* title;
  const char* body;
  const char* action;
};
// The same titles in the same order as BuiltInNativeContent, and picked by the same hash, so one
// id yields the same game through either route.
constexpr CannedNative kCanned[] = {
    {"Tidepool Gardens", "Grow a coral reef one tap at a time. Calm, colourful, free.", "Install"},
    {"Lantern Post", "Deliver letters across a sleepy harbour town by lamplight.", "Play now"},
    {"Orbit Bakery", "Bake pastries for hungry astronauts on a spinning station.", "Get it"},
};

}  // namespace

// Dispatches by method name and checks the argument count before reading any argument. The object
// argument is checked for its type and then ignored; it comes first in LoadNativeAds but second in
// ShowNativeAds. A call without a result returns an empty BridgeValue.
BridgeValue NativeAdBridgeSandbox::Call(const std::string& method, const std::vector<BridgeValue>& args) {
  if (method == "LoadNativeAds") {
    ExpectCount(args, 4, method);
    Arg<AndroidObjectPtr>(args, 0, method);
    Load(Arg<std::string>(args, 1, method), Arg<int32_t>(args, 2, method), Arg<std::string>(args, 3, method));
    return {};
  }
  if (method == "ShowNativeAds") {
    ExpectCount(args, 6, method);
    Arg<AndroidObjectPtr>(args, 1, method);
    return Show(Arg<std::string>(args, 0, method), Arg<float>(args, 2, method), Arg<float>(args, 3, method),
                Arg<float>(args, 4, method), Arg<int32_t>(args, 5, method));
  }
  if (method == "HideNativeAds") {
    ExpectCount(args, 0, method);
    core_->HideNative();
    return {};
  }
  if (method == "SetColorCodeTitle" || method == "SetColorCodeBody") {
    ExpectCount(args, 1, method);
    const std::string& colour = Arg<std::string>(args, 0, method);
    std::lock_guard lock(state_->mutex);
    (method == "SetColorCodeTitle" ? state_->titleColour : state_->bodyColour) = colour;
    return {};
  }
  throw std::invalid_argument("native-ad bridge has no method " + method);
}

// Nothing is reported back: an empty id is ignored, an unfilled load leaves no trace, and a filled
// one only becomes visible when Show returns true.
void NativeAdBridgeSandbox::Load(const std::string& id, int type, const std::string& /*name*/) {
  if (id.empty()) return;
  std::weak_ptr<NativeBridgeState> weak = state_;
  core_->ScheduleLoad(type == 1 ? kSandboxFacebook : kSandboxAdMob, AdFormat::Native,
                      [weak, id, type](bool filled, std::string) {
                        auto state = weak.lock();
                        if (!state || !filled) return;
                        std::lock_guard lock(state->mutex);
                        // Type and id form the key together, so an id loaded with type 1 cannot be
                        // shown with another type.
                        state->loaded.insert({type, id});
                      });
}

bool NativeAdBridgeSandbox::Show(const std::string& id, float x, float y, float scale, int type) {
  NativeCard card;
  {
    std::lock_guard lock(state_->mutex);
    // The entry stays in the set after a show, so one filled load allows any number of shows. The
    // lock covers only the shared state and is released before the presenter is reached.
    if (!state_->loaded.count({type, id})) return false;
    card.titleColour = state_->titleColour;
    card.bodyColour = state_->bodyColour;
  }
  const CannedNative& canned = kCanned[std::hash<std::string>{}(id) % std::size(kCanned)];
  card.network = type == 1 ? kSandboxFacebook : kSandboxAdMob;
  card.placement = id;
  card.title = canned.title;
  card.body = canned.body;
  card.callToAction = canned.action;
  card.x = x;
  card.y = y;
  card.scale = scale;
  core_->ShowNative(card);
  return true;
}

void InstallSandboxBridges(const std::shared_ptr<SandboxCore>& core) {
  // One state is shared by every bridge object the factory makes, so loaded adverts and colours
  // outlive a single bridge object.
  auto native = std::make_shared<NativeBridgeState>();
  // The registered factory holds the core weakly, so the registration does not keep it alive. Once
  // the core is gone, the factory returns null.
  std::weak_ptr<SandboxCore> weakCore = core;
  AndroidBridges::RegisterClass(kNativeAdBridgeClass, [weakCore, native]() -> AndroidObjectPtr {
    auto c = weakCore.lock();
    if (!c) return nullptr;
    return std::make_shared<NativeAdBridgeSandbox>(c, native);
  });
  AndroidBridges::SetCurrentActivity(std::make_shared<DesktopActivity>());
}

}  // namespace ws
