// libcurl, opened at run time by the first download that needs it (the settings fetch or the
// promotion list): a start without any address maps none of its libraries. The few calls the
// downloads make, resolved once for the whole run.
#pragma once

#include <curl/curl.h>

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

}  // namespace ws
