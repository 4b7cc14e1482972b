// Stand-in for the phone's access to the app's Android-side objects. On the phone the game
// creates a bridge object of the app's Android library by class name and calls its methods by
// name with plain arguments; here a class name maps to a factory registered at start-up (the
// desktop sandbox, or a test's recorder). Nothing is created for an unknown class name, exactly
// as the phone yields nothing for a class missing from the build.
//
//   std::shared_ptr<AndroidObject> bridge = AndroidBridges::Create("com.wellspring.HostBridge");
//   if (bridge) bridge->Call("SetActivity", {AndroidBridges::CurrentActivity()});
//
// Registration and creation happen on the main thread. A Call may throw (as a bridge call on
// the phone can raise a Java exception); callers catch at their boundary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ws {

// Class name of the app's Android-side native-ad bridge (a build setting).
inline constexpr const char* kNativeAdBridgeClass = "com.wellspring.bridge.NativeAdBridge";

class AndroidObject;
using AndroidObjectPtr = std::shared_ptr<AndroidObject>;

// One argument or result of a bridge call: nothing, a bool, a 32-bit int, a 32-bit float, text or
// another Android object (the activity).
using BridgeValue = std::variant<std::monostate, bool, int32_t, float, std::string, AndroidObjectPtr>;

class AndroidObject {
 public:
  virtual ~AndroidObject() = default;
  // The class name it was created under ("activity" for the current activity).
  virtual std::string ClassName() const = 0;
  virtual BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) = 0;
};

class AndroidBridges {
 public:
  using Factory = std::function<AndroidObjectPtr()>;
  // A new object of the class, or nullptr when the class is unknown (or its factory made none).
  static AndroidObjectPtr Create(const std::string& className);
  // The app's current activity, or nullptr when there is none.
  static AndroidObjectPtr CurrentActivity();

  static void RegisterClass(const std::string& className, Factory factory);
  static void UnregisterClass(const std::string& className);
  static void SetCurrentActivity(AndroidObjectPtr activity);
  // Forgets every class and the activity (tests call it in SetUp).
  static void Reset();
};

// The plain activity object the desktop hands out; it answers no calls.
class DesktopActivity : public AndroidObject {
 public:
  std::string ClassName() const override { return "activity"; }
  BridgeValue Call(const std::string&, const std::vector<BridgeValue>&) override { return {}; }
};

}  // namespace ws
