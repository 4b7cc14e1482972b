// Loading libcurl at run time, once.
#include "remote/CurlLibrary.h"

#include <cctype>

#include "engine/RuntimeLibrary.h"

namespace ws {

namespace {

// Binds libcurl's entry points into one function table at run time and supplies the callbacks that
// cap and cancel a transfer. Callers take the table from Curl() and must check its error text
// before calling through it, since a failed lookup can leave pointers null.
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

size_t CurlAppendBody(char* data, size_t size, size_t count, void* out) {
  auto* body = static_cast<CurlBody*>(out);
  const size_t n = size * count;
  // Subtracting cannot wrap, because the text grows only here and never past the limit. With a
  // limit of 10 and 8 bytes held, a chunk of 2 fits and one of 3 aborts.
  if (n > body->limit - body->text.size()) {
    body->tooLarge = true;
    return 0;  // a short count makes libcurl abort with CURLE_WRITE_ERROR
  }
  body->text.append(data, n);
  return n;
}

int CurlCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag && flag->load() ? 1 : 0;  // non-zero aborts the transfer
}

bool StartsWithNoCase(const std::string& url, const char* lowerPrefix) {
  size_t i = 0;
  for (; lowerPrefix[i]; ++i)
    if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != lowerPrefix[i]) return false;
  return true;
}

}  // namespace ws
