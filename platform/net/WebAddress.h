#pragma once
// The addresses the engine fetches or opens: absolute http or https URLs.

#include <string_view>

namespace Tarvio::Engine {

/// An http:// or https:// address (scheme in any case) with a host, and no blanks or control
/// characters anywhere, so it cannot smuggle a second header line or argument.
bool IsWebAddress(std::string_view url);

}  // namespace Tarvio::Engine
