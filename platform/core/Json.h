#pragma once
// The JSON value type shared by every layer (stored objects, content files, request bodies).

#include <nlohmann/json.hpp>

namespace Tarvio::Engine {
using Json = nlohmann::json;
/// Keeps the keys in insertion order (for texts whose key order is part of their form).
using OrderedJson = nlohmann::ordered_json;
}  // namespace Tarvio::Engine
