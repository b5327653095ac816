/*
 * Assigns the player to one A/B group and answers questions about it. The first GetPlayerSample
 * call runs GenerateSample, which builds the candidate keys, draws a number and stores the pick
 * through KPDataManager; later calls return the copy in _sample. Names are compared as full keys,
 * version prefix included. SetSample changes the store only, so once _sample and _results are
 * filled, this object keeps its answers.
 */
#include "kit/analytics/ABTestingManager.h"

#include <random>

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"

namespace Tarvio::Thornbell {

namespace {

// Returns a view into the caller's text, so that text must outlive the result. Blank text gives an
// empty view before any position is computed from npos.
std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

const KPConfig* Config() {
  KPManager* hub = BaseManager::kpManager();
  return hub ? hub->kpConfig() : nullptr;
}

std::string VersionPrefix() {
  const KPConfig* config = Config();
  return std::to_string(config ? config->ABVersion : 1) + "-";
}

}  // namespace

void ABTestingManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] ABTestingManager created before the hub; not registered");
}

void ABTestingManager::OnStart() {
  const KPConfig* config = Config();
  if (config && config->ABDebugLog) Engine::Log::Info("[AB Testing] : " + GetPlayerSample());
}

std::string ABTestingManager::ConvertSample(std::string_view sample, bool allVersion) {
  std::string name(Trim(sample));
  return allVersion ? name : VersionPrefix() + name;
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
  std::vector<std::string> out;
  const KPConfig* config = Config();
  // With no configured samples there is no test at all: "control" is left out too, GetABPercent
  // gives 0 and PickSample gets an empty list.
  if (!config || config->ABSamples.empty()) return out;
  out.push_back(ConvertSample("control", false));
  for (const std::string& s : config->ABSamples) out.push_back(ConvertSample(s, false));
  return out;
}

float ABTestingManager::GetABPercent() const {
  size_t n = GetABSamples().size();
  return n == 0 ? 0.0f : 1.0f / static_cast<float>(n);
}

std::string ABTestingManager::PickSample(const std::vector<std::string>& samples, double r) {
  const size_t n = samples.size();
  for (size_t i = 0; i < n; ++i)
    if (r < (1.0 / static_cast<double>(n)) * static_cast<double>(i + 1)) return samples[i];
  // r = 1 (or rounding at the edge): the last sample, never the empty one.
  return n == 0 ? std::string() : samples.back();
}

double ABTestingManager::DrawUniform() {
  std::random_device device;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  return uniform(device);
}

void ABTestingManager::GenerateSample() {
  // A stored pick is kept even when ABVersion or the sample list has changed since.
  if (IsSample()) return;
  SetSample(PickSample(GetABSamples(), DrawUniform()));
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
  if (!sample) {
    if (KPDataManager::HasPlayerSample()) KPDataManager::DeletePlayerSample();
    return;
  }
  KPDataManager::SetPlayerSample(*sample);
}

std::string ABTestingManager::GetSample() const {
  return KPDataManager::GetPlayerSample();
}

bool ABTestingManager::IsSample() const {
  return KPDataManager::HasPlayerSample();
}

std::string ABTestingManager::GetPlayerSample() {
  if (_sample) return *_sample;
  GenerateSample();
  // Read back from the store, so a pick from an earlier run and a fresh one take the same path.
  _sample = GetSample();
  // Test builds may force one sample for every player; it is never stored.
  const KPConfig* config = Config();
  if (KPManager::IsTestBuild() && config && !config->ABForcedSample.empty())
    _sample = ConvertSample(config->ABForcedSample, false);
  return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& name) {
  // Answers can be cached because _sample does not change once GetPlayerSample has set it.
  if (auto it = _results.find(name); it != _results.end()) return it->second;
  bool is = GetPlayerSample() == ConvertSample(name, false);
  _results[name] = is;
  return is;
}

// Unlike IsPlayerSample, `name` is not trimmed here, so blanks in it count.
bool ABTestingManager::IsPlayerSampleContains(const std::string& name) {
  const std::string sample = GetPlayerSample();
  return sample.starts_with(VersionPrefix()) && sample.find(name) != std::string::npos;
}

}  // namespace Tarvio::Thornbell
