/*
 * Tests how haptic requests become motor pulses and how both are recorded. Most tests hand Haptics
 * a recording backend, so a request can be checked twice: as a record with its times, and as the
 * pulse that reached the backend. The world's frames supply the clock for those times, and both
 * histories are bounded.
 */
#include "platform/haptics/Haptics.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {
namespace {

TEST(HapticsTest, PresetNumbersAndNamesAreFixed) {
  const std::pair<HapticPreset, const char*> table[] = {
      {HapticPreset::Selection, "Selection"},     {HapticPreset::Success, "Success"},
      {HapticPreset::Warning, "Warning"},         {HapticPreset::Failure, "Failure"},
      {HapticPreset::LightImpact, "LightImpact"}, {HapticPreset::MediumImpact, "MediumImpact"},
      {HapticPreset::HeavyImpact, "HeavyImpact"}, {HapticPreset::RigidImpact, "RigidImpact"},
      {HapticPreset::SoftImpact, "SoftImpact"},
  };
  // Pulses are compared as whole triples, so two presets may share a strength or a length but not
  // all three values; a repeat would leave fewer than nine entries.
  std::set<std::tuple<float, float, float>> pulses;
  for (int i = 0; i < 9; ++i) {
    // The table is in numeric order from 0 to 8, so reordering the enumerators fails here.
    EXPECT_EQ(int(table[i].first), i);
    EXPECT_EQ(HapticPresetName(table[i].first), table[i].second);
    RumblePulse p = RumbleFor(table[i].first);
    EXPECT_GT(p.seconds, 0.0f);
    EXPECT_LE(p.seconds, 0.25f);  // presets are taps, not buzzes
    pulses.insert({p.lowStrength, p.highStrength, p.seconds});
  }
  EXPECT_EQ(pulses.size(), 9u);  // each preset feels different
  EXPECT_EQ(HapticPresetName(HapticPreset(-1)), "Unknown");
  // Impacts grow in strength from light to heavy.
  auto strength = [](HapticPreset p) {
    // Strength is the sum of both motors; the pulse length plays no part in the comparison.
    return RumbleFor(p).lowStrength + RumbleFor(p).highStrength;
  };
  EXPECT_LT(strength(HapticPreset::LightImpact), strength(HapticPreset::MediumImpact));
  EXPECT_LT(strength(HapticPreset::MediumImpact), strength(HapticPreset::HeavyImpact));
}

TEST(HapticsTest, RequestsAreRecordedWithTheirTimes) {
  World world;
  auto backend = std::make_unique<RecordingHapticsBackend>();
  // The raw pointer is taken before ownership moves into the world's system, and is usable only
  // while that system keeps the backend.
  RecordingHapticsBackend* pad = backend.get();
  // The capture must start before the system is added, because the backend is announced during
  // that call.
  LogCapture logs;
  Haptics& haptics = world.AddSystem<Haptics>(world, std::move(backend));
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Haptics: using recording"));

  // Thirty frames of 1/60 second put both clocks at 0.5. At half speed the next thirty add 0.5
  // real seconds but only 0.25 of game time, so the second request is stamped 1.0 and 0.75.
  world.RunFrames(30);
  world.time().timeScale = 0.5f;
  haptics.Play(HapticPreset::HeavyImpact);
  world.RunFrames(30);
  haptics.PlayConstant(2.0f, 0.25f, -1.0f);  // clamped into range
  haptics.Play(HapticPreset(42));
  EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Haptics: unknown preset 42 ignored"));

  auto asked = haptics.TakeRecords();
  // There were three calls but two records, since the unknown preset is dropped before being
  // recorded or sent to the backend.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, HapticRecord::Kind::Preset);
  EXPECT_EQ(asked[0].preset, HapticPreset::HeavyImpact);
  EXPECT_NEAR(asked[0].realTime, 0.5, 1e-9);
  EXPECT_NEAR(asked[0].gameTime, 0.5, 1e-6);
  EXPECT_EQ(asked[1].kind, HapticRecord::Kind::Constant);
  EXPECT_FLOAT_EQ(asked[1].amplitude, 1.0f);
  EXPECT_FLOAT_EQ(asked[1].frequency, 0.25f);
  EXPECT_FLOAT_EQ(asked[1].duration, 0.0f);
  EXPECT_NEAR(asked[1].realTime, 1.0, 1e-9);
  EXPECT_NEAR(asked[1].gameTime, 0.75, 1e-6);
  EXPECT_TRUE(haptics.records().empty());

  // The backend got the motor commands: the preset's pulse, then the constant one split
  // between the motors by its frequency.
  ASSERT_EQ(pad->pulses.size(), 2u);
  EXPECT_FLOAT_EQ(pad->pulses[0].seconds, RumbleFor(HapticPreset::HeavyImpact).seconds);
  // The amplitude was clamped from 2 to 1. The high motor gets amplitude times frequency, 1 *
  // 0.25, and the low motor the rest, 1 * (1 - 0.25).
  EXPECT_FLOAT_EQ(pad->pulses[1].lowStrength, 0.75f);
  EXPECT_FLOAT_EQ(pad->pulses[1].highStrength, 0.25f);
}

TEST(HapticsTest, ALongSessionKeepsOnlyTheMostRecentRequestsAndPulses) {
  World world;
  auto backend = std::make_unique<RecordingHapticsBackend>();
  RecordingHapticsBackend* pad = backend.get();
  Haptics& haptics = world.AddSystem<Haptics>(world, std::move(backend));
  for (size_t i = 0; i < kRecordHistoryLimit * 3; ++i) haptics.Play(HapticPreset::Selection);
  haptics.PlayConstant(0.5f, 0.5f, 0.1f);
  EXPECT_LE(haptics.records().size(), kRecordHistoryLimit);
  // The lower bound lets old records be dropped in blocks of up to a quarter of the limit, while
  // still catching a trim that throws away too much.
  EXPECT_GE(haptics.records().size(), kRecordHistoryLimit * 3 / 4);
  EXPECT_EQ(haptics.records().back().kind, HapticRecord::Kind::Constant) << "the newest is kept";
  EXPECT_LE(pad->pulses.size(), kRecordHistoryLimit);
  EXPECT_FLOAT_EQ(pad->pulses.back().seconds, 0.1f);
}

TEST(HapticsTest, WithoutAControllerTheRecordingBackendServes) {
  World world;
  Haptics& haptics = Haptics::Of(world);
  EXPECT_EQ(&Haptics::Of(world), &haptics);
  // The cast further down is valid only for the recording backend, so the test is skipped when a
  // real controller has been chosen.
  if (haptics.backend().name() != "recording") GTEST_SKIP() << "a game controller is connected";
  haptics.Play(HapticPreset::Selection);
  haptics.Stop();
  // Stop reaches the backend, where it is counted, but adds no record.
  EXPECT_EQ(haptics.TakeRecords().size(), 1u);
  auto& pad = static_cast<RecordingHapticsBackend&>(haptics.backend());
  EXPECT_EQ(pad.pulses.size(), 1u);
  EXPECT_EQ(pad.stops, 1);
}

}  // namespace
}  // namespace Tarvio::Engine
