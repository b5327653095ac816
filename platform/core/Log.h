#pragma once
// Engine log: info, warning and error lines to stderr and to any attached sinks. Message texts
// are passed through exactly, so tests can compare the system's fixed log lines.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarvio::Engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Lines below this level are not written to stderr (sinks still see every line).
  static void SetStderrLevel(LogLevel level);
  static void SetStderrEnabled(bool enabled);

  using SinkId = int;
  static SinkId AddSink(std::function<void(const LogLine&)> sink);
  static void RemoveSink(SinkId id);
};

/// Collects every line logged while it lives; what tests read.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True when some line of `level` (any level when omitted) equals `text` exactly.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  /// True when some line contains `fragment`.
  bool ContainsFragment(std::string_view fragment) const;
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  Log::SinkId id_;
};

}  // namespace Tarvio::Engine
