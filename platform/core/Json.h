#pragma once
// The JSON value type shared by every layer (stored objects, content files, request bodies).

#include <nlohmann/json.hpp>

namespace Tarvio::Engine {
using Json = nlohmann::json;
}  // namespace Tarvio::Engine
