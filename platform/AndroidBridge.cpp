// The class-name registry behind AndroidBridges.
#include "platform/AndroidBridge.h"

#include <map>

namespace ws {
namespace {

struct Registry {
  std::map<std::string, AndroidBridges::Factory> classes;
  AndroidObjectPtr activity;
};

Registry& TheRegistry() {
  // Built on first use, so a registration made during another file's static initialisation still
  // finds a constructed registry.
  static Registry registry;
  return registry;
}

}  // namespace

AndroidObjectPtr AndroidBridges::Create(const std::string& className) {
  auto& classes = TheRegistry().classes;
  auto it = classes.find(className);
  // Uses find rather than operator[], so asking for an unknown name adds no entry. The second test
  // catches an empty factory, which would throw std::bad_function_call if called.
  if (it == classes.end() || !it->second) return nullptr;
  return it->second();
}

AndroidObjectPtr AndroidBridges::CurrentActivity() { return TheRegistry().activity; }

void AndroidBridges::RegisterClass(const std::string& className, Factory factory) {
  // Registering a name again replaces its earlier factory.
  TheRegistry().classes[className] = std::move(factory);
}

void AndroidBridges::UnregisterClass(const std::string& className) { TheRegistry().classes.erase(className); }

void AndroidBridges::SetCurrentActivity(AndroidObjectPtr activity) { TheRegistry().activity = std::move(activity); }

void AndroidBridges::Reset() {
  TheRegistry().classes.clear();
  TheRegistry().activity.reset();
}

}  // namespace ws
