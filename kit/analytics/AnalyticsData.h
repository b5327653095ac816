#pragma once
// The records of an analytics post. Each writes itself field by field, in a fixed order, under
// its own names: unset texts as null, numbers as JSON numbers, the event counters as an object
// and the lists as arrays. The writer is our own rather than the shared JSON value type, so the
// key order is the declared one and a session with many records serialises in microseconds.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tarvio::Thornbell {

/// A text that may be unset (written as null).
using OptText = std::optional<std::string>;

/// One paid ad impression.
struct AdData {
  double revenue = 0;  // US dollars
  OptText country_code;
  OptText currency;  // left null
  OptText network_name;
  OptText ad_unit_id;
  OptText network_placement;
  OptText placement;
  OptText creative_id;
};

/// The attribution data of this run, filled from the deferred deep-link answer.
struct PathmarkData {
  bool is_init = false;
  OptText advertising_id;
  OptText ad_network;
  OptText campaign_id;
  OptText campaign_name;
  OptText site_id;
  OptText referrer;
  OptText deferred_deeplink_url;
  bool clicked_pathmark_link = false;
  bool is_first_session = false;
};

/// One game (level attempt) of a session.
struct GameData {
  int level = 0;
  std::string data = "{}";  // the JSON text the game passed at the end of the level
  std::string status = "START";
  int playtime = 0;  // ms of game-clock time; 0 while the game runs
};

struct SessionData {
  std::string key;
  bool is_first = false;
  bool is_consent_flow_shown = false;
  int consent_flow_status = 0;
  int nb_start = 0;
  int nb_win = 0;
  int nb_lose = 0;
  int playtime = 0;  // ms
  int time_load = 0;    // s
  int time_no_ads = 0;  // s
  int time_ads = 0;     // s
  int fps = 0;
  int fps_no_ads = 0;
  int fps_ads = 0;
  OptText app_tracking_status;
  OptText push_notif_status;
  /// Shared with the attribution service: the same record for every session.
  std::shared_ptr<const PathmarkData> pathmark;
  std::string bundleID;
  std::string mmp;
  std::string mediation;
  std::string installerName;
  std::string subplatform;
  std::map<std::string, int> events;
  std::vector<GameData> games;
  std::vector<AdData> ads_interstitial;
  std::vector<AdData> ads_rewarded;
  std::vector<AdData> ads_banner;
};

/// The body of every post.
struct AppData {
  std::string device_key;
  int device_platform = 2;
  std::string device_advertising_id;
  std::string device_model;
  std::string device_os_version;
  int device_memory_size = 0;
  int device_processor_count = 0;
  int device_processor_frequency = 0;
  std::string device_processor_type;
  std::string game_key;
  std::string game_version;
  std::string game_ab_testing;
  std::string sdk_version;
  std::unique_ptr<SessionData> session;
};

/// Compact JSON text of each record.
std::string ToJson(const AdData& ad);
std::string ToJson(const PathmarkData& data);
std::string ToJson(const GameData& game);
std::string ToJson(const SessionData& session);
std::string ToJson(const AppData& app);

/// `compact` (a JSON text) with two-space indentation and its key order kept.
std::string IndentJson(const std::string& compact);

}  // namespace Tarvio::Thornbell
