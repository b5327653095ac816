/*
 * Sends each log line to stderr and, with its text unchanged, to every attached sink, all through
 * one process-wide state. The level and the switch gate stderr alone, so sinks also get the lines
 * it drops. A capture is itself a sink, attached from its construction to its destruction.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Tarvio::Engine {

namespace {
struct LogState {
  LogLevel stderrLevel = LogLevel::Info;
  bool stderrEnabled = true;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(const LogLine&)>>> sinks;
};
// Built on first use, so static initialisers elsewhere can already log.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (s.stderrEnabled && level >= s.stderrLevel) {
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a null, so the precision bounds the read.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  if (s.sinks.empty()) return;
  LogLine line{level, std::string(text)};
  // A sink may remove itself while being called: walk a copy of the ids.
  auto sinks = s.sinks;
  // A sink added during this loop first sees the next line; one removed by an earlier sink still
  // gets this one.
  for (auto& [id, fn] : sinks) fn(line);
}

void Log::SetStderrLevel(LogLevel level) {
  State().stderrLevel = level;
}
void Log::SetStderrEnabled(bool enabled) {
  State().stderrEnabled = enabled;
}

Log::SinkId Log::AddSink(std::function<void(const LogLine&)> sink) {
  LogState& s = State();
  // Ids are not reused, so removing a stale one leaves later sinks alone.
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(SinkId id) {
  auto& v = State().sinks;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

// The sink holds this, so the object must stay in place.
LogCapture::LogCapture() : id_(Log::AddSink([this](const LogLine& l) { lines_.push_back(l); })) {}
LogCapture::~LogCapture() {
  Log::RemoveSink(id_);
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::ContainsFragment(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace Tarvio::Engine
