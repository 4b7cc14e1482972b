// libcurl, opened at run time by the first download that needs it (the settings fetch or the
// promotion list): a start without any address maps none of its libraries. The few calls the
// downloads make, resolved once for the whole run.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace ws {

struct CurlApi {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  std::string error;  // why libcurl could not be loaded; empty when loaded
};

// Loads and initialises libcurl once (the first caller does, others wait); the library stays
// loaded for the rest of the run. libcurl counts its global initialisations.
const CurlApi& Curl();

// A download's body, kept to `limit` bytes: CurlAppendBody (CURLOPT_WRITEFUNCTION, with the
// body as CURLOPT_WRITEDATA) aborts the transfer past it with CURLE_WRITE_ERROR and sets
// tooLarge.
struct CurlBody {
  std::string text;
  size_t limit = 0;
  bool tooLarge = false;
};
size_t CurlAppendBody(char* data, size_t size, size_t count, void* body);

// CURLOPT_XFERINFOFUNCTION with a `const std::atomic<bool>*` (or null) as CURLOPT_XFERINFODATA:
// aborts the transfer once the flag is set.
int CurlCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// Whether `url` starts with `lowerPrefix` ("https://"), ignoring the case of the url's letters:
// how both downloads tell a scheme they accept.
bool StartsWithNoCase(const std::string& url, const char* lowerPrefix);

}  // namespace ws
