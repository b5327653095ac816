#pragma once
// Session analytics: one session per stretch of foreground use, with the device and game facts,
// games started, won and lost, named event counters, per-game records, paid ad impressions,
// play time, load time and frame rates with and without a full-screen ad on screen. When the app
// goes to the background or quits, the session is posted as JSON to the publisher's game API
// (through RequestManager's durable outbox); coming back opens a new one.
//
//   hub->analyticsManager()->OnGameStarted(3);
//   hub->analyticsManager()->OnGameFinished(true, R"({"score":12})");
//   hub->analyticsManager()->InterstitialShow();
//   hub->analyticsManager()->AddInterstitialAdData(ad);   // one paid impression

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "kit/analytics/AnalyticsData.h"
#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class AnalyticsManager : public BaseManager {
  TARVIO_COMPONENT(AnalyticsManager)
 public:
  /// Print every change of the session ("DebugSession " + the session as indented JSON).
  static inline bool SHOW_DEBUG = false;
  /// First frames counted as load time.
  static constexpr int TIME_LOAD_NB = 10;
  /// The ad mediation platform and attribution provider names sent with every session.
  static constexpr std::string_view kMediationName = "KESTREL";
  static constexpr std::string_view kMmpName = "PATHMARK";

  // ---- games (from the hub) ----
  void OnGameStarted(int level);
  void OnGameFinished(bool win, const std::string& data);
  /// The game in progress was left without a result (Back from a level): its record keeps
  /// status "START" with its play time set, and nothing is counted as won or lost.
  void OnGameLeft();

  // ---- counters ----
  void AddEvent(const std::string& key, int amount);
  /// "custom_event_<id>" for id 0..63; anything else is refused with an error.
  void AddCustomEvent(int id, int amount);
  void InterstitialShow() { AddEvent("interstitial_show", 1); }
  void InterstitialClick() { AddEvent("interstitial_click", 1); }
  void RewardedShow() { AddEvent("rewarded_show", 1); }
  void RewardedClick() { AddEvent("rewarded_click", 1); }
  void BannerShow() { AddEvent("banner_show", 1); }
  void BannerClick() { AddEvent("banner_click", 1); }

  // ---- paid impressions (from the ads service) ----
  void AddInterstitialAdData(AdData adData);
  void AddRewardedAdData(AdData adData);
  void AddBannerAdData(AdData adData);

  /// How the frame measure learns whether a rewarded ad or an interstitial is on screen; the
  /// ads service installs it. Without one, no full-screen ad is ever on screen.
  void SetFullScreenAdQuery(std::function<bool()> query) { adOnScreen_ = std::move(query); }

  // ---- session ----
  /// The current session, opened on demand.
  SessionData& GetSession();
  bool HasSession() const { return appData_.session != nullptr; }
  void SessionStart();
  void SessionEnd();

  float GetFps() const;
  float GetFpsNoAds() const;
  float GetFpsAds() const;
  /// (game clock now - t) in ms.
  int GetPlaytime(double t) const;
  std::string GetMMP() const;
  std::string GetUrlEmpty(const std::string& path) const;
  /// The app data (with the session) as compact JSON: the body of a post.
  std::string GetAppJson() const;
  /// The session as indented JSON ("null" when there is none).
  std::string GetSessionJson() const;
  void DebugSession() const;
  /// A new random (version 4) GUID, from the operating system's randomness.
  static std::string CreateGUIDV4();

  const AppData& appData() const { return appData_; }
  bool started() const { return onStart_; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void BuildAppData();
  /// Adds one real frame time to the frame measures.
  void CountFrame(float realSeconds);

  bool onStart_ = false;
  AppData appData_;
  int gameD_ = -1;  // index of the open game in the session's games; -1 when none is open
  double gamePlaytime_ = 0;
  double sessionPlaytime_ = 0;
  double timeLoad_ = 0;
  int timeNb_ = 0;
  double fpsNoAdsTime_ = 0;
  int fpsNoAdsNb_ = 0;
  double fpsAdsTime_ = 0;
  int fpsAdsNb_ = 0;
  std::chrono::system_clock::time_point pauseTime;
  bool paused_ = false;
  // The first frame after a return from the background carries the time of the pause (capped
  // by the frame loop): it is left out of the measures instead of subtracting a wall-clock span.
  bool skipNextFrame_ = false;
  std::function<bool()> adOnScreen_;
};

}  // namespace Tarvio::Thornbell
