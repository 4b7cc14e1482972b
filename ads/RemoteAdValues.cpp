// The stand-in behind ReadRemoteAdValues (see the header for what replaces it).
#include "ads/RemoteAdValues.h"

namespace ws {
namespace {
RemoteAdValues& StandIn() {
  static RemoteAdValues values;
  return values;
}
}  // namespace

RemoteAdValues ReadRemoteAdValues() { return StandIn(); }

void SetRemoteAdValuesStandIn(RemoteAdValues values) { StandIn() = std::move(values); }

}  // namespace ws
