#pragma once
// How long the process has run: from its start (as the system counts it, so the dynamic loader's
// work and the static initialisers are included) to now.

namespace Tarvio::Engine {

/// Milliseconds since the process started. On Linux the start is known to a clock tick (10 ms),
/// rounded down, so the figure errs long by up to a tick; elsewhere it counts from the first
/// call into this file's static initialiser.
double MillisecondsSinceProcessStart();

}  // namespace Tarvio::Engine
