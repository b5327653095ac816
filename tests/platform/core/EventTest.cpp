#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tarvio::Engine {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
  Event<int, const std::string&> e;
  std::vector<std::string> seen;
  Subscription a = e.Subscribe(
      [&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
  Subscription b = e.Subscribe(
      [&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
  e.Invoke(1, "x");
  EXPECT_EQ(seen, (std::vector<std::string>{"a1x", "b1x"}));
  EXPECT_EQ(e.subscriberCount(), 2u);
}

TEST(EventTest, SubscriptionsChangedDuringADispatch) {
  // Handler 0 removes itself, handler 1 removes handler 3 and adds a new one; the new one waits
  // for the next dispatch, the removed ones are not called again.
  Event<> e;
  std::vector<std::string> seen;
  std::vector<Subscription> subs(4);
  Subscription added;
  subs[0] = e.Subscribe([&] {
    seen.push_back("0");
    subs[0].Reset();
  });
  subs[1] = e.Subscribe([&] {
    seen.push_back("1");
    subs[3].Reset();
    if (!added.active()) added = e.Subscribe([&] { seen.push_back("new"); });
  });
  subs[2] = e.Subscribe([&] { seen.push_back("2"); });
  subs[3] = e.Subscribe([&] { seen.push_back("3"); });
  e.Invoke();
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"}));
  seen.clear();
  e.Invoke();
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "new"}));
  EXPECT_EQ(e.subscriberCount(), 3u);
}

TEST(EventTest, NestedDispatchAndClearing) {
  Event<int> e;
  std::vector<int> seen;
  Subscription inner;
  Subscription outer = e.Subscribe([&](int depth) {
    seen.push_back(depth);
    if (depth == 0) {
      e.Invoke(1);    // re-entrant dispatch sees the same handlers
      inner.Reset();  // removed inside the outer dispatch, after the inner one ran it
    }
  });
  inner = e.Subscribe([&](int depth) { seen.push_back(10 + depth); });
  e.Invoke(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 11}));

  Subscription late = e.Subscribe([&](int) {
    seen.push_back(99);
    e.Clear();
  });
  seen.clear();
  e.Invoke(5);
  e.Invoke(6);
  EXPECT_EQ(seen, (std::vector<int>{5, 99}));
  EXPECT_EQ(e.subscriberCount(), 0u);
  EXPECT_FALSE(late.active());  // cleared by the event, not by the subscription
  EXPECT_FALSE(outer.active());
}

TEST(EventTest, SubscriptionsOwnTheirHandlerAndMayOutliveTheEvent) {
  auto e = std::make_unique<Event<>>();
  int calls = 0;
  Subscription moved;
  {
    Subscription s = e->Subscribe([&] { ++calls; });
    moved = std::move(s);
    EXPECT_FALSE(s.active());
  }  // the moved-from subscription cancels nothing
  e->Invoke();
  EXPECT_EQ(calls, 1);
  {
    Subscription temp = e->Subscribe([&] { calls += 100; });
  }  // cancelled on destruction
  e->Invoke();
  EXPECT_EQ(calls, 2);

  // A handler may destroy the event it is called from.
  Subscription killer = e->Subscribe([&] { e.reset(); });
  e->Invoke();
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(moved.active());
  moved.Reset();  // the event is gone: nothing to cancel
  killer = Subscription();
}

TEST(EventTest, ManySubscriptionsDroppedInAnyOrderLeaveTheRestIntact) {
  // Drops spread over time, between and inside dispatches, with new subscribers in between:
  // the survivors keep their order, the dropped ones are gone for good.
  Event<> e;
  std::vector<int> seen;
  std::vector<Subscription> subs(40);
  for (int i = 0; i < 40; ++i) subs[i] = e.Subscribe([&seen, i] { seen.push_back(i); });
  for (int i = 0; i < 40; i += 3) subs[i].Reset();
  Subscription dropper = e.Subscribe([&] {
    for (int i = 1; i < 40; i += 3) subs[i].Reset();
  });
  e.Invoke();  // 1, 4, ... still run: they come before the dropper
  seen.clear();
  e.Invoke();
  std::vector<int> want;
  for (int i = 0; i < 40; ++i)
    if (i % 3 == 2) want.push_back(i);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(e.subscriberCount(), want.size() + 1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(subs[i].active(), i % 3 == 2) << i;

  Subscription late = e.Subscribe([&] { seen.push_back(100); });
  subs[2].Reset();
  seen.clear();
  e.Invoke();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 5);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(late.active());
}

}  // namespace
}  // namespace Tarvio::Engine
