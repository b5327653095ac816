#pragma once
// Two tiers for what goes wrong. Missing or broken content and stored data are the soft tier:
// reported and skipped in every build (Log::Error, the game's Require and ReportMissing). A
// broken invariant of the program itself (an index out of range, an object of another world
// handed to this one, a lifecycle step that cannot happen) is a programmer's error:
// TARVIO_ASSERT stops a debug or sanitizer build on the spot, naming the condition, the place
// and why it matters. Other builds compile the check away without evaluating it, so the
// condition must not have side effects.
//
//   TARVIO_ASSERT(&go->world() == this, "Destroy: the object belongs to another world");

#ifndef TARVIO_ASSERTS
#if !defined(NDEBUG) || defined(TARVIO_SANITIZE_BUILD)
#define TARVIO_ASSERTS 1
#else
#define TARVIO_ASSERTS 0
#endif
#endif

namespace Tarvio::Engine::detail {
/// Logs the failed check as an error (to stderr too) and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}  // namespace Tarvio::Engine::detail

#if TARVIO_ASSERTS
#define TARVIO_ASSERT(condition, message)                                                  \
  ((condition) ? static_cast<void>(0)                                                      \
               : ::Tarvio::Engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define TARVIO_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
