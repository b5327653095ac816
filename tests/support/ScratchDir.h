#pragma once
// A fresh, uniquely named folder under the system's temp folder, removed with the object.
// Shared by every test suite that needs files on disk.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Tarvio::Testing {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view label = "test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tarvio-" + std::string(label) + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// Writes `bytes` to `relative` below the folder, creating the folders on the way.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void Write(const std::string& relative, std::string_view text) const {
    Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace Tarvio::Testing
