#pragma once
// Shared pieces of the fuzz targets: a scratch folder per process (on tmpfs when there is one)
// and writing an input there as a file, for the readers whose real input is a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace Tarvio::Fuzz {

inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("tarvio_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline std::filesystem::path WriteInput(const std::filesystem::path& relative, const uint8_t* data,
                                        size_t size) {
  std::filesystem::path file = ScratchDir() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

/// Writes an input as the only file of its folder: whatever the last input left there (a
/// database's journal, a temporary file) is gone first, so each run starts from the input alone.
inline std::filesystem::path WriteInputAlone(const std::filesystem::path& relative,
                                             const uint8_t* data, size_t size) {
  std::error_code ec;
  std::filesystem::remove_all(ScratchDir() / relative.parent_path(), ec);
  return WriteInput(relative, data, size);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace Tarvio::Fuzz
