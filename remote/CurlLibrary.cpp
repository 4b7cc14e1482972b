// Loading libcurl at run time, once.
#include "remote/CurlLibrary.h"

#include "engine/RuntimeLibrary.h"

namespace ws {

namespace {

CurlApi LoadCurl() {
  CurlApi a;
  RuntimeLibrary lib = RuntimeLibrary::Open("libcurl.so.4", "libcurl");
  if (!lib.Resolve("curl_global_init", &a.globalInit) || !lib.Resolve("curl_easy_init", &a.easyInit) ||
      !lib.Resolve("curl_easy_setopt", &a.setopt) || !lib.Resolve("curl_easy_perform", &a.perform) ||
      !lib.Resolve("curl_easy_getinfo", &a.getinfo) || !lib.Resolve("curl_easy_strerror", &a.strerror) ||
      !lib.Resolve("curl_easy_cleanup", &a.cleanup)) {
    a.error = lib.Error();
    return a;
  }
  a.globalInit(CURL_GLOBAL_DEFAULT);
  return a;
}

}  // namespace

const CurlApi& Curl() {
  static const CurlApi api = LoadCurl();
  return api;
}

}  // namespace ws
