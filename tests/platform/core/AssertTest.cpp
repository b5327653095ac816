/*
 * Runs the assertion failure path in gtest death tests and matches the message the dying process
 * prints: first by calling the failure function directly, then through World and Transform calls
 * that are handed objects of a different world.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace Tarvio::Engine::testing {
namespace {

TEST(AssertDeathTest, AFailedCheckNamesWhyWhatAndWhereThenStops) {
  // The pattern is a regular expression, so the brackets around the condition are escaped.
  EXPECT_DEATH(detail::AssertFailed("index < size", "the index is out of range", "Foo.cpp", 12),
               "Assertion failed: the index is out of range \\(index < size\\) at Foo.cpp:12");
}

TEST(AssertDeathTest, ObjectsOfAnotherWorldStopADebugBuild) {
#if !TARVIO_ASSERTS
  GTEST_SKIP() << "the checks are compiled out of this build";
#else
  World mine;
  World other;
  GameObject* stray = other.CreateObject("Stray");
  GameObject* local = mine.CreateObject("Local");
  // Each death statement runs in a child process, so both worlds stay usable for the checks that
  // follow.
  EXPECT_DEATH(mine.Destroy(stray), "Destroy: the object belongs to another world");
  EXPECT_DEATH(mine.DestroyImmediate(stray), "belongs to another world");
  EXPECT_DEATH(mine.CreateObject("Child", &stray->transform()), "CreateObject: the parent belongs to another world");
  EXPECT_DEATH(local->transform().SetParent(&stray->transform()),
               "SetParent: the new parent belongs to another world");
  // Nothing of it happened in this process.
  EXPECT_EQ(mine.objectCount(), 1u);
  EXPECT_FALSE(stray->destroyed());
#endif
}

}  // namespace
}  // namespace Tarvio::Engine::testing
