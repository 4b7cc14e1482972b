// The assets of one loaded native advert, as the native-ad bridge reports them. Addresses are
// URLs of images the layout downloads; any field may be empty when the network left it out.
#pragma once

#include <string>

namespace ws {

struct NativeAdData {
  std::string title;
  std::string body;
  std::string callToAction;
  std::string iconUrl;
  std::string imageUrl;
  std::string advertiser;

  bool operator==(const NativeAdData&) const = default;
};

}  // namespace ws
