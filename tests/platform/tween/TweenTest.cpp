#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Tarvio::Engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Stand-ins for the UI widgets: only the members the tween templates use.
class FakeImage : public Component {
  TARVIO_COMPONENT(FakeImage)
 public:
  float fillAmount() const { return fill_; }
  void fillAmount(float f) { fill_ = f; }

 private:
  float fill_ = 0.25f;
};

class FakeSlider : public Component {
  TARVIO_COMPONENT(FakeSlider)
 public:
  float value() const { return value_; }
  void value(float v) { value_ = v; }

 private:
  float value_ = 0;
};

class FakeLabel : public Component {
  TARVIO_COMPONENT(FakeLabel)
 public:
  void text(std::string t) { writes.push_back(std::move(t)); }
  std::vector<std::string> writes;
};

// A float behind a getter and a setter that counts its writes.
struct Box {
  float v = 0;
  int writes = 0;
  auto Get() {
    return [this] { return v; };
  }
  auto Set() {
    return [this](float x) {
      v = x;
      ++writes;
    };
  }
};

class TweenTest : public ::testing::Test {
 protected:
  void Run(double seconds, double frame = kFrame) {
    w.RunFrames(static_cast<int>(std::lround(seconds / frame)), frame);
  }
  Tween Linear(Box& b, float to, float duration) {
    return tweens.To(b.Get(), b.Set(), to, duration).SetEase(Ease::Linear);
  }
  Transform& Object(const char* name, Vec3 position = {}) {
    Transform& t = w.CreateObject(name)->transform();
    t.position(position);
    return t;
  }

  World w;
  TweenManager& tweens = Tweens::Of(w);
};

TEST_F(TweenTest, EveryKindEndsExactlyOnItsEndValueAndThenStops) {
  // Curves with heavy rounding on the way, so only an exact landing passes.
  Box f{0.1f};
  int i = 3;
  Color c{0.1f, 0.2f, 0.3f, 0.4f};
  Color faded{0.9f, 0.8f, 0.7f, 1.0f};
  Quat q = Quat::Euler(10, 20, 30);
  const Quat qEnd = Quat::Euler(-40, 170, 5);
  Transform& mover = Object("mover", {1, 2, 3});
  Transform& parent = Object("parent", {5, 0, 0});
  parent.localRotation(Quat::Euler(0, 33, 0));
  parent.localScale({2, 3, 0.5f});
  Transform& child = w.CreateObject("child", &parent)->transform();

  std::vector<Tween> all = {
      tweens.To(f.Get(), f.Set(), 7.3f, 0.75f).SetEase(Ease::OutElastic),
      tweens.To([&] { return i; }, [&](int v) { i = v; }, 1001, 0.75f).SetEase(Ease::InOutBack),
      tweens.To([&] { return c; }, [&](Color v) { c = v; }, Color{0.7f, 0.6f, 0.5f, 0.9f}, 0.75f)
          .SetEase(Ease::OutBounce),
      tweens.FadeTo([&] { return faded; }, [&](Color v) { faded = v; }, 0.3f, 0.75f),
      tweens.To([&] { return q; }, [&](Quat v) { q = v; }, qEnd, 0.75f).SetEase(Ease::InOutSine),
      tweens.MoveTo(mover, {-4.1f, 0.7f, 9.9f}, 0.75f).SetEase(Ease::InOutCirc),
      tweens.LocalMoveTo(child, {0.3f, -0.6f, 1.7f}, 0.75f).SetEase(Ease::OutBack),
      tweens.ScaleTo(child, {0.1f, 2.2f, 3.3f}, 0.75f).SetEase(Ease::InExpo),
  };
  Run(0.5);
  faded.r = 0.5f;  // someone else's change to the colour is kept by the fade
  for (const Tween& t : all) EXPECT_TRUE(t.IsActive());
  Run(0.25);
  for (const Tween& t : all) EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.activeCount(), 0u);

  EXPECT_EQ(f.v, 7.3f);
  EXPECT_EQ(i, 1001);
  EXPECT_EQ(c, (Color{0.7f, 0.6f, 0.5f, 0.9f}));
  EXPECT_EQ(faded, (Color{0.5f, 0.8f, 0.7f, 0.3f}));
  EXPECT_EQ(q, qEnd);
  EXPECT_EQ(mover.position(), (Vec3{-4.1f, 0.7f, 9.9f}));
  EXPECT_EQ(child.localPosition(), (Vec3{0.3f, -0.6f, 1.7f}));
  EXPECT_EQ(child.localScale(), (Vec3{0.1f, 2.2f, 3.3f}));

  int writes = f.writes;
  Run(0.5);
  EXPECT_EQ(f.writes, writes);
}

TEST_F(TweenTest, EndsOnTheFrameItsDurationIsUpAtAnyFrameRate) {
  // Float frame times do not add up exactly; the tween must neither lag one frame nor end early.
  for (double fps : {30.0, 50.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    for (float duration : {0.5f, 1.0f, 3.0f}) {
      Box b;
      Tween t = Linear(b, 10.0f, duration);
      int frames = static_cast<int>(std::lround(duration * fps));
      w.RunFrames(frames - 1, 1.0 / fps);
      EXPECT_TRUE(t.IsActive()) << duration;
      EXPECT_LT(b.v, 10.0f);
      w.RunFrames(1, 1.0 / fps);
      EXPECT_FALSE(t.IsActive()) << duration;
      EXPECT_EQ(b.v, 10.0f);
    }
  }
  // Nothing to wait for: done in the first frame, on the end value.
  for (float duration : {0.0f, -1.0f, NAN}) {
    Box b;
    Tween t = Linear(b, 4.0f, duration);
    w.Step(kFrame);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(b.v, 4.0f);
  }
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Box b;
  Linear(b, 10.0f, 1.0f).SetDelay(0.5f);
  Run(0.25);
  EXPECT_EQ(b.writes, 0);  // nothing written while waiting
  b.v = 4.0f;
  Run(0.75);  // 0.5 s into the tween: halfway from where the value was when the delay ended
  EXPECT_NEAR(b.v, 7.0f, 1e-4f);

  // Queued behind another tween, a delayed tween picks up where that one left the value.
  Box q;
  Linear(q, 10.0f, 1.0f);
  Tween second = Linear(q, 20.0f, 1.0f).SetDelay(1.0f);
  Run(1.5);
  EXPECT_NEAR(q.v, 15.0f, 1e-4f);
  Run(0.5);
  EXPECT_EQ(q.v, 20.0f);
  EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndOnTheRightValue) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<std::pair<double, float>> samples;  // seconds since start, value (2 → 12)
    float end;                                      // after all passes; NAN: loops forever
  };
  const Case cases[] = {
      {2, LoopType::Restart, {{0.5, 7}, {1.25, 4.5}}, 12},
      {2, LoopType::Yoyo, {{0.5, 7}, {1.25, 9.5}, {1.75, 4.5}}, 2},
      {3, LoopType::Yoyo, {{1.25, 9.5}, {2.25, 4.5}}, 12},
      {-1, LoopType::Restart, {{1.25, 4.5}, {10.25, 4.5}}, NAN},
      {-1, LoopType::Yoyo, {{1.25, 9.5}, {10.25, 4.5}, {11.25, 9.5}}, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    Box b{2};
    int completed = 0, killed = 0;
    Tween t =
        Linear(b, 12, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; }).OnKill([&] {
          ++killed;
        });
    double now = 0;
    for (auto [at, value] : c.samples) {
      Run(at - now);
      now = at;
      EXPECT_NEAR(b.v, value, 1e-3f) << "at " << at;
    }
    if (std::isnan(c.end)) {
      EXPECT_TRUE(t.IsActive());
      EXPECT_EQ(completed, 0);
      t.Kill();
    } else {
      Run(c.loops - now);
      EXPECT_FALSE(t.IsActive());
      EXPECT_EQ(b.v, c.end);  // exact, for an even yoyo the start value itself
      EXPECT_EQ(completed, 1);
      Run(1.0);
      EXPECT_EQ(completed, 1);
    }
    EXPECT_EQ(killed, 1);
  }

  // The way back is the same curve mirrored in time.
  Box forth, back;
  tweens.To(forth.Get(), forth.Set(), 1.0f, 1.0f).SetEase(Ease::InCubic);
  tweens.To(back.Get(), back.Set(), 1.0f, 1.0f).SetEase(Ease::InCubic).SetLoops(2, LoopType::Yoyo);
  Run(0.3);
  float early = forth.v;
  Run(1.4);  // 1.7 s: 0.3 s before the end of the way back
  EXPECT_NEAR(back.v, early, 1e-4f);
}

TEST_F(TweenTest, ZeroTimeScaleStopsGameTimeTweensButNotRealTimeOnes) {
  Box game, real, delayed;
  Tween g = Linear(game, 10, 1.0f);
  Tween r = Linear(real, 10, 1.0f).SetUpdate(true);
  Linear(delayed, 10, 1.0f).SetDelay(0.25f);
  Run(0.5);
  w.time().timeScale = 0;
  Run(0.75);
  EXPECT_NEAR(game.v, 5.0f, 1e-4f);
  EXPECT_NEAR(delayed.v, 2.5f, 1e-4f);
  EXPECT_TRUE(g.IsActive());
  EXPECT_EQ(real.v, 10.0f);
  EXPECT_FALSE(r.IsActive());
  w.time().timeScale = 1;
  Run(0.5);
  EXPECT_EQ(game.v, 10.0f);
  EXPECT_NEAR(delayed.v, 7.5f, 1e-4f);
}

TEST_F(TweenTest, KillByHandleStopsWhereItIsOrCompletesToTheEnd) {
  Box kept, completed, yoyo, waiting;
  int keptDone = 0, keptKilled = 0, completedDone = 0, waitingDone = 0;
  Tween k = Linear(kept, 10, 1.0f).OnComplete([&] { ++keptDone; }).OnKill([&] { ++keptKilled; });
  Tween c = Linear(completed, 10, 1.0f).OnComplete([&] { ++completedDone; });
  Tween y = Linear(yoyo, 10, 1.0f).SetLoops(2, LoopType::Yoyo);
  waiting.v = 3;
  Tween d = Linear(waiting, 10, 1.0f).SetDelay(5.0f).OnComplete([&] { ++waitingDone; });
  Run(0.5);
  waiting.v = 6;  // read as the start when completing before the delay is over

  k.Kill();
  tweens.Kill(c, /*complete=*/true);
  y.Complete();
  d.Complete();
  for (const Tween& t : {k, c, y, d}) EXPECT_FALSE(t.IsActive());
  EXPECT_NEAR(kept.v, 5.0f, 1e-4f);
  EXPECT_EQ(completed.v, 10.0f);
  EXPECT_EQ(yoyo.v, 0.0f);
  EXPECT_EQ(waiting.v, 10.0f);
  EXPECT_EQ(keptDone, 0);
  EXPECT_EQ(keptKilled, 1);
  EXPECT_EQ(completedDone, 1);
  EXPECT_EQ(waitingDone, 1);

  int writes = kept.writes;
  k.Kill(true);  // already gone: nothing happens
  Run(1.0);
  EXPECT_EQ(kept.writes, writes);
  EXPECT_EQ(keptDone, 0);
  EXPECT_EQ(keptKilled, 1);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
  Transform& a = Object("a");
  Transform& b = Object("b");
  tweens.MoveTo(a, {10, 0, 0}, 1.0f);
  tweens.ScaleTo(a, {2, 2, 2}, 1.0f).SetDelay(0.5f);
  Tween bMove = tweens.MoveTo(b, {0, 10, 0}, 1.0f);
  Box box;
  Linear(box, 1, 1.0f).SetTarget(&b.gameObject());
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_FALSE(Tweens::IsTweening(a.gameObject()));  // the shortcuts target the Transform

  Run(0.25);
  EXPECT_EQ(Tweens::KillTweensOf(a, /*complete=*/true), 2);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_EQ(a.position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(a.localScale(), (Vec3{2, 2, 2}));
  EXPECT_TRUE(bMove.IsActive());
  EXPECT_TRUE(Tweens::IsTweening(b.gameObject()));
  EXPECT_EQ(Tweens::KillTweensOf(b.gameObject()), 1);
  EXPECT_TRUE(bMove.IsActive());
  EXPECT_EQ(tweens.activeCount(), 1u);
}

TEST_F(TweenTest, KillByTargetGoesInCreationOrderAndLeavesTheCallbacksOwnTweens) {
  Transform& t = Object("t");
  Transform& other = Object("other");
  std::vector<std::string> order;
  Box boxes[4];
  auto make = [&](int i, const char* name) {
    return Linear(boxes[i], 1, 1.0f).OnComplete([&order, name] { order.push_back(name); });
  };
  make(0, "first").SetTarget(&t);
  Tween moved = make(1, "retargeted");
  moved.SetTarget(&other);
  make(2, "third").SetTarget(&t);
  moved.SetTarget(&t);  // joins t's tweens late, but was made second
  Tween made;
  // Made while a kill runs: it waits for the next kill.
  make(3, "last").SetTarget(&t).OnKill([&] {
    made = Linear(boxes[0], 2, 1.0f).SetTarget(&t);
  });
  Run(0.1);
  EXPECT_EQ(Tweens::KillTweensOf(t, /*complete=*/true), 4);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "retargeted", "third", "last"}));
  EXPECT_TRUE(made.IsActive());
  EXPECT_TRUE(Tweens::IsTweening(t));
  EXPECT_FALSE(Tweens::IsTweening(other));
  EXPECT_EQ(Tweens::KillTweensOf(t), 1);
  EXPECT_FALSE(Tweens::IsTweening(t));
}

TEST_F(TweenTest, StaleHandlesStayInactiveAfterTheirSlotIsReused) {
  EXPECT_FALSE(Tween().IsActive());
  Tween().SetEase(Ease::InBack).Kill(true);  // no-ops on the null handle

  Box first, second;
  Tween old = Linear(first, 1, 0.1f);
  Run(0.2);
  EXPECT_FALSE(old.IsActive());
  Tween fresh = Linear(second, 10, 1.0f);  // takes the freed slot
  EXPECT_EQ(fresh.id().index, old.id().index);
  EXPECT_FALSE(old.IsActive());
  old.SetDelay(5).SetLoops(-1).Kill();
  EXPECT_TRUE(fresh.IsActive());
  Run(1.0);
  EXPECT_EQ(second.v, 10.0f);

  // A handle outliving its world reads inactive; no callbacks run while the world goes.
  Tween orphan;
  int callbacks = 0;
  {
    World other;
    Box b;
    orphan = Tweens::Of(other)
                 .To(b.Get(), b.Set(), 1.0f, 1.0f)
                 .OnComplete([&] { ++callbacks; })
                 .OnKill([&] { ++callbacks; });
    other.RunFrames(3);
    EXPECT_TRUE(orphan.IsActive());
  }
  EXPECT_FALSE(orphan.IsActive());
  orphan.SetEase(Ease::Linear).Complete();
  EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenWithoutTouchingIt) {
  // The setter holds a raw pointer on purpose: only the target check keeps it from running.
  GameObject* panel = w.CreateObject("panel");
  auto* image = panel->AddComponent<FakeImage>();
  int writes = 0, completed = 0, killed = 0;
  Tween raw = tweens
                  .To([image] { return image->fillAmount(); },
                      [image, &writes](float v) {
                        image->fillAmount(v);
                        ++writes;
                      },
                      1.0f, 1.0f)
                  .SetTarget(image)
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++killed; });
  Transform& mover = Object("mover");
  Tween move = Tweens::MoveTo(mover, {5, 0, 0}, 1.0f).SetDelay(0.5f);
  Tween jump = Tweens::JumpTo(mover, {5, 0, 0}, 1, 1, 1.0f);
  Run(0.25);
  ASSERT_GT(writes, 0);
  w.Destroy(panel);
  w.Destroy(&mover.gameObject());
  Run(0.5);  // the objects are freed at the end of the first of these frames

  EXPECT_FALSE(raw.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(jump.IsActive());
  EXPECT_EQ(tweens.activeCount(), 0u);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  int after = writes;
  Run(1.0);
  EXPECT_EQ(writes, after);
  raw.Complete();  // completing a dead target's tween must not reach it either
  EXPECT_EQ(writes, after);
}

TEST_F(TweenTest, ObjectDestroyedByAnEarlierTweenInTheSamePassIsNotTouched) {
  GameObject* victim = w.CreateObject("victim");
  auto* slider = victim->AddComponent<FakeSlider>();
  int writes = 0;
  Box trigger;
  Linear(trigger, 1, 1.0f).OnUpdate([&] {
    if (trigger.v > 0.5f && victim) {
      w.DestroyImmediate(victim);
      victim = nullptr;
    }
  });
  tweens
      .To([slider] { return slider->value(); },
          [slider, &writes](float v) {
            slider->value(v);
            ++writes;
          },
          1.0f, 1.0f)
      .SetTarget(slider);
  Run(0.5);
  int before = writes;
  Run(0.1);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(writes, before);
  EXPECT_EQ(tweens.activeCount(), 1u);
}

TEST_F(TweenTest, JumpHopsToTheHeightAboveTheGroundTrack) {
  Transform& t = Object("jumper", {0, 1, 0});
  Tweens::JumpTo(t, {6, 3, 0}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
  constexpr double kFine = 1.0 / 240.0;
  float peak[2] = {-1e9f, -1e9f};
  for (int i = 1; i <= 240; ++i) {
    w.Step(kFine);
    float s = static_cast<float>(i) / 240.0f;
    Vec3 p = t.position();
    float ground = 1.0f + 2.0f * s;  // the straight line from y=1 to y=3
    ASSERT_NEAR(p.x, 6.0f * s, 1e-4f);
    ASSERT_GE(p.y, ground - 1e-4f);
    peak[s > 0.5f] = std::max(peak[s > 0.5f], p.y - ground);
    if (i == 120) {
      EXPECT_NEAR(p.y, ground, 1e-4f);  // touches down between the hops
    }
  }
  EXPECT_NEAR(peak[0], 2.0f, 1e-4f);
  EXPECT_NEAR(peak[1], 2.0f, 1e-4f);
  EXPECT_EQ(t.position(), (Vec3{6, 3, 0}));
}

TEST_F(TweenTest, RotationsReachTheirTargets) {
  // A whole turn about Y from a tilted start: the tilt stays, and it ends where it started.
  Transform& spinner = Object("spinner");
  spinner.localRotation(Quat::Euler(20, 30, 0));
  const Quat start = spinner.localRotation();
  const float elevation = spinner.forward().y;
  Tweens::LocalRotateBy(spinner, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);
  Run(0.25);
  EXPECT_NEAR(Quat::Angle(start, spinner.localRotation()), 90.0f, 1e-2f);
  EXPECT_NEAR(spinner.forward().y, elevation, 1e-5f);
  Run(0.25);
  EXPECT_NEAR(Quat::Angle(start, spinner.localRotation()), 180.0f, 1e-2f);
  Run(0.5);
  EXPECT_LT(Quat::Angle(start, spinner.localRotation()), 1e-3f);

  // Spinning forever in whole turns: a quarter of a later turn is a quarter turn away.
  Transform& coin = Object("coin");
  Tweens::LocalRotateBy(coin, {0, 360, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
  Run(5.25);
  EXPECT_NEAR(Quat::Angle(Quat::Identity(), coin.localRotation()), 90.0f, 0.05f);
  EXPECT_NEAR(coin.forward().x, 1.0f, 1e-3f);

  Transform& turned = Object("turned");
  Tweens::LocalRotateBy(turned, {0, 90, 45}, 1.0f);
  Transform& aimed = Object("aimed");
  Tweens::LocalRotateTo(aimed, Vec3{0, -90, 0}, 1.0f).SetEase(Ease::OutBack);
  Transform& looker = Object("looker", {1, 0, 1});
  Tweens::LookAt(looker, {6, 5, 6}, 1.0f);
  Run(1.0);
  EXPECT_LT(Quat::Angle(turned.localRotation(), Quat::Euler(0, 90, 45)), 1e-3f);
  EXPECT_LT(Quat::Angle(aimed.localRotation(), Quat::Euler(0, -90, 0)), 1e-3f);
  Vec3 toPoint = Vec3{5, 5, 5}.Normalized();
  EXPECT_NEAR(Vec3::Distance(looker.forward(), toPoint), 0.0f, 1e-4f);
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweensMidPass) {
  // A follow-up created from OnComplete starts next frame, from the first tween's end.
  Box chain;
  Tween follow;
  Linear(chain, 10, 0.5f).OnComplete([&] { follow = Linear(chain, 0, 0.5f); });
  Run(0.5);
  EXPECT_TRUE(follow.IsActive());
  EXPECT_EQ(chain.v, 10.0f);
  Run(0.25);
  EXPECT_NEAR(chain.v, 5.0f, 1e-4f);
  Run(0.25);
  EXPECT_EQ(chain.v, 0.0f);

  // A setter kills a tween further down the list (never stepped again), completes itself, and
  // spawns enough tweens to force the storage to grow while it is still running.
  Box victim, self, spawned[200];
  Tween later;
  int selfDone = 0;
  Tween me;
  int calls = 0;
  me = tweens
           .To(
               self.Get(),
               [&, marker = std::string(64, 'x')](float v) {
                 self.v = v;
                 ++calls;
                 later.Kill();
                 for (Box& s : spawned) Linear(s, 1, 0.1f);
                 me.Complete();
                 EXPECT_EQ(marker.size(), 64u);  // its own captures are still there
               },
               5.0f, 1.0f)
           .OnComplete([&] { ++selfDone; });
  later = Linear(victim, 1, 1.0f);
  w.Step(kFrame);
  EXPECT_EQ(victim.writes, 0);
  EXPECT_FALSE(later.IsActive());
  EXPECT_EQ(self.v, 5.0f);
  EXPECT_EQ(selfDone, 1);
  EXPECT_EQ(calls, 2);              // the frame's step and the completion
  EXPECT_EQ(spawned[0].writes, 0);  // not stepped in the pass that created them
  EXPECT_EQ(tweens.activeCount(), 2u * 200u);
  Run(0.1);
  for (const Box& s : spawned) EXPECT_EQ(s.v, 1.0f);

  // A setter that kills its own tween on the last step: killed, so not completed.
  Box last;
  int lastDone = 0, lastKilled = 0;
  Tween lastTween;
  lastTween = tweens
                  .To(
                      last.Get(),
                      [&](float v) {
                        last.v = v;
                        if (v == 1.0f) lastTween.Kill();
                      },
                      1.0f, 0.5f)
                  .OnComplete([&] { ++lastDone; })
                  .OnKill([&] { ++lastKilled; });
  Run(0.5);
  EXPECT_EQ(lastDone, 0);
  EXPECT_EQ(lastKilled, 1);

  // Killing a whole target from a callback also reaches a tween created earlier in the same
  // pass, and runs each OnKill once.
  Transform& t = Object("t");
  int kills = 0;
  tweens.MoveTo(t, {1, 0, 0}, 0.1f)
      .OnComplete([&] {
        tweens.LocalRotateBy(t, {0, 90, 0}, 1.0f).OnKill([&] { ++kills; });
        EXPECT_EQ(Tweens::KillTweensOf(t), 2);
      })
      .OnKill([&] { ++kills; });
  tweens.ScaleTo(t, {2, 2, 2}, 1.0f).OnKill([&] { ++kills; });
  Run(0.2);
  EXPECT_EQ(kills, 3);
  EXPECT_FALSE(Tweens::IsTweening(t));
  EXPECT_EQ(t.localRotation(), Quat::Identity());

  // OnUpdate may replace itself.
  Box b;
  int firstCalls = 0, secondCalls = 0;
  Tween u = Linear(b, 1, 1.0f);
  u.OnUpdate([&] {
    ++firstCalls;
    u.OnUpdate([&] { ++secondCalls; });
  });
  w.RunFrames(3);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 2);
}

TEST_F(TweenTest, UiShortcutsDriveAnyTypeWithTheRightMembers) {
  GameObject* hud = w.CreateObject("hud");
  auto* image = hud->AddComponent<FakeImage>();
  auto* slider = hud->AddComponent<FakeSlider>();
  auto* coins = hud->AddComponent<FakeLabel>();
  auto* score = hud->AddComponent<FakeLabel>();
  Tweens::FillAmountTo(*image, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::ValueTo(*slider, 0.8f, 1.0f).SetEase(Ease::OutBounce);
  Tweens::CountTo(*coins, 0, 250, 1.0f).SetEase(Ease::Linear);
  Tweens::CountTo(*score, 1000, 0, 1.0f, [](int n) { return "x" + std::to_string(n); });
  EXPECT_TRUE(Tweens::IsTweening(*image));
  Run(0.5);
  EXPECT_NEAR(image->fillAmount(), 0.625f, 1e-4f);  // from its own start of 0.25
  EXPECT_EQ(coins->writes.back(), "125");
  Run(0.5);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  EXPECT_EQ(slider->value(), 0.8f);
  EXPECT_EQ(coins->writes.back(), "250");
  EXPECT_EQ(score->writes.back(), "x0");
  // Written only when the number changes, counting up without repeats.
  for (size_t i = 1; i < coins->writes.size(); ++i)
    EXPECT_LT(std::stoi(coins->writes[i - 1]), std::stoi(coins->writes[i]));
  EXPECT_EQ(coins->writes.size(), 60u);
}

// Many tweens whose neighbours' curves differ, so the pass plans their easing ahead.
struct Crowd {
  static constexpr int kCount = 600;  // a few chunks of the pass, the last one partial
  static constexpr Ease kEases[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutSine,
                                    Ease::OutBounce};
  std::vector<Box> boxes = std::vector<Box>(kCount);
  std::vector<Tween> handles;

  explicit Crowd(TweenManager& tweens) {
    for (int i = 0; i < kCount; ++i) {
      boxes[i].v = static_cast<float>(i);
      handles.push_back(tweens.To(boxes[i].Get(), boxes[i].Set(), i + 10.0f, Duration(i))
                            .SetEase(EaseOf(i))
                            .SetDelay(Delay(i))
                            .SetLoops(Yoyo(i) ? -1 : 1, LoopType::Yoyo));
      if (i % 11 == 0) handles.back().Kill();  // dead records inside the chunks
    }
  }
  static Ease EaseOf(int i) { return kEases[i % std::size(kEases)]; }
  static float Duration(int i) { return Yoyo(i) ? 0.5f : 2.0f; }
  static float Delay(int i) { return i % 13 == 0 ? 0.25f : 0.0f; }
  static bool Yoyo(int i) { return i % 3 == 0; }
  // Where tween i stands `seconds` after creation, worked out from its options.
  static float Expected(int i, double seconds) {
    if (i % 11 == 0) return static_cast<float>(i);
    double local = std::max(0.0, seconds - Delay(i)) / Duration(i);
    double pass = std::floor(local);
    double linear = local - pass;
    if (Yoyo(i) && static_cast<int>(pass) % 2 == 1) linear = 1.0 - linear;
    return i + 10.0f * Easing::Evaluate(EaseOf(i), static_cast<float>(linear));
  }
};

TEST_F(TweenTest, CrowdsWithMixedCurvesFollowEachTweensOwnOptions) {
  Crowd crowd(tweens);
  for (double at : {0.25, 0.75, 1.2}) {
    Run(at - w.time().time);
    for (int i = 0; i < Crowd::kCount; ++i)
      ASSERT_NEAR(crowd.boxes[i].v, Crowd::Expected(i, at), 2e-3f) << "tween " << i << " at " << at;
  }
}

TEST_F(TweenTest, ChangesToLaterTweensFromACallbackApplyInTheSamePass) {
  // The crowd's curves are planned ahead of each chunk; a callback early in a chunk must still be
  // heard by the tweens after it in that chunk.
  Crowd crowd(tweens);
  GameObject* holder = w.CreateObject("holder");
  const int retimed = 200, killed = 201, orphaned = 202;
  crowd.handles[orphaned].SetTarget(holder);
  bool armed = false;
  crowd.handles[1].OnUpdate([&] {
    if (!armed) return;
    armed = false;
    crowd.handles[retimed].SetEase(Ease::InOutQuad);
    crowd.handles[killed].Kill();
    w.DestroyImmediate(holder);
  });
  Run(0.5);
  ASSERT_NEAR(crowd.boxes[retimed].v, Crowd::Expected(retimed, 0.5), 2e-3f);
  const float killedBefore = crowd.boxes[killed].v, orphanedBefore = crowd.boxes[orphaned].v;
  armed = true;
  w.Step(kFrame);
  const double now = w.time().time;
  EXPECT_NEAR(crowd.boxes[retimed].v, retimed + 10.0f * Easing::Evaluate(Ease::InOutQuad, now / 2),
              2e-3f);
  EXPECT_EQ(crowd.boxes[killed].v, killedBefore);
  EXPECT_EQ(crowd.boxes[orphaned].v, orphanedBefore);
  EXPECT_FALSE(crowd.handles[orphaned].IsActive());
  // The rest of the chunk, and the chunks after it, carry on as planned.
  for (int i : {retimed + 3, retimed + 4, Crowd::kCount - 1})
    EXPECT_NEAR(crowd.boxes[i].v, Crowd::Expected(i, now), 2e-3f) << "tween " << i;
}

TEST_F(TweenTest, RetargetedTransformTweenStillMovesItsTransform) {
  Transform& mover = Object("mover", {1, 0, 0});
  GameObject* owner = w.CreateObject("owner");
  Tween t =
      tweens.MoveTo(mover, {11, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f).SetTarget(owner);
  EXPECT_FALSE(Tweens::IsTweening(mover));
  EXPECT_TRUE(Tweens::IsTweening(*owner));
  mover.position({3, 0, 0});  // the start is still read when the delay ends
  Run(0.75);
  EXPECT_NEAR(mover.position().x, 7.0f, 1e-4f);
  w.Destroy(owner);
  Run(0.1);
  const Vec3 stopped = mover.position();
  EXPECT_FALSE(t.IsActive());
  Run(0.5);
  EXPECT_EQ(mover.position(), stopped);
}

}  // namespace
}  // namespace Tarvio::Engine
