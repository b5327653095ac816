/*
 * Keeps the player's counters, settings and event marks in the ADataManager store. The accessors
 * cache nothing: they read and write the store directly, and the getters supply a default for an
 * absent key. On top of them sits the milestone logic, where a count that hits a milestone is
 * reported once through KPManager, or queued when the send is refused. SendPendingMmpEvents must
 * be called later to empty that queue.
 */
#include "kit/core/KPDataManager.h"

#include <algorithm>
#include <chrono>

#include "kit/core/ADataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"

namespace Tarvio::Thornbell {

// Registration needs a live hub, so the hub has to be created first. Without one the error is
// logged, but the install time below is still stored.
void KPDataManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] KPDataManager created before the hub; not registered");
  // The install time: written at the very first start and never again.
  if (!ADataManager::HasKey(TIMESTAMP)) ADataManager::SetInt(TIMESTAMP, GetTimestamp());
}

int KPDataManager::GetPlayerLaunchCount() {
  return ADataManager::GetInt(PLAYER_LAUNCH_COUNT, 0);
}
void KPDataManager::SetPlayerLaunchCount(int amount) {
  ADataManager::SetInt(PLAYER_LAUNCH_COUNT, amount);
}
// Reads the stored value and writes it back plus one, so the first call on an empty store leaves
// 1.
void KPDataManager::IncrementPlayerLaunchCount() {
  SetPlayerLaunchCount(GetPlayerLaunchCount() + 1);
}
int KPDataManager::GetPlayerGameCount() {
  return ADataManager::GetInt(PLAYER_GAME_COUNT, 0);
}
void KPDataManager::SetPlayerGameCount(int amount) {
  ADataManager::SetInt(PLAYER_GAME_COUNT, amount);
}
void KPDataManager::IncrementPlayerGameCount() {
  SetPlayerGameCount(GetPlayerGameCount() + 1);
}

std::string KPDataManager::GetAdvertisingId() {
  return ADataManager::GetString(ADVERTISING_ID, "");
}
void KPDataManager::SetAdvertisingId(std::string_view id) {
  ADataManager::SetString(ADVERTISING_ID, id);
}

bool KPDataManager::GetVibration() {
  return ADataManager::GetBool(VIBRATION, DEFAULT_VIBRATION);
}
void KPDataManager::SetVibration(bool enable) {
  ADataManager::SetBool(VIBRATION, enable);
}

// Effects count as on only when the switch is on and the volume is not zero: a stored true with
// volume 0.0 reads as false.
bool KPDataManager::GetSoundEffect() {
  return ADataManager::GetBool(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) && GetSoundEffectVolume() != 0.0f;
}
void KPDataManager::SetSoundEffect(bool enable) {
  ADataManager::SetBool(SOUNDEFFECT, enable);
}
void KPDataManager::ToggleSoundEffect() {
  SetSoundEffect(!GetSoundEffect());
}
float KPDataManager::GetSoundEffectVolume() {
  return ADataManager::GetFloat(SOUNDEFFECT_VOLUME, 1.0f);
}
void KPDataManager::SetSoundEffectVolume(float volume) {
  ADataManager::SetFloat(SOUNDEFFECT_VOLUME, volume);
}

// Reports the switch alone; the music volume has no part in the result, unlike the effects getter.
bool KPDataManager::GetSoundMusic() {
  return ADataManager::GetBool(SOUNDMUSIC, DEFAULT_SOUNDMUSIC);
}
void KPDataManager::SetSoundMusic(bool enable) {
  ADataManager::SetBool(SOUNDMUSIC, enable);
}
void KPDataManager::ToggleSoundMusic() {
  SetSoundMusic(!GetSoundMusic());
}
float KPDataManager::GetSoundMusicVolume() {
  return ADataManager::GetFloat(SOUNDMUSIC_VOLUME, 1.0f);
}
void KPDataManager::SetSoundMusicVolume(float volume) {
  ADataManager::SetFloat(SOUNDMUSIC_VOLUME, volume);
}

std::string KPDataManager::GetPlayerSample() {
  return ADataManager::GetString(AB_PLAYER_SAMPLE, "");
}
void KPDataManager::SetPlayerSample(std::string_view sample) {
  ADataManager::SetString(AB_PLAYER_SAMPLE, sample);
}
// Tests for the key, not its content. GetPlayerSample returns an empty string both for no sample
// and for a stored empty one, and this call tells them apart.
bool KPDataManager::HasPlayerSample() {
  return ADataManager::HasKey(AB_PLAYER_SAMPLE);
}
void KPDataManager::DeletePlayerSample() {
  ADataManager::DeleteKey(AB_PLAYER_SAMPLE);
}

// With nothing stored, the default "{}" is an empty JSON object, so the caller gets an empty map.
std::map<std::string, double> KPDataManager::GetKestrelRevenue() {
  return ADataManager::GetObject<std::map<std::string, double>>(KESTREL_REVENUE, "{}");
}
void KPDataManager::SetKestrelRevenue(const std::map<std::string, double>& revenue) {
  ADataManager::SetObject(KESTREL_REVENUE, revenue);
}

std::string KPDataManager::GetLanguage() {
  return ADataManager::GetString(LANGUAGE, DEFAULT_LANGUAGE);
}
void KPDataManager::SetLanguage(std::string_view lang) {
  ADataManager::SetString(LANGUAGE, lang);
}
// GetLanguage falls back to DEFAULT_LANGUAGE, so this is the way to tell a stored language from
// the default.
bool KPDataManager::HasLanguage() {
  return ADataManager::HasKey(LANGUAGE);
}

int KPDataManager::GetInterstitialsNb() {
  return ADataManager::GetInt(INTERSTITIALS_NB, 0);
}
int KPDataManager::GetRewardedsNb() {
  return ADataManager::GetInt(REWARDEDS_NB, 0);
}

// The new total is stored before the milestone check, so it is kept whether or not an event goes
// out.
void KPDataManager::IncrementInterstitialsNb() {
  int n = GetInterstitialsNb() + 1;
  ADataManager::SetInt(INTERSTITIALS_NB, n);
  CheckMmpEvent(n, _interstitialsWatchedMilestones, "_interstitials_watched");
}

void KPDataManager::IncrementRewardedsNb() {
  int n = GetRewardedsNb() + 1;
  ADataManager::SetInt(REWARDEDS_NB, n);
  CheckMmpEvent(n, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

// The level number is compared as given and not stored, so a milestone fires only when that exact
// level is won. The analytics event is logged for wins and losses alike.
void KPDataManager::IncrementLevelPlayed(int level, bool win) {
  if (win) CheckMmpEvent(level, _levelsReachedMilestones, "_level_reached");
  KPManager::LogAnalyticsEvent("kp_level_finished");
}

bool KPDataManager::GetDebugWindowOpened() {
  return ADataManager::GetBool(DEBUG_OPENED, false);
}
void KPDataManager::SetDebugWindowOpened(bool value) {
  ADataManager::SetBool(DEBUG_OPENED, value);
}

// Each event has its own flag, stored under the MMP_EVENT prefix followed by the event name.
bool KPDataManager::IsMmpEventSent(std::string_view name) {
  return ADataManager::GetBool(std::string(MMP_EVENT) + std::string(name), false);
}
void KPDataManager::SetMmpEventSent(std::string_view name, bool value) {
  ADataManager::SetBool(std::string(MMP_EVENT) + std::string(name), value);
}

// Whole seconds since the Unix epoch; the integer division drops the fraction, so 1999 ms gives 1.
int KPDataManager::GetTimestamp() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return static_cast<int>(ms / 1000);
}

// Seconds since the install time that OnCreate stored. It follows the system clock, so setting the
// clock back can make it negative; with no stored time the result is the full current timestamp.
int KPDataManager::GetDiffTimestamp() {
  return GetTimestamp() - ADataManager::GetInt(TIMESTAMP, 0);
}

// Fires only when value equals a milestone, not when it passes one. If 10 is a milestone, value 10
// with "_level_reached" makes the name "10_level_reached", while 11 does nothing. A name already
// sent or already waiting is skipped, so calling again with the same value is harmless.
void KPDataManager::CheckMmpEvent(int value, std::span<const int> milestones,
                                  std::string_view endString) {
  for (int m : milestones) {
    if (value != m) continue;
    std::string name = std::to_string(value) + std::string(endString);
    if (IsMmpEventSent(name)) return;
    std::vector<std::string> pending = GetPendingMmpEvents();
    if (std::find(pending.begin(), pending.end(), name) != pending.end()) return;
    // Analytics gets the event now, even if the send below is refused. The later retry does not
    // log it again, so it is counted once.
    KPManager::LogAnalyticsEvent("kp_" + name);
    if (KPManager::SendMmpEvent(name)) {
      SetMmpEventSent(name, true);
    } else {
      // No attribution service has started yet: marking it sent now would lose it for good.
      pending.push_back(name);
      ADataManager::SetArray(MMP_EVENT_PENDING, pending);
    }
    return;
  }
}

std::vector<std::string> KPDataManager::GetPendingMmpEvents() {
  return ADataManager::GetArray<std::string>(MMP_EVENT_PENDING, "[]");
}

// Retries each waiting name and keeps the refused ones in their order. With a, b and c waiting,
// where a is already marked sent, b goes through and c is refused, only c stays queued.
void KPDataManager::SendPendingMmpEvents() {
  std::vector<std::string> pending = GetPendingMmpEvents();
  if (pending.empty()) return;
  std::vector<std::string> left;
  for (const std::string& name : pending) {
    // Drops a name that has been marked sent since it was queued, so it is not sent twice.
    if (IsMmpEventSent(name)) continue;
    if (KPManager::SendMmpEvent(name))
      SetMmpEventSent(name, true);
    else
      left.push_back(name);
  }
  // The queue is rewritten only after the whole pass. Deleting the key is enough to empty it,
  // since an absent key reads as "[]".
  if (left.empty())
    ADataManager::DeleteKey(MMP_EVENT_PENDING);
  else
    ADataManager::SetArray(MMP_EVENT_PENDING, left);
}

}  // namespace Tarvio::Thornbell
