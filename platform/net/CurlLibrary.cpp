#include "platform/net/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace Tarvio::Engine {

namespace {

LoadedLibrary Bind() {
  // libcurl's runtime name (the OpenSSL build, then the GnuTLS one Debian also ships), then the
  // development link and Android's.
  LoadedLibrary out =
      OpenForTable({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}, "libcurl");
  const SharedLibrary* lib = out.library.get();
  if (!lib) return out;
#define TARVIO_CURL_BIND(name) \
  if (!BindSymbol(*lib, ::Tarvio::Engine::name, #name, &out.error)) return out;
  TARVIO_CURL_FUNCTIONS(TARVIO_CURL_BIND)
#undef TARVIO_CURL_BIND
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    out.error = "libcurl did not initialise";
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace

bool LoadCurl(std::string* error) {
  return Usable(LoadOnce<Bind>(), error);
}

}  // namespace Tarvio::Engine
