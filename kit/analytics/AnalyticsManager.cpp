/*
 * Gathers one stretch of use into appData_.session and posts it when the stretch ends. OnStart
 * fills the device and game facts and opens a session; game, event and ad calls add to it; a pause
 * or quit runs SessionEnd, which completes the figures, hands the JSON to RequestManager and drops
 * the session. gameD_ indexes the session's games, so it must go back to -1 whenever the session
 * is dropped. Frame and load totals belong to this object and are not reset between sessions, so
 * each post carries them as accumulated so far.
 */
#include "kit/analytics/AnalyticsManager.h"

#include <cmath>

#include "kit/analytics/ABTestingManager.h"
#include "kit/analytics/RequestManager.h"
#include "kit/attribution/MmpManager.h"
#include "kit/attribution/PathmarkManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Uuid.h"

namespace Tarvio::Thornbell {

namespace {

// Nearest integer, ties to even.
int RoundEven(double v) {
  // nearbyint follows the current rounding mode, which is to even by default: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int>(std::nearbyint(v));
}

float Rate(int frames, double seconds) {
  // No frames or no time gives 0 instead of a division by zero. Otherwise 120 frames in 2.02 s are
  // 59.4, reported as 59.
  if (frames <= 0 || seconds <= 0) return 0.0f;
  return static_cast<float>(std::nearbyint(static_cast<double>(frames) / seconds));
}

}  // namespace

void AnalyticsManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] AnalyticsManager created before the hub; not registered");
}

void AnalyticsManager::OnStart() {
  BuildAppData();
  SessionStart();
  // Set last: until then OnApplicationPause does nothing, so an early pause or resume cannot end
  // or open a session before the facts are filled in.
  onStart_ = true;
}

void AnalyticsManager::BuildAppData() {
  KPManager* hub = kpManager();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  const Engine::DeviceInfo& info = Engine::Device::Of(world()).info();
  appData_.device_key = config ? config->deviceKey() : std::string();
  appData_.device_platform = static_cast<int>(RequestManager::e_Platforms::Android);
  appData_.device_advertising_id = KPDataManager::GetAdvertisingId();
  appData_.device_model = info.deviceModel;
  appData_.device_os_version = info.operatingSystem;
  appData_.device_memory_size = info.systemMemorySize;
  appData_.device_processor_count = info.processorCount;
  appData_.device_processor_frequency = info.processorFrequency;
  appData_.device_processor_type = info.processorType;
  appData_.game_key = config ? config->gameKpId : std::string();
  appData_.game_version = info.appVersion;
  ABTestingManager* ab = hub ? hub->abTestingManager() : nullptr;
  // GetPlayerSample draws and stores a sample if the player has none, so this call can be the one
  // that fixes the group.
  appData_.game_ab_testing = ab ? ab->GetPlayerSample() : std::string();
  appData_.sdk_version = std::string(KPConfig::VERSION);
}

// ---- session ----------------------------------------------------------------------------------

SessionData& AnalyticsManager::GetSession() {
  if (!appData_.session) {
    auto s = std::make_unique<SessionData>();
    // Game-clock start of the session; SessionEnd measures the play time from it.
    sessionPlaytime_ = world().time().time;
    s->key = CreateGUIDV4();
    const Engine::DeviceInfo& info = Engine::Device::Of(world()).info();
    s->bundleID = info.bundleIdentifier;
    s->mmp = GetMMP();
    s->mediation = std::string(kMediationName);
    s->installerName = info.installerName;
    s->subplatform = "Google";
    appData_.session = std::move(s);
  }
  KPManager* hub = kpManager();
  MmpManager* mmp = hub ? hub->mmpManager() : nullptr;
  PathmarkManager* pathmark = mmp ? mmp->pathmarkManager() : nullptr;
  // Linked again on each call, not just at opening, so an attribution service that registers later
  // still reaches the open session.
  appData_.session->pathmark = pathmark ? pathmark->pathmarkData() : nullptr;
  return *appData_.session;
}

void AnalyticsManager::SessionStart() {
  // Does nothing while a session is open, so a resume without a preceding pause does not replace
  // it.
  if (appData_.session) return;
  GetSession();
  DebugSession();
}

void AnalyticsManager::SessionEnd() {
  if (!appData_.session) return;
  SessionData& s = *appData_.session;
  // Read again because the stored id may have changed since BuildAppData.
  appData_.device_advertising_id = KPDataManager::GetAdvertisingId();
  KPManager* hub = kpManager();
  s.is_first = hub && hub->IsFirstTimeAppLaunched();
  s.is_consent_flow_shown = false;
  s.consent_flow_status = 0;
  s.playtime = GetPlaytime(sessionPlaytime_);
  s.time_load = RoundEven(timeLoad_);
  s.time_ads = RoundEven(fpsAdsTime_);
  s.time_no_ads = RoundEven(fpsNoAdsTime_);
  s.fps = static_cast<int>(GetFps());
  s.fps_ads = static_cast<int>(GetFpsAds());
  s.fps_no_ads = static_cast<int>(GetFpsNoAds());
  // Set to empty texts, which go out as "" where an unset value would be null.
  s.app_tracking_status = "";
  s.push_notif_status = "";
  // A play time of 0 marks a last game that is still running; gamePlaytime_ still holds its start.
  // Finished and left games already have their time.
  if (!s.games.empty() && s.games.back().playtime == 0)
    s.games.back().playtime = GetPlaytime(gamePlaytime_);
  if (RequestManager* requests = hub ? hub->requestManager() : nullptr)
    requests->SendDurablePost(GetUrlEmpty("session"), GetAppJson());
  else
    Engine::Log::Error("[Thornbell] No RequestManager: the session is not posted");
  DebugSession();
  appData_.session.reset();
  // The index would otherwise point into a list that is gone. A game cut off by a pause is not
  // resumed: OnGameFinished for it then returns without counting.
  gameD_ = -1;
}

void AnalyticsManager::OnApplicationPause(bool paused) {
  if (!onStart_) return;
  if (paused) {
    // A repeated pause is ignored, so pauseTime keeps the first moment.
    if (paused_) return;
    SessionEnd();
    pauseTime = std::chrono::system_clock::now();
    paused_ = true;
    return;
  }
  SessionStart();
  // Only a real return from the background has a frame to leave out.
  if (paused_) skipNextFrame_ = true;
  paused_ = false;
}

void AnalyticsManager::OnApplicationQuit() {
  BaseManager::OnApplicationQuit();
  // If a pause has already closed the session, SessionEnd finds none and posts nothing more.
  SessionEnd();
}

// ---- frames -----------------------------------------------------------------------------------

void AnalyticsManager::OnUpdate() {
  // Unscaled time, so slowing or stopping the game clock does not distort the frame rates.
  CountFrame(world().time().unscaledDeltaTime);
}

// Puts each frame in one place: load time, left out, with an ad or without. Ten first frames of
// 0.1 s make timeLoad_ 1.0 s and count towards no rate.
void AnalyticsManager::CountFrame(float realSeconds) {
  if (timeNb_ < TIME_LOAD_NB) {
    timeLoad_ += realSeconds;
    ++timeNb_;
    return;
  }
  if (skipNextFrame_) {
    skipNextFrame_ = false;
    return;
  }
  // The query is tested before the call because calling an empty std::function throws.
  if (adOnScreen_ && adOnScreen_()) {
    fpsAdsTime_ += realSeconds;
    ++fpsAdsNb_;
  } else {
    fpsNoAdsTime_ += realSeconds;
    ++fpsNoAdsNb_;
  }
}

float AnalyticsManager::GetFps() const {
  // Divides the summed frames by the summed time rather than averaging the two rates. 100 frames
  // in 2 s and 300 in 5 s give 400 / 7, so 57, where the average of 50 and 60 would be 55.
  return Rate(fpsAdsNb_ + fpsNoAdsNb_, fpsAdsTime_ + fpsNoAdsTime_);
}
float AnalyticsManager::GetFpsNoAds() const {
  return Rate(fpsNoAdsNb_, fpsNoAdsTime_);
}
float AnalyticsManager::GetFpsAds() const {
  return Rate(fpsAdsNb_, fpsAdsTime_);
}

int AnalyticsManager::GetPlaytime(double t) const {
  // Seconds to milliseconds, with the fraction cut off: 10.0 to 12.5 gives 2500. An int holds a
  // little over 24 days.
  return static_cast<int>((world().time().time - t) * 1000.0);
}

// ---- games and counters -------------------------------------------------------------------------

void AnalyticsManager::OnGameStarted(int level) {
  SessionData& s = GetSession();
  // A game still open when the next one starts gets its play time but keeps status "START" and its
  // place in nb_start.
  if (gameD_ >= 0) s.games[gameD_].playtime = GetPlaytime(gamePlaytime_);
  GameData game;
  game.level = level;
  gamePlaytime_ = world().time().time;
  s.games.push_back(std::move(game));
  // An index rather than a pointer, since a later push_back may move the records.
  gameD_ = static_cast<int>(s.games.size()) - 1;
  ++s.nb_start;
  DebugSession();
}

void AnalyticsManager::OnGameFinished(bool win, const std::string& data) {
  if (gameD_ < 0 || !appData_.session) return;
  SessionData& s = *appData_.session;
  GameData& game = s.games[gameD_];
  game.data = data;
  game.playtime = GetPlaytime(gamePlaytime_);
  // nb_start holds the games without a result, not all starts: three started and two finished
  // leave 1.
  --s.nb_start;
  if (win) {
    game.status = "WIN";
    ++s.nb_win;
  } else {
    game.status = "LOSE";
    ++s.nb_lose;
  }
  gameD_ = -1;
  DebugSession();
}

void AnalyticsManager::OnGameLeft() {
  // Nothing to close without an open game. Otherwise nb_start stays as it is, so a game that was
  // left still counts there.
  if (gameD_ < 0 || !appData_.session) return;
  appData_.session->games[gameD_].playtime = GetPlaytime(gamePlaytime_);
  gameD_ = -1;
  DebugSession();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
  SessionData& s = GetSession();
  // A new key starts at 0, so amounts of 1 and then 2 give 3.
  s.events[key] += amount;
  DebugSession();
}

void AnalyticsManager::AddCustomEvent(int id, int amount) {
  // Checked before AddEvent, so a refused id neither opens a session nor adds a counter.
  if (id < 0 || id > 63) {
    Engine::Log::Error(
        "[Analytics Manager] The custom event ID  you are trying to send is out of bounds. "
        "Please have it between 0 and 63 included");
    return;
  }
  AddEvent("custom_event_" + std::to_string(id), amount);
}

void AnalyticsManager::AddInterstitialAdData(AdData adData) {
  GetSession().ads_interstitial.push_back(std::move(adData));
  DebugSession();
}
void AnalyticsManager::AddRewardedAdData(AdData adData) {
  GetSession().ads_rewarded.push_back(std::move(adData));
  DebugSession();
}
void AnalyticsManager::AddBannerAdData(AdData adData) {
  GetSession().ads_banner.push_back(std::move(adData));
  DebugSession();
}

// ---- texts ------------------------------------------------------------------------------------

std::string AnalyticsManager::GetMMP() const {
  KPManager* hub = kpManager();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  // Empty when attribution is disabled or there is no configuration.
  return config && config->attributionEnabled ? std::string(kMmpName) : std::string();
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& path) const {
  return RequestManager::GetUrlEmptyStatic("analytics/" + path, false);
}

std::string AnalyticsManager::GetAppJson() const {
  return ToJson(appData_);
}

std::string AnalyticsManager::GetSessionJson() const {
  return appData_.session ? IndentJson(ToJson(*appData_.session)) : std::string("null");
}

void AnalyticsManager::DebugSession() const {
  // The flag is tested first, so no JSON is built on each change while it is off.
  if (SHOW_DEBUG) Engine::Log::Info("DebugSession " + GetSessionJson());
}

std::string AnalyticsManager::CreateGUIDV4() {
  return Engine::NewUuidV4();
}

}  // namespace Tarvio::Thornbell
