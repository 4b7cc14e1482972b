// The request body of the settings fetch: the application's identity.
#pragma once

#include <string>

namespace ws {

struct RemoteClientData {
  static constexpr const char* kPackageId = "com.wellspring.game";
  std::string appid = kPackageId;
  std::string version = WELLSPRING_VERSION;

  // {"appid": ..., "version": ...}, members in that order.
  std::string ToJson() const;
};

}  // namespace ws
