/*
 * Maps the whole of a regular file read-only and owns that mapping until destruction. Open checks
 * type and size before mapping, and closes the descriptor on every path once it has one. Moves
 * hand the mapping over and leave null behind, which is how the destructor and ReleasePages know
 * there is nothing to act on.
 */
#include "platform/render/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Tarvio::Engine {

std::optional<MappedFile> MappedFile::Open(const std::filesystem::path& file, size_t maxBytes,
                                           std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<MappedFile> {
    if (error) *error = why;
    return std::nullopt;
  };
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // mmap refuses a zero length, so empty files are turned away first; the sign test also means the
  // cast only sees positive sizes.
  if (st.st_size <= 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(st.st_size <= 0 ? "empty" : "too large");
  }
  const auto size = static_cast<size_t>(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) return fail(std::strerror(errno));
  return MappedFile(static_cast<const unsigned char*>(p), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // Without this test a self-move would unmap the block and then go on pointing at it.
  if (this != &other) {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

void MappedFile::ReleasePages() {
  // The mapping is private and never written, so its pages are the file's: dropping them loses
  // nothing, and the next read brings them back from the page cache.
  if (data_) ::madvise(const_cast<unsigned char*>(data_), size_, MADV_DONTNEED);
}

}  // namespace Tarvio::Engine
