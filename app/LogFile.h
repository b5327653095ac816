#pragma once
// The program's log file in the data folder: every log line, the system's own included, with
// the file moved aside to "<name>.1" once it reaches its size limit.

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"

namespace Tarvio::App {

class LogFile {
 public:
  static constexpr const char* kFileName = "tarvio.log";
  static constexpr uintmax_t kDefaultLimit = 5u << 20;  // 5 MB

  /// Appends to `file`; false (and no file) when it cannot be opened.
  bool Open(const std::filesystem::path& file, uintmax_t limit = kDefaultLimit);
  ~LogFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  void Write(const Engine::LogLine& line);
  void Rotate();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  uintmax_t limit_ = kDefaultLimit;
  uintmax_t size_ = 0;
  Engine::Log::SinkId sink_ = 0;
};

}  // namespace Tarvio::App
