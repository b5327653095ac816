#pragma once
// The kit's own persistent values (settings, counters, A/B sample, install time, milestone
// marks), every one through ADataManager, and the milestone rule: when a counter reaches one of
// its listed values the named event goes once per install to the attribution services and, as
// "kp_" + name, to the analytics SDK.
//
// The values live in the preference store only, so the accessors are static and work through
// the service (`kpManager()->dataManager()->GetVibration()`) or without it alike.

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class KPDataManager : public BaseManager {
  TARVIO_COMPONENT(KPDataManager)
 public:
  static constexpr std::string_view PLAYER_LAUNCH_COUNT = "KP_PLAYER_LAUNCH_COUNT";
  static constexpr std::string_view PLAYER_GAME_COUNT = "KP_PLAYER_GAME_COUNT";
  static constexpr std::string_view ADVERTISING_ID = "ADVERTISING_ID";
  static constexpr std::string_view VIBRATION = "VIBRATION";
  static constexpr std::string_view SOUNDEFFECT = "SOUNDEFFECT";
  static constexpr std::string_view SOUNDEFFECT_VOLUME = "SOUNDEFFECT_VOLUME";
  static constexpr std::string_view SOUNDMUSIC = "SOUNDMUSIC";
  static constexpr std::string_view SOUNDMUSIC_VOLUME = "SOUNDMUSIC_VOLUME";
  static constexpr std::string_view AB_PLAYER_SAMPLE = "KP_PLAYER_SAMPLE";
  static constexpr std::string_view KESTREL_REVENUE = "KESTREL_REVENUE";
  static constexpr std::string_view LANGUAGE = "LANGUAGE";
  static constexpr std::string_view INTERSTITIALS_NB = "INTERSTITIALS_NB";
  static constexpr std::string_view REWARDEDS_NB = "REWARDEDS_NB";
  static constexpr std::string_view TIMESTAMP = "TIMESTAMP";
  static constexpr std::string_view DEBUG_OPENED = "DEBUG_OPENED";
  static constexpr std::string_view MMP_EVENT = "MMP_EVENT_";
  /// Milestone events reached before an attribution service could take them (a JSON list).
  static constexpr std::string_view MMP_EVENT_PENDING = "MMP_EVENT_PENDING";

  static constexpr bool DEFAULT_VIBRATION = true;
  static constexpr bool DEFAULT_SOUNDEFFECT = true;
  static constexpr bool DEFAULT_SOUNDMUSIC = true;
  static constexpr std::string_view DEFAULT_LANGUAGE = "EN";

  static constexpr std::array<int, 3> _interstitialsWatchedMilestones = {10, 15, 20};
  static constexpr std::array<int, 3> _rewardedsWatchedMilestones = {2, 5, 7};
  static constexpr std::array<int, 17> _levelsReachedMilestones = {
      3, 5, 7, 10, 15, 20, 25, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500};

  static int GetPlayerLaunchCount();
  static void SetPlayerLaunchCount(int amount);
  static void IncrementPlayerLaunchCount();
  static int GetPlayerGameCount();
  static void SetPlayerGameCount(int amount);
  static void IncrementPlayerGameCount();

  static std::string GetAdvertisingId();
  static void SetAdvertisingId(std::string_view id);

  static bool GetVibration();
  static void SetVibration(bool enable);
  /// The effects setting, and only while the effects volume is above 0.
  static bool GetSoundEffect();
  static void SetSoundEffect(bool enable);
  /// Stores the opposite of GetSoundEffect() (so with volume 0 it stores true).
  static void ToggleSoundEffect();
  /// 0..1.
  static float GetSoundEffectVolume();
  static void SetSoundEffectVolume(float volume);
  /// The music setting alone; the music volume is not consulted.
  static bool GetSoundMusic();
  static void SetSoundMusic(bool enable);
  static void ToggleSoundMusic();
  static float GetSoundMusicVolume();
  static void SetSoundMusicVolume(float volume);

  static std::string GetPlayerSample();
  static void SetPlayerSample(std::string_view sample);
  static bool HasPlayerSample();
  static void DeletePlayerSample();

  /// Ad revenue carried over per key; a stored table that is not valid JSON gives an empty one.
  static std::map<std::string, double> GetKestrelRevenue();
  static void SetKestrelRevenue(const std::map<std::string, double>& revenue);

  static std::string GetLanguage();
  static void SetLanguage(std::string_view lang);
  static bool HasLanguage();

  static int GetInterstitialsNb();
  static int GetRewardedsNb();
  /// One more interstitial shown; sends the interstitial milestones.
  static void IncrementInterstitialsNb();
  /// One more rewarded ad shown; sends the rewarded milestones.
  static void IncrementRewardedsNb();
  /// A level ended: a won level numbered as a milestone sends it; every end logs
  /// "kp_level_finished" to analytics.
  static void IncrementLevelPlayed(int level, bool win);

  static bool GetDebugWindowOpened();
  static void SetDebugWindowOpened(bool value);

  static bool IsMmpEventSent(std::string_view name);
  static void SetMmpEventSent(std::string_view name, bool value);

  /// Now, in whole seconds since 1970-01-01 UTC.
  static int GetTimestamp();
  /// Seconds since the install time (GetTimestamp() when none is stored).
  static int GetDiffTimestamp();

  /// When `value` is one of `milestones` and its event (value + endString) was never sent:
  /// logs "kp_" + it to analytics and sends it to the attribution services. It is marked sent
  /// only when an initialised service took it; until then it waits in the store.
  static void CheckMmpEvent(int value, std::span<const int> milestones, std::string_view endString);
  /// Milestones waiting for attribution, in the order they were reached.
  static std::vector<std::string> GetPendingMmpEvents();
  /// Sends the waiting milestones (the attribution services have started); those taken are
  /// marked sent.
  static void SendPendingMmpEvents();

  void OnCreate() override;
};

}  // namespace Tarvio::Thornbell
