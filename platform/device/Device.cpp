/*
 * Describes the Linux machine the program runs on, keeps identifiers in small files, answers
 * requests for the advertising identifier and hands web addresses to an external program. The
 * description is read once, at construction, from /proc, /sys, os-release and system calls, each
 * source with a fallback. Advertising requests only queue a callback; Poll delivers the answer, so
 * Poll has to keep being called for callbacks to run. Poll also collects finished opener
 * processes, whose ids OpenUrl and ReapOpeners share through openers_.
 */
#include "platform/device/Device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/SystemProbe.h"
#include "platform/device/Uuid.h"
#include "platform/net/WebAddress.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string_view s) {
  // Takes unsigned char because std::isspace is undefined for negative values. NUL counts as blank
  // since device tree strings end with one.
  auto blank = [](unsigned char c) { return std::isspace(c) || c == '\0'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string FirstLineOf(const fs::path& file) {
  std::optional<std::string> text = ReadSmallFile(file, 4096);
  if (!text) return "";
  // Without a newline, find gives npos and substr keeps the whole text.
  return Trimmed(std::string_view(*text).substr(0, text->find('\n')));
}

// Firmware fills unused DMI fields with placeholders rather than leaving them empty.
bool IsPlaceholder(std::string_view s) {
  // Compared whole and case-sensitively, so each spelling needs its own entry.
  static constexpr std::string_view kPlaceholders[] = {"To Be Filled By O.E.M.",
                                                       "To be filled by O.E.M.",
                                                       "System Product Name",
                                                       "System manufacturer",
                                                       "Default string",
                                                       "Not Applicable",
                                                       "None",
                                                       "O.E.M."};
  return s.empty() || std::find(std::begin(kPlaceholders), std::end(kPlaceholders), s) !=
                          std::end(kPlaceholders);
}

std::string ReadDeviceModel(const std::string& machine) {
  if (std::string model = FirstLineOf("/sys/firmware/devicetree/base/model"); !model.empty())
    return model;
  std::string vendor = FirstLineOf("/sys/class/dmi/id/sys_vendor");
  std::string product = FirstLineOf("/sys/class/dmi/id/product_name");
  if (IsPlaceholder(vendor)) vendor.clear();
  if (IsPlaceholder(product)) product.clear();
  if (product.empty()) return vendor.empty() ? machine : vendor;
  // Avoids repeating the vendor: "Acme" with "Acme Book 5" gives "Acme Book 5", while "Acme" with
  // "Book 5" gives "Acme Book 5" through the join below.
  if (vendor.empty() || product.starts_with(vendor)) return product;
  return vendor + " " + product;
}

DeviceInfo ReadSystemInfo(const DeviceConfig& config) {
  // Zeroed, so the fields read as empty strings if uname fails.
  utsname u{};
  uname(&u);
  const std::string machine = u.machine;
  DeviceInfo info;
  info.deviceModel = ReadDeviceModel(machine);

  std::string os = ParseOsReleaseName(ReadSmallFile("/etc/os-release").value_or(""));
  if (os.empty()) os = ParseOsReleaseName(ReadSmallFile("/usr/lib/os-release").value_or(""));
  std::string kernel = std::string(u.sysname) + " " + u.release + " " + machine;
  info.operatingSystem = os.empty() ? kernel : os + ", " + kernel;

  info.systemMemorySize = ParseMemTotalMb(ReadSmallFile("/proc/meminfo").value_or(""));
  if (info.systemMemorySize == 0) {
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, hence the checks. The product is taken in double so that it
    // cannot overflow a long: 4194304 pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
      info.systemMemorySize = static_cast<int>(static_cast<double>(pages) * pageSize / (1 << 20));
  }
  info.processorCount = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));

  CpuDescription cpu = ParseCpuInfo(ReadSmallFile("/proc/cpuinfo").value_or(""));
  info.processorType = cpu.type.empty() ? machine : cpu.type;
  // The cpufreq maximum is what the processor reaches; /proc/cpuinfo shows the current clock.
  std::string maxKhz = FirstLineOf("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  long khz = std::strtol(maxKhz.c_str(), nullptr, 10);
  // The file holds kHz: 3600000 becomes 3600 MHz. A missing file parses as 0 and falls back to the
  // clock from /proc/cpuinfo, as does anything from 100000000 up.
  info.processorFrequency =
      khz > 0 && khz < 100'000'000 ? static_cast<int>(std::lround(khz / 1000.0)) : cpu.mhz;

  info.bundleIdentifier = config.bundleIdentifier;
  info.appVersion = config.appVersion;
  info.installerName = config.installerName;
  info.deviceUniqueIdentifier = LoadOrCreateIdentifier(config.dataDir, Device::kDeviceIdFile);
  DeviceLanguage language = LanguageFromEnvironment();
  info.language = language.name;
  info.languageCode = language.code;
  return info;
}

// For log lines: control characters shown as '?', long texts cut.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

// Returns the stored identifier if it is a valid UUID, otherwise makes and stores a new one. With
// an empty dir nothing is stored, and each call gives a different value.
std::string LoadOrCreateIdentifier(const fs::path& dir, const std::string& fileName) {
  if (dir.empty()) return NewUuidV4();
  const fs::path file = dir / fileName;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    if (std::optional<std::string> text = ReadSmallFile(file, 256)) {
      std::string id = Trimmed(*text);
      if (IsUuid(id)) return id;
      fs::path aside = file;
      aside += ".bad";
      fs::rename(file, aside, ec);
      Log::Warning("Device: " + file.string() + " does not hold an identifier; " +
                   (ec ? "it is replaced" : "it is kept as " + aside.string()) +
                   " and a new one is made");
    } else {
      Log::Warning("Device: " + file.string() + " cannot be read; a new identifier is made");
    }
  }

  std::string id = NewUuidV4();
  // Written under a temporary name in the same directory and then renamed, so an interrupted write
  // leaves its partial text in the .tmp file and not under the real name.
  fs::path temp = file;
  temp += ".tmp";
  // Success clears ec, so an error left by the lookup or the move aside is not taken for a write
  // failure below.
  fs::create_directories(dir, ec);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << id << '\n';
    // Closing flushes the buffer, so a late write error shows in the stream state before the
    // rename.
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) fs::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    Log::Warning("Device: cannot write " + file.string() + " (" + ec.message() +
                 "); the identifier lasts for this run only");
  }
  return id;
}

// info_ is built from config_, so config_ must stay declared before info_ in the class: members
// are initialized in declaration order.
Device::Device(DeviceConfig config) : config_(std::move(config)), info_(ReadSystemInfo(config_)) {}

Device::~Device() {
  ReapOpeners();
}

Device& Device::Of(World& world) {
  // Adds a Device without arguments if the world has none; one with its own config must be added
  // before the first call.
  return world.GetOrAddSystem<Device>();
}

AdvertisingIdAnswer Device::DesktopAdvertisingAnswer() {
  // Decided before the identifier file is touched, so none is read or created here when tracking
  // is limited.
  if (config_.limitAdTracking) return {kZeroAdvertisingId, false, ""};
  return {LoadOrCreateIdentifier(config_.dataDir, kAdvertisingIdFile), true, ""};
}

void Device::RequestAdvertisingIdentifier(
    std::function<void(const AdvertisingIdAnswer&)> onAnswer) {
  if (onAnswer) asked_.push_back(std::move(onAnswer));
}

void Device::SetAdvertisingAnswer(AdvertisingIdAnswer answer) {
  answer_ = std::move(answer);
  answerSet_ = true;
}

void Device::Poll() {
  ReapOpeners();
  if (asked_.empty()) return;
  // Worked out on the first Poll with a waiting request, then kept. An answer set earlier takes
  // precedence.
  if (!answerSet_) SetAdvertisingAnswer(DesktopAdvertisingAnswer());
  // Requests made by these callbacks are answered by the next Poll.
  std::vector<std::function<void(const AdvertisingIdAnswer&)>> due;
  due.swap(asked_);
  // A copy, so a callback that calls SetAdvertisingAnswer does not change what the rest of this
  // batch receives.
  const AdvertisingIdAnswer answer = answer_;
  for (auto& onAnswer : due) onAnswer(answer);
}

bool Device::OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Error("OpenURL refused, not an http or https address: \"" + Printable(url) + "\"");
    return false;
  }
  if (config_.headless) {
    Log::Info("OpenURL " + std::string(url));
    return true;
  }
  std::string program = config_.urlOpener;
  std::string argument(url);
  // The address is passed as a single argument with no shell in between, so characters such as &
  // or ; have no special effect.
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself and does not report through errno. Zero means the
  // opener was started, not that a page was shown.
  if (rc != 0) {
    Log::Error("OpenURL: cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  openers_.push_back(pid);
  return true;
}

void Device::ReapOpeners() {
  std::erase_if(openers_, [](int pid) {
    int status = 0;
    // WNOHANG keeps this from blocking the caller: 0 means still running, so the id stays for a
    // later call.
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r != 0;  // reaped, or not ours any more
  });
}

}  // namespace Tarvio::Engine
