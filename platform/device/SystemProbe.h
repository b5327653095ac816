#pragma once
// Readers of the Linux system files behind Device, kept apart as plain text parsers so any
// machine's files (or broken ones) can be fed to them. Missing or malformed entries give empty
// text or 0; nothing here throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tarvio::Engine {

struct CpuDescription {
  std::string type;  // "model name", else the ARM "Hardware"/"Processor" line; empty if none
  int mhz = 0;       // highest "cpu MHz" seen, rounded; 0 if none
};

/// /proc/cpuinfo text.
CpuDescription ParseCpuInfo(std::string_view text);
/// MemTotal of /proc/meminfo text in MB (1024 × 1024 bytes); 0 if absent.
int ParseMemTotalMb(std::string_view text);
/// PRETTY_NAME of /etc/os-release text, else NAME and VERSION; quotes and escapes removed.
std::string ParseOsReleaseName(std::string_view text);

struct DeviceLanguage {
  std::string name;  // English name ("French", "Serbo-Croatian"), or "Unknown"
  std::string code;  // ISO 639-1 code ("fr"); empty when unknown
};

/// The language of a POSIX locale name ("fr_FR.UTF-8", "pt_BR@euro", "de"). "C", "POSIX" and
/// unlisted languages give "Unknown".
DeviceLanguage LanguageFromLocale(std::string_view locale);
/// The user's message language as the C library picks it: LC_ALL, else LC_MESSAGES, else LANG;
/// a non-C locale gives way to the first entry of LANGUAGE (GNU's priority list).
DeviceLanguage LanguageFromEnvironment();

/// The file's text, or nullopt when it cannot be read; at most `maxBytes` are read.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file,
                                         size_t maxBytes = 1u << 20);

}  // namespace Tarvio::Engine
