/*
 * Drives AudioSource through a World whose frames are stepped by hand, so clip clocks, voice
 * counts, distance gain and the sound device can be checked at known times. Fixture tests share
 * one World and its Audio: NewSource makes a source, a play call starts it, Run moves the clock,
 * then playing state and records are compared. TakeRecords empties the history, so each reading
 * holds what happened since the last one. Tests that need special options call Audio::Open on a
 * fresh World before they add a source.
 */
#include "platform/audio/AudioSource.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/camera/Camera.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace Tarvio::Engine {
namespace {

using Kind = AudioPlayRecord::Kind;

// A double on purpose: PlayIsRecordedAndEndsWithTheClip wants realTime within 1e-9 of 0.5 after 30
// of these steps, and a float 1/60 would drift by more than that.
constexpr double kFrame = 1.0 / 60.0;

/// `seconds` of a quiet 440 Hz tone at 22,050 Hz.
AudioClipRef Tone(const std::string& name, float seconds) {
  // The cast drops the fraction: 0.05 s asks for 1102.5 samples and gets 1102, so a clip ends a
  // hair early rather than late.
  std::vector<int16_t> s(size_t(seconds * 22050));
  // A square wave: the sign flips every 25 samples, so a period is 50 samples and 22050 / 50 gives
  // 441 periods a second.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(2000 * ((i / 25) % 2 ? 1 : -1));
  return AudioClip::FromSamples(name, std::move(s), 1, 22050);
}

// GoogleTest builds a new fixture for each test, so clocks, voices and records start from nothing
// every time.
class AudioSourceTest : public ::testing::Test {
 protected:
  // The clip is set after AddComponent, and a source made this way stays quiet until it is told to
  // play. PlayIsRecordedAndEndsWithTheClip relies on that: it runs 30 frames first and still finds
  // a single record.
  AudioSource* NewSource(const std::string& name, AudioClipRef clip = nullptr) {
    GameObject* go = world.CreateObject(name);
    auto* src = go->AddComponent<AudioSource>();
    src->clip(std::move(clip));
    return src;
  }
  /// Runs whole frames covering about `seconds` of real time.
  void Run(double seconds) { world.RunFrames(int(seconds / kFrame + 0.5), kFrame); }
  // Reduces the records to their kinds, in order, for comparing a whole sequence at once. It takes
  // the records, so a second call would list later events alone.
  std::vector<Kind> Kinds() {
    std::vector<Kind> out;
    for (auto& r : audio.TakeRecords()) out.push_back(r.kind);
    return out;
  }

  // Must stay above `audio`: members are initialised in declaration order, and that reference is
  // obtained from this world.
  World world;
  Audio& audio = Audio::Of(world);
  // One second long, so a time given to Run is also the fraction of the clip played at pitch 1.
  AudioClipRef second = Tone("Second", 1.0f);
};

// The record must hold the source's settings at the moment of Play, and the clip must end by its
// own clock with no Stop call.
TEST_F(AudioSourceTest, PlayIsRecordedAndEndsWithTheClip) {
  AudioSource* src = NewSource("Player", second);
  src->transform().position({1, 2, 3});
  src->volume(0.5f);
  Run(0.5);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  auto played = audio.TakeRecords();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].kind, Kind::Play);
  EXPECT_EQ(played[0].clip, "Second");
  // Both clocks read 0.5 because the time scale is still 1; 30 frames ran before Play.
  EXPECT_NEAR(played[0].realTime, 0.5, 1e-9);
  EXPECT_NEAR(played[0].gameTime, 0.5, 1e-6);
  EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(played[0].pitch, 1.0f);
  EXPECT_FALSE(played[0].loop);
  EXPECT_EQ(played[0].position, Vec3(1, 2, 3));
  EXPECT_EQ(played[0].source.Get(), src);
  EXPECT_TRUE(audio.records().empty());

  // 54 frames leave 0.1 s of the clip; the 9 frames after that bring it to 1.05 s, past the end,
  // and the voice is given back.
  Run(0.9);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.9, 1e-3);
  Run(0.15);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);
}

// Playing time is clip length over pitch. At 1.2 that is 1 / 1.2 = 0.833 s, so the clip still
// plays at 0.8 and is over at 0.85; at 0.5 it is 2 s, so it plays at 1.9 and is over at 2.05.
TEST_F(AudioSourceTest, PitchSetsHowLongItPlays) {
  struct Case {
    float pitch;
    double after;
    bool playing;
  };
  const Case cases[] = {
      {1.0f, 0.8, true}, {1.2f, 0.8, true},   {1.2f, 0.85, false},
      {0.5f, 1.9, true}, {0.5f, 2.05, false}, {1.0f, 1.05, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " after " + std::to_string(c.after));
    AudioSource* src = NewSource("Pitched", second);
    src->pitch(c.pitch);
    src->Play();
    Run(c.after);
    EXPECT_EQ(src->isPlaying(), c.playing);
    // Some cases end with the clip still playing; destroying the object keeps that voice out of
    // the next case.
    world.DestroyImmediate(&src->gameObject());
  }
  // A change of pitch mid-play counts from the moment it is made.
  AudioSource* src = NewSource("Bent", second);
  src->Play();
  Run(0.5);
  // The first 0.5 s counted at pitch 1 and the next 0.2 s count double: 0.5 + 0.2 × 2 = 0.9.
  // Another 0.1 s would reach 1.1, past the end.
  src->pitch(2.0f);
  Run(0.2);
  EXPECT_NEAR(src->time(), 0.9, 1e-3);
  Run(0.1);
  EXPECT_FALSE(src->isPlaying());
}

// A one-shot takes a voice of its own, while Play reuses the one that belongs to the source's
// clip.
TEST_F(AudioSourceTest, OneShotsOverlapAndOutliveARestart) {
  AudioSource* src = NewSource("Hits", second);
  AudioClipRef blip = Tone("Blip", 0.25f);
  src->volume(0.8f);
  src->PlayOneShot(blip, 0.5f);
  // Puts time between the two one-shots, which the realTime comparison below needs.
  Run(0.1);
  src->PlayOneShot(blip, 1.0f);
  src->Play();
  src->Play();  // restarts the clip; the one-shots go on
  // Three voices for four calls: two blips and one clip, since the second Play replaced the first.
  // The history still holds all four.
  EXPECT_EQ(audio.voicesInUse(), 3);
  auto played = audio.TakeRecords();
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[0].kind, Kind::OneShot);
  EXPECT_EQ(played[0].clip, "Blip");
  // The recorded volume is the source's times the call's: 0.8 × 0.5 = 0.4.
  EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
  EXPECT_EQ(played[1].kind, Kind::OneShot);
  EXPECT_FLOAT_EQ(played[1].volume, 0.8f);
  EXPECT_GT(played[1].realTime, played[0].realTime);
  EXPECT_EQ(played[2].kind, Kind::Play);
  EXPECT_EQ(played[3].kind, Kind::Play);
  Run(0.2);  // the first blip ended, the second has 0.05 s to go
  EXPECT_EQ(audio.voicesInUse(), 2);
  Run(1.0);
  EXPECT_FALSE(src->isPlaying());
}

// Writes three times the limit plus one record, so old entries have to go. The size is checked as
// a range from three quarters of the limit up to the limit, which leaves open how many are dropped
// at a time.
TEST_F(AudioSourceTest, ALongSessionKeepsOnlyTheMostRecentRecords) {
  AudioSource* src = NewSource("Hits", second);
  AudioClipRef blip = Tone("Blip", 0.05f);
  for (size_t i = 0; i < kRecordHistoryLimit * 3; ++i) src->PlayOneShot(blip);
  // A different kind from the blips before it, so the last record can be told apart from them.
  src->Play();
  const auto& kept = audio.records();
  EXPECT_LE(kept.size(), kRecordHistoryLimit);
  EXPECT_GE(kept.size(), kRecordHistoryLimit * 3 / 4);
  EXPECT_EQ(kept.back().kind, Kind::Play) << "the newest is kept";
}

// A paused clock must stand still for longer than the clip lasts. With 0.3 s played before the
// pause, 0.6 s after it makes 0.9 and the clip goes on; 0.15 s more makes 1.05 and it ends.
TEST_F(AudioSourceTest, PauseHoldsTheClockStopEndsEverything) {
  AudioSource* src = NewSource("Held", second);
  src->Play();
  src->PlayOneShot(second);
  Run(0.3);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  Run(2.0);
  EXPECT_NEAR(src->time(), 0.3, 1e-3);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  Run(0.6);
  EXPECT_TRUE(src->isPlaying());
  Run(0.15);
  EXPECT_FALSE(src->isPlaying());

  // Three seconds is three times the clip's length, so still playing afterwards shows that it
  // wrapped round.
  src->loop(true);
  src->Play();
  Run(3.0);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);
  // The clip running out by itself leaves no record, so the second Play follows UnPause directly.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::OneShot, Kind::Pause, Kind::UnPause,
                                        Kind::Play, Kind::Stop}));
}

// The two holds are separate: the application's pause lifts for A, while B stays held until its
// own UnPause.
TEST_F(AudioSourceTest, ApplicationPauseHoldsWithoutTouchingTheSourcesOwnPause) {
  AudioSource* a = NewSource("A", second);
  AudioSource* b = NewSource("B", second);
  a->Play();
  b->Play();
  Run(0.2);
  b->Pause();
  world.SendApplicationPause(true);
  EXPECT_FALSE(a->isPlaying());
  Run(5.0);
  world.SendApplicationPause(false);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());  // still held by its own Pause
  // The five seconds spent under the application's pause were not counted.
  EXPECT_NEAR(a->time(), 0.2, 1e-3);
  // Game time does not hold sound: a stopped clock (an ad on screen) lets it finish.
  world.time().timeScale = 0;
  // 0.2 + 0.85 = 1.05 s, past the end, although game time stood still for the whole of this run.
  Run(0.85);
  EXPECT_FALSE(a->isPlaying());
}

// Deactivating or destroying an object gives its voice back and leaves a Stop record. Play on a
// disabled source or on a template starts nothing.
TEST_F(AudioSourceTest, DisabledDestroyedAndTemplateSourcesDoNotPlay) {
  AudioSource* src = NewSource("Off", second);
  src->Play();
  LogCapture logs;
  src->gameObject().SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);
  src->Play();
  EXPECT_TRUE(logs.ContainsFragment("cannot play while it is disabled"));

  GameObject* tmpl = world.CreateTemplate("Player");
  auto* onTemplate = tmpl->AddComponent<AudioSource>();
  onTemplate->clip(second);
  onTemplate->Play();
  EXPECT_EQ(audio.voicesInUse(), 0);

  AudioSource* gone = NewSource("Gone", second);
  gone->Play();
  world.DestroyImmediate(&gone->gameObject());
  EXPECT_EQ(audio.voicesInUse(), 0);
  // Two pairs, from `src` and `gone`; the Play calls on the disabled source and on the template
  // left no record.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));
}

// Follows a source from JSON to a live copy: fields are read into the template, values are put in
// order when a copy goes live, and a clip that can't be found fails the load.
TEST_F(AudioSourceTest, PlayOnAwakeAndFieldsFromContent) {
  testing::ScratchDir dir;
  dir.Write("Sounds/Effects/Ping.wav", testing::MakeWav({.frames = 2205}));
  // The clip is named by its path under the root, without the extension. The roll-off keys are
  // given from far to near on purpose, to show that they get sorted.
  const std::string json = R"({"components": [{"type": "AudioSource", "clip": "Sounds/Effects/Ping",
      "volume": 0.25, "pitch": 1.5, "loop": true, "spatialBlend": 1, "maxDistance": 20,
      "rolloffMode": 2, "customRolloff": {"keys": [[1, 0], [0, 1]]}}]})";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // LoadTemplate reads it.
  std::ofstream(dir.path() / "Speaker.json") << json;
  Resources::Of(world).SetRoot(dir.path());
  GameObject* tmpl = Resources::Of(world).LoadTemplate("Speaker");
  ASSERT_NE(tmpl, nullptr) << Resources::Of(world).lastError();
  // The template has a clip and play-on-awake, yet loading it starts nothing; Instantiate does.
  EXPECT_TRUE(audio.records().empty());

  GameObject* copy = world.Instantiate(*tmpl);
  auto* src = copy->GetComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  ASSERT_NE(src->clip(), nullptr);
  EXPECT_EQ(src->clip()->name(), "Ping");
  // The copy refers to the same clip object as its template, so the samples aren't held twice.
  EXPECT_EQ(src->clip(), tmpl->GetComponent<AudioSource>()->clip());
  EXPECT_FLOAT_EQ(src->volume(), 0.25f);
  EXPECT_EQ(src->rolloffMode(), AudioRolloffMode::Custom);
  EXPECT_FLOAT_EQ(src->customRolloff().keys.front().x, 0.0f);  // sorted when it went live
  // The curve is read at distance over maxDistance: 5 / 20 = 0.25, and the line from 1 down to 0
  // gives 0.75 there.
  EXPECT_FLOAT_EQ(src->DistanceGain(5.0f), 0.75f);
  EXPECT_TRUE(src->isPlaying());  // play-on-awake
  auto played = audio.TakeRecords();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0].loop);
  EXPECT_FLOAT_EQ(played[0].pitch, 1.5f);

  // Out-of-range numbers from content are brought into range when the source goes live.
  std::ofstream(dir.path() / "Odd.json") << R"({"components": [{"type": "AudioSource",
      "volume": 7, "pitch": -2, "spatialBlend": 3, "maxDistance": -1, "rolloffMode": 9}]})";
  // Set up before Instantiate, because the roll-off warning is logged on the way to a live source.
  LogCapture logs;
  GameObject* odd = world.Instantiate(*Resources::Of(world).LoadTemplate("Odd"));
  auto* oddSource = odd->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(oddSource->volume(), 1.0f);
  EXPECT_FLOAT_EQ(oddSource->pitch(), 0.0f);
  EXPECT_FLOAT_EQ(oddSource->spatialBlend(), 1.0f);
  EXPECT_FLOAT_EQ(oddSource->maxDistance(), 0.0f);
  EXPECT_EQ(oddSource->rolloffMode(), AudioRolloffMode::Logarithmic);
  EXPECT_TRUE(logs.ContainsFragment("has roll-off mode 9, which is none"));

  std::ofstream(dir.path() / "Speaker.json")
      << R"({"components": [{"type": "AudioSource", "clip": "Sounds/Effects/Missing"}]})";
  // Drops the Speaker template loaded earlier, so the next load reads the rewritten file.
  Resources::Of(world).UnloadAll();
  EXPECT_EQ(Resources::Of(world).LoadTemplate("Speaker"), nullptr);
  EXPECT_NE(Resources::Of(world).lastError().find("no sound clip at 'Sounds/Effects/Missing'"),
            std::string::npos)
      << Resources::Of(world).lastError();
}

// ---- roll-off ------------------------------------------------------------------------------

TEST(AudioRolloffTest, GainOverDistance) {
  // Expected gains, by mode. Logarithmic is minDistance over distance, 2 / 4 = 0.5, cut to 0 at
  // maxDistance. Linear falls across the span between the two, (10 - 9) / (10 - 2) = 0.125. Custom
  // reads the curve at distance / maxDistance and ignores minDistance: 1.25 gives 0.125, midway
  // between the keys at 0 and 0.25, hence 0.75.
  struct Case {
    AudioRolloffMode mode;
    float distance;
    float gain;
  };
  // minDistance 2, maxDistance 10.
  const Case cases[] = {
      {AudioRolloffMode::Logarithmic, 0.0f, 1.0f},  {AudioRolloffMode::Logarithmic, 2.0f, 1.0f},
      {AudioRolloffMode::Logarithmic, 4.0f, 0.5f},  {AudioRolloffMode::Logarithmic, 8.0f, 0.25f},
      {AudioRolloffMode::Logarithmic, 10.0f, 0.0f}, {AudioRolloffMode::Linear, 1.0f, 1.0f},
      {AudioRolloffMode::Linear, 6.0f, 0.5f},       {AudioRolloffMode::Linear, 9.0f, 0.125f},
      {AudioRolloffMode::Linear, 12.0f, 0.0f},      {AudioRolloffMode::Custom, 0.0f, 1.0f},
      {AudioRolloffMode::Custom, 1.25f, 0.75f},     {AudioRolloffMode::Custom, 2.5f, 0.5f},
      {AudioRolloffMode::Custom, 7.5f, 0.125f},     {AudioRolloffMode::Custom, 9.99f, 0.0f},
      {AudioRolloffMode::Custom, 1e9f, 0.0f},
  };
  World world;
  AudioSource& src = *world.CreateObject("Probe")->AddComponent<AudioSource>();
  src.minDistance(2.0f);
  src.maxDistance(10.0f);
  // Keys given out of order: 1 → 0.5 at a quarter of maxDistance → 0.25 at half → 0 at the end.
  src.customRolloff({{{0.0f, 1.0f}, {0.5f, 0.25f}, {0.25f, 0.5f}, {1.0f, 0.0f}}});
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + " at " + std::to_string(c.distance));
    src.rolloffMode(c.mode);
    // The tolerance covers the custom case at 9.99, where the curve still gives about 0.0005.
    EXPECT_NEAR(src.DistanceGain(c.distance), c.gain, 2e-3f);
  }
  // Spatial blend mixes the attenuation in; volume and mute scale the result.
  src.rolloffMode(AudioRolloffMode::Linear);
  src.volume(0.8f);
  src.spatialBlend(0.0f);
  // At blend 0 distance has no say, so even far beyond maxDistance the volume comes through whole.
  EXPECT_FLOAT_EQ(src.GainAt(100.0f), 0.8f);
  src.spatialBlend(0.5f);
  // The linear gain at 6 is 0.5; half blended with full gain that makes 0.75, and the volume
  // scales it to 0.6.
  EXPECT_FLOAT_EQ(src.GainAt(6.0f), 0.8f * 0.75f);
  src.mute(true);
  EXPECT_FLOAT_EQ(src.GainAt(0.0f), 0.0f);
}

// Both presets must start at 1, reach 0 at the far end and never rise in between.
TEST(AudioRolloffTest, PresetsFallToSilenceAtTheEnd) {
  for (const AudioCurve& curve : {AudioCurve::Linear(), AudioCurve::Logarithmic(0.1f)}) {
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.0f);
    // Above the curve's highest value, so the first comparison passes.
    float last = 2.0f;
    for (float x = 0.0f; x <= 1.0f; x += 0.01f) {
      EXPECT_LE(curve.Evaluate(x), last);
      last = curve.Evaluate(x);
    }
  }
  // Near 0.1 / 0.2 = 0.5; the wide tolerance allows for a curve that only approximates that ratio.
  EXPECT_NEAR(AudioCurve::Logarithmic(0.1f).Evaluate(0.2f), 0.5f, 0.03f);
}

// With minDistance 0 and maxDistance 10 the linear gain is 1 - distance / 10. The listener sits at
// z = -5, so the source at the origin is 5 away and starts at 0.5.
TEST_F(AudioSourceTest, DeviceGainFollowsTheObjectAndTheListener) {
  GameObject* ears = world.CreateObject("Ears");
  ears->AddComponent<AudioListener>();
  ears->transform().position({0, 0, -5});
  AudioSource* src = NewSource("Far", second);
  src->spatialBlend(1.0f);
  src->maxDistance(10.0f);
  src->rolloffMode(AudioRolloffMode::Linear);
  src->minDistance(0.0f);
  // Keeps the source playing for all the steps, whatever time the frames take.
  src->loop(true);
  src->Play();
  EXPECT_NEAR(audio.DeviceGain(*src), 0.5f, 1e-5f);
  struct Step {
    Vec3 at;
    float gain;
  };
  // Distances to the listener are 2, 8, 10 and 55. The second lies off the z axis, so a gain
  // worked out from z alone would fail.
  const Step steps[] = {
      {{0, 0, -3}, 0.8f}, {{0, 8, -5}, 0.2f}, {{0, 0, 5}, 0.0f}, {{0, 0, 50}, 0.0f}};
  for (const Step& s : steps) {
    src->transform().position(s.at);
    world.RunFrames(1);
    EXPECT_NEAR(audio.DeviceGain(*src), s.gain, 1e-5f);
    EXPECT_FLOAT_EQ(audio.DeviceGain(*src), src->GainAt(Vec3::Distance(s.at, {0, 0, -5})));
  }
  EXPECT_EQ(audio.listenerPosition(), Vec3(0, 0, -5));
  EXPECT_TRUE(src->isPlaying());  // silent by distance is still playing
}

// An active AudioListener wins over the main camera, and deactivating it hands the role back.
TEST_F(AudioSourceTest, TheListenerIsTheLastAudioListenerElseTheMainCamera) {
  GameObject* cam = world.CreateObject("Camera");
  cam->tag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform().position({4, 1, 0});
  AudioSource* src = NewSource("Voice", second);
  src->loop(true);
  src->Play();
  world.RunFrames(1);
  EXPECT_EQ(audio.listenerPosition(), Vec3(4, 1, 0));
  GameObject* ears = world.CreateObject("Ears");
  ears->transform().position({0, 0, 9});
  ears->AddComponent<AudioListener>();
  world.RunFrames(1);
  EXPECT_EQ(audio.listenerPosition(), Vec3(0, 0, 9));
  ears->SetActive(false);
  // The camera moves while the listener is inactive, so a position remembered from before would
  // show up as y = 1.
  cam->transform().position({4, 2, 0});
  world.RunFrames(1);
  EXPECT_EQ(audio.listenerPosition(), Vec3(4, 2, 0));
}

// ---- voices --------------------------------------------------------------------------------

TEST(AudioVoicesTest, ABusyPoolStealsTheOldestOneShotThenRefuses) {
  World world;
  // Two voices are enough to fill the pool with a pair of one-shots. Open comes before the first
  // source, so the limit is in place when they play.
  Audio& audio = Audio::Open(world, {.maxVoices = 2});
  AudioClipRef clip = Tone("Long", 2.0f);
  auto make = [&](const char* name) {
    auto* s = world.CreateObject(name)->AddComponent<AudioSource>();
    s->clip(clip);
    return s;
  };
  AudioSource* a = make("A");
  AudioSource* b = make("B");
  LogCapture logs;
  b->PlayOneShot(clip);
  // A frame between the one-shots makes the first one clearly the older.
  world.RunFrames(1);
  b->PlayOneShot(clip);
  a->Play();  // takes the first one-shot's voice
  EXPECT_EQ(audio.voicesStolen(), 1);
  EXPECT_EQ(audio.voicesInUse(), 2);
  EXPECT_TRUE(a->isPlaying());
  // B has just its second one-shot left, and that is enough to count as playing.
  EXPECT_TRUE(b->isPlaying());
  b->Play();  // takes the second one-shot's voice
  AudioSource* c = make("C");
  c->Play();  // two source clips hold both voices
  // Once A's and B's own clips hold both voices there is no one-shot to take, so C is turned down,
  // counted and logged.
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(audio.voicesRefused(), 1);
  EXPECT_TRUE(logs.Contains(LogLevel::Warning,
                            "Audio: all 2 voices play looping or source clips; 'Long' was not "
                            "played"));
  auto played = audio.TakeRecords();
  // Two one-shots plus the clips of A and B; losing a voice to another sound adds no record of its
  // own.
  EXPECT_EQ(played.size(), 4u);  // the refused play is not in the record
}

TEST(AudioDeviceTest, AMissingDeviceFallsBackAndSaysWhich) {
  // Declared before the world so that it catches the lines from opening the device and outlives
  // the audio that writes them.
  LogCapture logs;
  World world;
  Audio& audio = Audio::Open(world, {.deviceName = "Tarvio test: no such device"});
  // The device opens on a worker; its lines reach the log with the first use.
  const bool device = audio.hasDevice();
  EXPECT_TRUE(logs.Contains(LogLevel::Warning,
                            "Audio: could not open the sound device 'Tarvio test: no such "
                            "device'; trying the default device"));
  // A machine may have no sound output at all, so both outcomes pass as long as the log says which
  // one it was.
  if (device) {
    EXPECT_TRUE(logs.ContainsFragment("Audio: using "));
    EXPECT_TRUE(logs.ContainsFragment(audio.deviceName()));
  } else {
    EXPECT_TRUE(logs.ContainsFragment("sounds run on their clocks silently"));
  }
  // Whatever the output, the same API runs.
  auto* src = world.CreateObject("S")->AddComponent<AudioSource>();
  src->clip(Tone("Beep", 0.1f));
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  if (audio.hasDevice()) {
    EXPECT_TRUE(audio.DeviceIsPlaying(*src));
  }
}

// A fresh process (the death-test machinery re-runs this test alone): any earlier device in
// this one has mapped OpenAL for good.
TEST(AudioDeviceDeathTest, OpenAlIsMappedByTheFirstDeviceOnly) {
  // Has to be set before EXPECT_EXIT. The default style forks the running process, and the child
  // would inherit libraries that are already mapped.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking doesn't
  // load it.
  auto mapped = [] {
    for (const char* name : {"libopenal.so.1", "libopenal.so", "libopenal.so.0"})
      if (void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(h);  // drops only the reference NOLOAD added
        return true;
      }
    return false;
  };
  // The child reports through its exit code: 0 when all three conditions hold, otherwise 1 plus 1
  // for mapped too early, 2 for no device and 4 for not mapped afterwards. A code of 5 means that
  // just the last one failed.
  EXPECT_EXIT(
      {
        bool early = mapped();
        World world;
        Audio& audio = Audio::Open(world, {.nullBackend = true});
        bool device = audio.hasDevice();  // joins the opening worker
        bool after = mapped();
        std::exit(!early && device && after ? 0 : 1 + early + 2 * !device + 4 * !after);
      },
      ::testing::ExitedWithCode(0), "");
}

// The clip's clock must not depend on the device: after closing, time, gain and the end of the
// clip go on as before.
TEST(AudioDeviceTest, ClosingTheDeviceEarlyLeavesSoundsOnTheirClocks) {
  World world;
  Audio& audio = Audio::Of(world);
  auto* src = world.CreateObject("S")->AddComponent<AudioSource>();
  src->clip(Tone("Half", 0.5f));
  src->Play();
  world.RunFrames(6, kFrame);
  audio.CloseDeviceSoon();
  audio.CloseDeviceSoon();  // once is enough; again does nothing
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_FALSE(audio.DeviceIsPlaying(*src));
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.1, 1e-3);
  src->volume(0.25f);
  world.RunFrames(1, kFrame);
  EXPECT_FLOAT_EQ(audio.DeviceGain(*src), 0.25f);  // the voice's own gain, with no device
  // 6 + 1 + 24 = 31 frames, about 0.517 s, just past the 0.5 s clip.
  world.RunFrames(24, kFrame);
  EXPECT_FALSE(src->isPlaying());
  src->Play();  // still plays, silently
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 1);
}

TEST(AudioDeviceTest, WorldsEachHaveTheirOwnDevice) {
  // Held by pointer so it can be destroyed while the other world is still playing.
  auto first = std::make_unique<World>();
  World second;
  AudioClipRef clip = Tone("Both", 0.5f);
  auto* a = first->CreateObject("A")->AddComponent<AudioSource>();
  auto* b = second.CreateObject("B")->AddComponent<AudioSource>();
  a->clip(clip);
  b->clip(clip);
  a->Play();
  b->Play();
  // The same clip plays in both worlds, but voices are counted for each world separately.
  EXPECT_EQ(Audio::Of(*first).voicesInUse(), 1);
  first.reset();  // releases its device while the other plays on
  b->volume(0.5f);
  EXPECT_TRUE(b->isPlaying());
  // No frame runs after the volume is set, so the new gain has to show at once.
  EXPECT_FLOAT_EQ(Audio::Of(second).DeviceGain(*b), 0.5f);
}

}  // namespace
}  // namespace Tarvio::Engine
