/*
 * Turns the analytics records into compact JSON text. Each ToJson overload goes through Serialise,
 * which reserves a string, wraps it in a Writer and lets the matching Write overload append the
 * fields. Write for AppData nests the session, which nests the attribution record, the event
 * counters and the lists. The order of the calls in Write is the order of the keys in the output.
 * IndentJson works on finished text, parsing it and printing it again for reading.
 */
#include "kit/analytics/AnalyticsData.h"

#include <charconv>
#include <cmath>

#include "platform/core/Json.h"

namespace Tarvio::Thornbell {
namespace {

// Appends JSON to one growing text. Keys are written by the record code, in declared order.
class Writer {
 public:
  // Keeps a reference, so the string must outlive the Writer.
  explicit Writer(std::string& out) : out_(out) {}

  // One flag is enough for nested objects. Begin sets it so the first key gets no comma; End
  // clears it because the closed object is itself a value in its parent, where the next key needs
  // one. After an empty "events":{} the key "games" is therefore still preceded by a comma.
  void Begin() { out_ += '{'; first_ = true; }
  void End() { out_ += '}'; first_ = false; }

  void Key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    Text(name);
    out_ += ':';
  }

  void Text(std::string_view v) {
    out_ += '"';
    Escape(v);
    out_ += '"';
  }
  // Unset and empty differ in the output: nullopt gives null, an empty string gives "".
  void Text(const OptText& v) {
    if (v)
      Text(std::string_view(*v));
    else
      out_ += "null";
  }
  void Int(long long v) {
    // The longest value, sign included, takes 20 characters, so to_chars cannot run out of room.
    // It writes no terminator, hence the append up to r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  void Number(double v) {
    // JSON has no NaN or infinity; a broken revenue figure is reported as none.
    if (!std::isfinite(v)) v = 0;
    // to_chars gives the shortest text that reads back as the same double, at most 24 characters,
    // and ignores the locale, so the decimal mark is always a point.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  void Bool(bool v) { out_ += v ? "true" : "false"; }

  // Field helpers.
  void F(std::string_view k, std::string_view v) { Key(k); Text(v); }
  // Needed beside the string_view and OptText overloads: a std::string converts to both, and the
  // call would be ambiguous without an exact match.
  void F(std::string_view k, const std::string& v) { Key(k); Text(std::string_view(v)); }
  void F(std::string_view k, const OptText& v) { Key(k); Text(v); }
  void F(std::string_view k, int v) { Key(k); Int(v); }
  // A string literal passed as the value would land here, because pointer to bool is a built-in
  // conversion and wins over string_view. Pass a std::string or a string_view instead.
  void F(std::string_view k, bool v) { Key(k); Bool(v); }
  void F(std::string_view k, double v) { Key(k); Number(v); }

  std::string& out() { return out_; }

 private:
  // Quotes, backslashes and control characters escaped; valid UTF-8 kept as it is; any byte
  // that is not part of valid UTF-8 becomes U+FFFD, so the body is always valid JSON.
  void Escape(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and fail the
    // range tests.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
      unsigned char c = p[i];
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        // Finds the end of a run of plain ASCII, so ordinary text is copied in one append rather
        // than byte by byte.
        size_t j = i + 1;
        while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '"' && p[j] != '\\') ++j;
        out_.append(s.data() + i, j - i);
        i = j;
        continue;
      }
      if (c < 0x80) {
        switch (c) {
          case '"': out_ += "\\\""; break;
          case '\\': out_ += "\\\\"; break;
          case '\n': out_ += "\\n"; break;
          case '\r': out_ += "\\r"; break;
          case '\t': out_ += "\\t"; break;
          case '\b': out_ += "\\b"; break;
          case '\f': out_ += "\\f"; break;
          default:
            out_ += "\\u00";
            out_ += kHex[c >> 4];
            out_ += kHex[c & 15];
        }
        ++i;
        continue;
      }
      size_t len = Utf8Length(p + i, n - i);
      // Just one byte is skipped, so reading resumes at the very next one and valid text after a
      // bad byte survives. A cut-off sequence E2 82 yields two replacement characters.
      if (len == 0) {
        out_ += "\xEF\xBF\xBD";
        ++i;
      } else {
        out_.append(s.data() + i, len);
        i += len;
      }
    }
  }

  // Length of the valid UTF-8 sequence at `p` (no overlongs, no surrogates), or 0.
  static size_t Utf8Length(const unsigned char* p, size_t n) {
    // The bounds test comes first, so a sequence cut off at the end of the text is never read
    // past. The caller guarantees n is at least 1.
    auto cont = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
    unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) return 0;
      // E0 followed by a byte below A0 would encode a value that fits in two bytes; ED followed by
      // A0 or more would be a surrogate.
      if (c == 0xE0 && p[1] < 0xA0) return 0;
      if (c == 0xED && p[1] >= 0xA0) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return 0;
      // The same overlong test for four bytes; the F4 test below keeps values within U+10FFFF.
      if (c == 0xF0 && p[1] < 0x90) return 0;
      if (c == 0xF4 && p[1] >= 0x90) return 0;
      return 4;
    }
    return 0;
  }

  std::string& out_;
  bool first_ = true;
};

void Write(Writer& w, const AdData& a) {
  w.Begin();
  w.F("revenue", a.revenue);
  w.F("country_code", a.country_code);
  w.F("currency", a.currency);
  w.F("network_name", a.network_name);
  w.F("ad_unit_id", a.ad_unit_id);
  w.F("network_placement", a.network_placement);
  w.F("placement", a.placement);
  w.F("creative_id", a.creative_id);
  w.End();
}

void Write(Writer& w, const PathmarkData& d) {
  w.Begin();
  w.F("is_init", d.is_init);
  w.F("advertising_id", d.advertising_id);
  w.F("ad_network", d.ad_network);
  w.F("campaign_id", d.campaign_id);
  w.F("campaign_name", d.campaign_name);
  w.F("site_id", d.site_id);
  w.F("referrer", d.referrer);
  w.F("deferred_deeplink_url", d.deferred_deeplink_url);
  w.F("clicked_pathmark_link", d.clicked_pathmark_link);
  w.F("is_first_session", d.is_first_session);
  w.End();
}

void Write(Writer& w, const GameData& g) {
  w.Begin();
  w.F("level", g.level);
  // Written as a JSON string, not as a nested object: {"score":12} goes out as "{\"score\":12}".
  // Malformed text from the game therefore cannot break the body.
  w.F("data", g.data);
  w.F("status", g.status);
  w.F("playtime", g.playtime);
  w.End();
}

// Array items have no key, so the commas between them are tracked here instead of by the Writer's
// flag. An empty list gives [].
template <class T>
void WriteList(Writer& w, std::string_view key, const std::vector<T>& items) {
  w.Key(key);
  w.out() += '[';
  bool first = true;
  for (const T& item : items) {
    if (!first) w.out() += ',';
    first = false;
    Write(w, item);
  }
  w.out() += ']';
}

void Write(Writer& w, const SessionData& s) {
  w.Begin();
  w.F("key", s.key);
  w.F("is_first", s.is_first);
  w.F("is_consent_flow_shown", s.is_consent_flow_shown);
  w.F("consent_flow_status", s.consent_flow_status);
  w.F("nb_start", s.nb_start);
  w.F("nb_win", s.nb_win);
  w.F("nb_lose", s.nb_lose);
  w.F("playtime", s.playtime);
  w.F("time_load", s.time_load);
  w.F("time_no_ads", s.time_no_ads);
  w.F("time_ads", s.time_ads);
  w.F("fps", s.fps);
  w.F("fps_no_ads", s.fps_no_ads);
  w.F("fps_ads", s.fps_ads);
  w.F("app_tracking_status", s.app_tracking_status);
  w.F("push_notif_status", s.push_notif_status);
  w.Key("pathmark");
  if (s.pathmark)
    Write(w, *s.pathmark);
  else
    w.out() += "null";
  w.F("bundleID", s.bundleID);
  w.F("mmp", s.mmp);
  w.F("mediation", s.mediation);
  w.F("installerName", s.installerName);
  w.F("subplatform", s.subplatform);
  w.Key("events");
  w.Begin();
  // The map is sorted, so counters go out in name order. Their names come from callers and are
  // escaped by Key like other text.
  for (const auto& [name, count] : s.events) {
    w.Key(name);
    w.Int(count);
  }
  w.End();
  WriteList(w, "games", s.games);
  WriteList(w, "ads_interstitial", s.ads_interstitial);
  WriteList(w, "ads_rewarded", s.ads_rewarded);
  WriteList(w, "ads_banner", s.ads_banner);
  w.End();
}

void Write(Writer& w, const AppData& a) {
  w.Begin();
  w.F("device_key", a.device_key);
  w.F("device_platform", a.device_platform);
  w.F("device_advertising_id", a.device_advertising_id);
  w.F("device_model", a.device_model);
  w.F("device_os_version", a.device_os_version);
  w.F("device_memory_size", a.device_memory_size);
  w.F("device_processor_count", a.device_processor_count);
  w.F("device_processor_frequency", a.device_processor_frequency);
  w.F("device_processor_type", a.device_processor_type);
  w.F("game_key", a.game_key);
  w.F("game_version", a.game_version);
  w.F("game_ab_testing", a.game_ab_testing);
  w.F("sdk_version", a.sdk_version);
  w.Key("session");
  if (a.session)
    Write(w, *a.session);
  else
    w.out() += "null";
  w.End();
}

template <class T>
std::string Serialise(const T& record, size_t reserve) {
  std::string out;
  out.reserve(reserve);
  Writer w(out);
  Write(w, record);
  return out;
}

}  // namespace

std::string ToJson(const AdData& ad) { return Serialise(ad, 256); }
std::string ToJson(const PathmarkData& data) { return Serialise(data, 256); }
std::string ToJson(const GameData& game) { return Serialise(game, 96); }
std::string ToJson(const SessionData& session) {
  // An estimate to avoid regrowth, not a limit. Two games and three impressions reserve 1024 + 160
  // + 600 = 1784 bytes.
  return Serialise(session, 1024 + 80 * session.games.size() +
                                200 * (session.ads_interstitial.size() +
                                       session.ads_rewarded.size() + session.ads_banner.size()));
}
std::string ToJson(const AppData& app) {
  size_t reserve = 1536;
  if (app.session)
    reserve += 80 * app.session->games.size() +
               200 * (app.session->ads_interstitial.size() + app.session->ads_rewarded.size() +
                      app.session->ads_banner.size());
  return Serialise(app, reserve);
}

std::string IndentJson(const std::string& compact) {
  // The last argument turns exceptions off: text that does not parse gives a discarded value, and
  // the input is then returned unchanged.
  auto parsed = Engine::OrderedJson::parse(compact, nullptr, false);
  if (parsed.is_discarded()) return compact;
  return parsed.dump(2);
}

}  // namespace Tarvio::Thornbell
