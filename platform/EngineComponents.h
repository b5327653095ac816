#pragma once
// One call that makes every engine component type nameable from content ("type": "Camera").
// Each service also registers its own types when it is first used, but content is often read
// before any service is touched: programs call this once at start-up.

namespace Tarvio::Engine {

void RegisterEngineComponents();

}  // namespace Tarvio::Engine
