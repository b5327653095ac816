#pragma once
// A file mapped read-only into memory. Its pages come from the page cache as they are read, and
// ReleasePages() hands them back: the memory of a large file that is read in full once (checked,
// hashed) and afterwards only here and there does not stay in the process's resident set.
//
//   std::string error;
//   std::optional<MappedFile> file = MappedFile::Open(path, 64 << 20, &error);
//   Check(file->data(), file->size());
//   file->ReleasePages();  // later reads fault in just the pages they touch
//
// The file is expected to stay as it is while mapped (game assets): a file cut short under the
// mapping would fault on the lost pages.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Tarvio::Engine {

class MappedFile {
 public:
  /// Maps `file` whole; nullopt, with `error` saying why, when it cannot be opened or read, is
  /// empty, or is larger than `maxBytes`.
  static std::optional<MappedFile> Open(const std::filesystem::path& file, size_t maxBytes,
                                        std::string* error = nullptr);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  /// Drops the pages read so far from memory; the bytes stay readable and come back from the
  /// file on the next read.
  void ReleasePages();

 private:
  MappedFile(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace Tarvio::Engine
