/*
 * Tests an address by its prefix, the first character after it and a scan for forbidden bytes,
 * without parsing the rest.
 */
#include "platform/net/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace Tarvio::Engine {
namespace {

size_t SchemeLength(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() >= scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), url.begin(), [](char lower, char c) {
          return std::tolower(static_cast<unsigned char>(c)) == lower;
        }))
      return scheme.size();
  }
  return 0;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  size_t host = SchemeLength(url);
  if (host == 0 || host == url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#')
    return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Unsigned, so bytes from 0x80 up are not mistaken for control characters.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

}  // namespace Tarvio::Engine
