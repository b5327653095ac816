#pragma once
// Random (version 4) UUIDs in their 36-character text form, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".

#include <string>
#include <string_view>

namespace Tarvio::Engine {

class Random;

/// A UUID drawn from the operating system's random source: unique across installs, so never
/// from the world's seeded Random.
std::string NewUuidV4();
/// A UUID drawn from `random`, for repeatable runs (session keys in a seeded headless run).
std::string NewUuidV4(Random& random);
/// True for 8-4-4-4-12 hex digits (either case) with dashes, whatever the version.
bool IsUuid(std::string_view text);

}  // namespace Tarvio::Engine
