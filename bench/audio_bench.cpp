// What sound costs a frame: following 3-D sources and the listener, starting one-shots on a
// full pool, and decoding a clip.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using namespace Tarvio::Engine;

// Measures sound in three separate ways: whole world steps with moving looped sources, repeated
// one-shots without any step, and decoding a WAV image built in memory. The first two play a mono
// clip made here, a sawtooth at 22050 samples per second, so no sound file is needed. Setup stays
// outside each timed loop.
AudioClipRef Tone(float seconds) {
  std::vector<int16_t> s(size_t(seconds * 22050));
  // The value climbs by 37 a sample and wraps at 4000, keeping it between -2000 and 1999, at
  // roughly 204 cycles per second.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i * 37) % 4000 - 2000);
  return AudioClip::FromSamples("Tone", std::move(s), 1, 22050);
}

// A frame with `range(0)` looping 3-D sources moving around the listener.
void BM_AudioFrame(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const int count = int(state.range(0));
  World world;
  Audio::Open(world, AudioConfig{"", false, count});
  AudioClipRef clip = Tone(2.0f);
  world.CreateObject("Ears")->AddComponent<AudioListener>();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < count; ++i) {
    auto* s = world.CreateObject("S" + std::to_string(i))->AddComponent<AudioSource>();
    s->clip(clip);
    s->loop(true);
    s->spatialBlend(1.0f);
    s->maxDistance(30.0f);
    s->rolloffMode(AudioRolloffMode::Custom);
    s->Play();
    sources.push_back(s);
  }
  float t = 0;
  for (auto _ : state) {
    t += 0.016f;
    // Neither x nor z exceeds 20, so a source is at most about 28.3 units from the origin, inside
    // the maximum distance of 30.
    for (size_t i = 0; i < sources.size(); ++i)
      sources[i]->transform().position({std::sin(t + float(i)) * 20, 0, std::cos(t) * 20});
    world.Step(1.0 / 60);
  }
  state.counters["per_source"] =
      benchmark::Counter(double(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

// PlayOneShot on a pool that is always full, so every call steals the oldest voice.
void BM_OneShotOnFullPool(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  World world;
  Audio::Open(world, AudioConfig{"", false, 32});
  AudioClipRef clip = Tone(5.0f);
  auto* s = world.CreateObject("Hits")->AddComponent<AudioSource>();
  for (auto _ : state) {
    s->PlayOneShot(clip, 0.5f);
    // Emptying the records past 4096 keeps them from piling up over a long run.
    if (Audio::Of(world).records().size() > 4096) Audio::Of(world).TakeRecords();
  }
}
BENCHMARK(BM_OneShotOnFullPool)->Unit(benchmark::kMicrosecond);

// Decoding a one-second 16-bit mono WAV image.
void BM_DecodeWav(benchmark::State& state) {
  const uint32_t frames = 22050;
  // A 44-byte header precedes 44100 bytes of samples, which stay zero, so the clip is silent.
  std::vector<uint8_t> wav(44 + frames * 2);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  std::memcpy(&wav[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44144 - 8 = 44136.
  put32(4, uint32_t(wav.size() - 8));
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  // Format 1 is plain PCM, followed by one channel.
  const uint16_t fmt[2] = {1, 1};
  std::memcpy(&wav[20], fmt, 4);
  put32(24, 22050);
  put32(28, 44100);
  // Two bytes per sample frame, 16 bits per sample; the byte rate above is 22050 * 2.
  const uint16_t align[2] = {2, 16};
  std::memcpy(&wav[32], align, 4);
  std::memcpy(&wav[36], "data", 4);
  put32(40, frames * 2);
  for (auto _ : state) benchmark::DoNotOptimize(AudioClip::FromWavBytes("Clip", wav, "bench"));
}
BENCHMARK(BM_DecodeWav)->Unit(benchmark::kMicrosecond);

}  // namespace
