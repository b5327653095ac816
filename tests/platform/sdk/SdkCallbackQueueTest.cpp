/*
 * Checks the order, cancelling and timing of SdkCallbackQueue, whose clock moves only when a test
 * calls Advance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/SdkCallbackQueue.h"

namespace Tarvio::Engine {
namespace {

TEST(SdkCallbackQueueTest, RunsDueItemsEarliestFirstAndDefersWhatTheyPost) {
  SdkCallbackQueue queue;
  std::vector<std::string> ran;
  queue.Post([&] { ran.push_back("b 0.5"); }, 0.5f);
  queue.Post([&] { ran.push_back("a 0.2"); }, 0.2f);
  SdkCallbackQueue::Id late = queue.Post([&] { ran.push_back("cancelled"); }, 0.9f);
  queue.Post(
      [&] {
        ran.push_back("c 0.9");
        queue.Post([&] { ran.push_back("posted during run"); });
      },
      0.9f);
  SdkCallbackQueue::Id cancelledByEarlier = queue.Post([&] { ran.push_back("never"); }, 0.9f);
  // Due at 0.8, so it runs before the 0.9 items of the same Advance and must still be able to stop
  // one of them.
  queue.Post([&] { queue.Cancel(cancelledByEarlier); }, 0.8f);

  EXPECT_TRUE(queue.Cancel(late));
  EXPECT_FALSE(queue.Cancel(late));
  queue.Advance(0.1f);
  EXPECT_TRUE(ran.empty());
  queue.Advance(1.0f);
  EXPECT_EQ(ran, (std::vector<std::string>{"a 0.2", "b 0.5", "c 0.9"}));
  queue.Advance(0.0f);
  EXPECT_EQ(ran.back(), "posted during run");
  EXPECT_TRUE(queue.empty());
}

TEST(SdkCallbackQueueTest, ADelayOfWholeFramesFiresOnTheLastOfThem) {
  SdkCallbackQueue queue;
  int frames = 0;
  bool fired = false;
  queue.Post([&] { fired = true; }, 1.0f);
  // Sixty float steps of 1/60 need not add up to exactly 1, yet frame 60 must fire. The cap of 100
  // ends the loop if nothing does.
  while (!fired && frames < 100) {
    queue.Advance(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 60);
}

}  // namespace
}  // namespace Tarvio::Engine
