#pragma once
// libcurl, opened at the first request instead of at every start: it and the TLS, compression
// and directory libraries it names cost a start that sends nothing (most headless runs) about
// as much as the rest of the start. The functions HttpClient calls are pointers of the same
// names in namespace Tarvio::Engine (see SdlLibrary.h for the pattern); call LoadCurl() first.

#include <curl/curl.h>

#include <string>

#define TARVIO_CURL_FUNCTIONS(X)                                                          \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt)          \
  X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_cleanup)     \
  X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform)              \
  X(curl_multi_info_read) X(curl_multi_poll) X(curl_slist_append) X(curl_slist_free_all)

namespace Tarvio::Engine {

#define TARVIO_CURL_POINTER(name) inline decltype(&::name) name = nullptr;
TARVIO_CURL_FUNCTIONS(TARVIO_CURL_POINTER)
#undef TARVIO_CURL_POINTER

/// Opens libcurl once per process, binds the functions above and runs curl_global_init. False,
/// with `error` saying why, when HTTP cannot be used.
bool LoadCurl(std::string* error = nullptr);

}  // namespace Tarvio::Engine
