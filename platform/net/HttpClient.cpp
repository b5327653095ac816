/*
 * Runs HTTP requests through one libcurl multi handle without waiting for the answers. Send checks
 * a request, packs it into a Transfer and adds it to the handle; Poll moves transfers forward,
 * turns ended ones into Finished entries and then runs their callbacks. Requests that fail inside
 * Send go into the same finished list, so callbacks run from Poll alone. Poll must therefore be
 * called repeatedly, from the thread that uses the client, as nothing here takes a lock.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/core/SharedLibrary.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/WebAddress.h"

namespace Tarvio::Engine {
namespace {

constexpr double kDefaultTimeoutSeconds = 30.0;
// Seven days is 604,800,000 ms, which still fits a 32-bit long when Send converts it.
constexpr double kMaxTimeoutSeconds = 7 * 24 * 3600.0;

// A CR or LF inside a header would end it early and let the rest pass as further headers.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool SameNameNoCase(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() &&
         std::equal(lower.begin(), lower.end(), name.begin(), [](char l, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == l;
         });
}

// Owns what curl points to during one request: the body, header list and error buffer aren't
// copied by curl. Hence it can't be copied and lives behind a unique_ptr, whose move leaves the
// address unchanged.
struct Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string answer;
  size_t maxBytes = 0;
  bool tooLarge = false;
  HttpCallback onDone;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

}  // namespace

struct HttpClient::Impl {
  struct Finished {
    HttpRequestId id;
    HttpCallback onDone;
    HttpResponse response;
  };

  CURLM* multi = nullptr;
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> live;  // added to `multi`
  std::vector<Finished> finished;                                     // waiting for their callback
  HttpRequestId nextId = 1;
  bool polling = false;
  bool* destroyedFlag = nullptr;  // set while Poll() runs callbacks

  ~Impl() {
    if (destroyedFlag) *destroyedFlag = true;
    // Each easy handle has to leave the multi handle before its Transfer frees it, and the multi
    // handle goes last.
    for (auto& [id, t] : live) curl_multi_remove_handle(multi, t->easy);
    live.clear();
    if (multi) curl_multi_cleanup(multi);
  }

  // Queues the failure instead of calling back at once, so the caller has the id before the
  // callback runs.
  void Fail(HttpRequestId id, HttpCallback onDone, std::string error) {
    HttpResponse r;
    r.result = HttpResult::ConnectionError;
    r.error = std::move(error);
    finished.push_back({id, std::move(onDone), std::move(r)});
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Subtracting avoids overflow in a sum, and the stored size never exceeds maxBytes. With a
    // limit of 100 and 90 held, 11 more bytes stop the transfer.
    if (n > t->maxBytes - t->answer.size()) {
      t->tooLarge = true;
      return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    // An exception must not travel through curl's C code, so running out of memory ends the
    // transfer instead.
    try {
      t->answer.append(data, n);
    } catch (...) {
      return 0;
    }
    return n;
  }

  static HttpResponse Outcome(Transfer& t, CURLcode code) {
    HttpResponse r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    // Tested first because the abort from OnData arrives as a plain write error, which would hide
    // the reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.result = HttpResult::ConnectionError;
      r.error = "answer larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
      r.result = HttpResult::ConnectionError;
      r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    } else if (r.status >= 400) {
      r.result = HttpResult::ProtocolError;
      r.error = "HTTP " + std::to_string(r.status);
      // An error answer keeps its body, unlike a failed connection, so the caller can read what
      // the server said.
      r.text = std::move(t.answer);
    } else {
      r.result = HttpResult::Success;
      r.text = std::move(t.answer);
    }
    return r;
  }
};

// libcurl is loaded, and the multi handle made, by the first request that gets as far as
// needing them: a run that sends nothing never maps the library.
HttpClient::HttpClient(HttpOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::Preload() {
  PreloadInBackground(&LoadCurl);
}

HttpRequestId HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                               HttpCallback onDone) {
  return Send({HttpMethod::Post, std::move(url), std::move(body), std::move(headers)},
              std::move(onDone));
}

HttpRequestId HttpClient::Get(std::string url, HttpHeaders headers, HttpCallback onDone) {
  return Send({HttpMethod::Get, std::move(url), {}, std::move(headers)}, std::move(onDone));
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback onDone) {
  Impl& m = *impl_;
  HttpRequestId id = m.nextId++;
  // Checked before curl is loaded, so a bad address costs no library load.
  if (!IsWebAddress(request.url)) {
    m.Fail(id, std::move(onDone), "not an http or https address");
    return id;
  }
  if (!m.multi) {
    std::string why;
    if (LoadCurl(&why)) m.multi = curl_multi_init();
    if (!m.multi) {
      m.Fail(id, std::move(onDone),
             "HTTP is unavailable: " + (why.empty() ? "libcurl did not initialise" : why));
      return id;
    }
  }

  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->maxBytes = options_.maxAnswerBytes;
  t->body = std::move(request.body);
  bool hasExpect = false;
  bool hasContentType = false;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
        name.find(':') != std::string::npos) {
      m.Fail(id, std::move(onDone), "bad request header name or value: \"" + name + "\"");
      return id;
    }
    hasExpect = hasExpect || SameNameNoCase(name, "expect");
    hasContentType = hasContentType || SameNameNoCase(name, "content-type");
    // "Name;" is curl's way to send a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* grown = curl_slist_append(t->headers, line.c_str());
    if (!grown) {
      m.Fail(id, std::move(onDone), "out of memory");
      return id;
    }
    t->headers = grown;
  }
  // curl would otherwise wait for "100 Continue" before sending a body over 1 KB, and label a
  // body without a type as a form, which servers parse (and cap) as one.
  if (!hasExpect) {
    if (curl_slist* grown = curl_slist_append(t->headers, "Expect:")) t->headers = grown;
  }
  if (!hasContentType && request.method == HttpMethod::Post) {
    if (curl_slist* grown = curl_slist_append(t->headers, "Content-Type: application/octet-stream"))
      t->headers = grown;
  }

  CURL* e = t->easy = curl_easy_init();
  if (!e) {
    m.Fail(id, std::move(onDone), "out of memory");
    return id;
  }
  // Zero, negative and NaN timeouts fail the test and take the default.
  double timeout = request.timeoutSeconds > 0 ? std::min(request.timeoutSeconds, kMaxTimeoutSeconds)
                                              : kDefaultTimeoutSeconds;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With redirects off, a 302 is handed back as it came, and Outcome counts it as Success because
  // it is below 400.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caBundle.c_str());
  // Refuses early when the server announces a larger size; OnData covers answers that announce
  // none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxAnswerBytes));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Tarvio");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (request.method == HttpMethod::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The explicit length lets the body hold zero bytes; curl reads it from t->body, which must
    // stay unchanged until the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
    m.Fail(id, std::move(onDone), "could not start the request");
    return id;
  }
  // The callback moves only now, as the failure paths above still need it.
  t->onDone = std::move(onDone);
  m.live.emplace(id, std::move(t));
  return id;
}

// The callback of a cancelled request doesn't run. False means the id is unknown or its callback
// has already started, since Poll drops the entry before calling.
bool HttpClient::Cancel(HttpRequestId id) {
  Impl& m = *impl_;
  if (auto it = m.live.find(id); it != m.live.end()) {
    curl_multi_remove_handle(m.multi, it->second->easy);
    m.live.erase(it);
    return true;
  }
  auto it = std::find_if(m.finished.begin(), m.finished.end(),
                         [id](const Impl::Finished& f) { return f.id == id; });
  if (it == m.finished.end()) return false;
  m.finished.erase(it);
  return true;
}

void HttpClient::CancelAll() {
  Impl& m = *impl_;
  for (auto& [id, t] : m.live) curl_multi_remove_handle(m.multi, t->easy);
  m.live.clear();
  m.finished.clear();
}

size_t HttpClient::pending() const {
  return impl_->live.size() + impl_->finished.size();
}

void HttpClient::Wait(double maxSeconds) {
  Impl& m = *impl_;
  if (m.live.empty() || !m.multi || !(maxSeconds > 0)) return;
  // Rounds to whole milliseconds, and the call below waits at least one: 0.0001 s gives 0 and is
  // raised to 1.
  const int ms = static_cast<int>(std::min(maxSeconds, 60.0) * 1000.0 + 0.5);
  curl_multi_poll(m.multi, nullptr, 0, std::max(ms, 1), nullptr);
}

void HttpClient::Poll() {
  Impl& m = *impl_;
  if (m.polling) return;
  m.polling = true;

  if (!m.live.empty()) {
    int running = 0;
    curl_multi_perform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      // Read before the handle is removed, which invalidates msg.
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(m.multi, msg->easy_handle);
      auto it = m.live.find(t->id);
      m.finished.push_back({t->id, std::move(t->onDone), Impl::Outcome(*t, code)});
      m.live.erase(it);
    }
  }

  if (m.finished.empty()) {
    m.polling = false;
    return;
  }
  // Callbacks may send (those wait for the next Poll), cancel, or destroy the client.
  std::vector<HttpRequestId> due;
  due.reserve(m.finished.size());
  // Taking the ids first keeps requests that fail inside a callback for the next Poll. Each is
  // looked up again because callbacks may change the list.
  for (const auto& f : m.finished) due.push_back(f.id);
  bool destroyed = false;
  m.destroyedFlag = &destroyed;
  for (HttpRequestId id : due) {
    auto it = std::find_if(m.finished.begin(), m.finished.end(),
                           [id](const Impl::Finished& f) { return f.id == id; });
    if (it == m.finished.end()) continue;  // cancelled by an earlier callback
    // Moved out and erased before the call, so the callback can change the list without touching
    // this entry.
    Impl::Finished f = std::move(*it);
    m.finished.erase(it);
    if (!f.onDone) continue;
    try {
      f.onDone(f.response);
    } catch (...) {
      // Resets the state so that later polls work; callbacks not yet run stay queued for the next
      // one.
      if (!destroyed) {
        m.destroyedFlag = nullptr;
        m.polling = false;
      }
      throw;
    }
    // The client and `m` are gone here, so nothing of theirs may be touched.
    if (destroyed) return;
  }
  m.destroyedFlag = nullptr;
  m.polling = false;
}

}  // namespace Tarvio::Engine
