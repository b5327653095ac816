/*
 * Appends each line that the log sink receives to one file, flushing as it goes. Open measures the
 * file once; after that Write keeps the size as a running count of bytes and calls Rotate when the
 * count reaches the limit.
 */
#include "app/LogFile.h"

#include <system_error>

namespace Tarvio::App {

namespace fs = std::filesystem;

bool LogFile::Open(const fs::path& file, uintmax_t limit) {
  path_ = file;
  limit_ = limit;
  std::error_code ec;
  size_ = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
  if (ec) size_ = 0;
  // Rotate leaves file_ open, so a file already at the limit skips the append open below.
  if (size_ >= limit_) Rotate();
  if (!file_) file_ = std::fopen(file.c_str(), "ab");
  if (!file_) return false;
  sink_ = Engine::Log::AddSink([this](const Engine::LogLine& line) { Write(line); });
  return true;
}

LogFile::~LogFile() {
  // The sink captures this, so it goes before the file closes.
  if (sink_) Engine::Log::RemoveSink(sink_);
  if (file_) std::fclose(file_);
}

void LogFile::Rotate() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  fs::path old = path_;
  old += ".1";
  std::error_code ec;
  fs::rename(path_, old, ec);  // replaces the previous old file
  file_ = std::fopen(path_.c_str(), "wb");
  size_ = 0;
}

void LogFile::Write(const Engine::LogLine& line) {
  if (!file_) return;
  const char* prefix = line.level == Engine::LogLevel::Error
                           ? "error: "
                           : (line.level == Engine::LogLevel::Warning ? "warning: " : "");
  int n = std::fprintf(file_, "%s%s\n", prefix, line.text.c_str());
  if (n > 0) size_ += static_cast<uintmax_t>(n);
  std::fflush(file_);
  if (size_ >= limit_) Rotate();
}

}  // namespace Tarvio::App
