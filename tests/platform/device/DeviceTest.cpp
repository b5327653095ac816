/*
 * Tests the device layer from the bottom up: identifier text, then the parsers of system text and
 * locale names, then Device itself. The parser tests pass literal strings, so their results don't
 * depend on the machine, while the locale-variable test changes the process environment and relies
 * on EnvGuard to restore it. Several Device tests build new objects on one scratch folder to stand
 * for separate launches, so what carries over must have come through files there. Advertising
 * answers are requested first and delivered by a later Poll or World step.
 */
#include "platform/device/Device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/device/SystemProbe.h"
#include "platform/device/Uuid.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;
using TempDir = Tarvio::Testing::ScratchDir;
using namespace std::chrono_literals;

// The fallback text keeps a file that gave no value apart from an empty one, which reads as "".
std::string ReadText(const fs::path& file) {
  return ReadSmallFile(file).value_or("<missing>");
}

// The stream is a temporary, so the file is flushed and closed when the statement ends. Callers
// depend on that, because a Device reads or runs the file soon afterwards.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

DeviceConfig InDir(const fs::path& dir) {
  DeviceConfig config;
  config.dataDir = dir;
  return config;
}

// Sets locale variables for one test and puts the old ones back.
class EnvGuard {
 public:
  // Set clears and the destructor restores just these names, so a test that sets a variable
  // outside the list would leak it into later tests.
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  EnvGuard() {
    // Values are copied into strings because a pointer from getenv may stop being valid once
    // setenv or unsetenv runs. A name that is not set gets no entry.
    for (const char* n : kNames)
      if (const char* v = std::getenv(n)) saved_[n] = v;
  }
  ~EnvGuard() {
    // A name without an entry was unset at the start, so it is removed again instead of being set
    // to an empty string, which is a different state.
    for (const char* n : kNames) {
      if (auto it = saved_.find(n); it != saved_.end())
        setenv(n, it->second.c_str(), 1);
      else
        unsetenv(n);
    }
  }
  void Set(const std::map<std::string, std::string>& vars) {
    // Clearing first keeps cases independent: LC_ALL=de_DE.UTF-8 from one case would otherwise
    // still win in the next, which expects Italian from LC_MESSAGES.
    for (const char* n : kNames) unsetenv(n);
    for (const auto& [n, v] : vars) setenv(n.c_str(), v.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(Uuid, VersionFourTextUniqueAndRepeatableFromASeed) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = NewUuidV4();
    ASSERT_TRUE(IsUuid(id)) << id;
    // With hyphens at 8, 13, 18 and 23, index 14 holds the version digit and index 19 the variant
    // digit, whose top two bits are 10, leaving 8, 9, a or b.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);

  // Equal seeds must give equal identifiers, and a second draw from the same generator must differ
  // because its state has moved on.
  Random a(7), b(7);
  std::string first = NewUuidV4(a);
  EXPECT_EQ(first, NewUuidV4(b));
  EXPECT_NE(first, NewUuidV4(a));
  EXPECT_TRUE(IsUuid(first));

  // The third string has the right length of 36 but no hyphens, the fourth has its first hyphen
  // one place early, and the last two have one wrong character at the front.
  for (const char* bad :
       {"", "0123", "0123456789abcdef0123456789abcdef0123", "0123456-789ab-cdef-0123-456789abcdef",
        "g1234567-89ab-cdef-0123-456789abcdef", " 1234567-89ab-cdef-0123-456789abcdef"})
    EXPECT_FALSE(IsUuid(bad)) << bad;
  EXPECT_TRUE(IsUuid("ABCDEF01-89ab-CDEF-0123-456789abcdef"));
}

TEST(SystemProbe, CpuInfoOfSeveralMachinesAndBrokenText) {
  struct Case {
    const char* name;
    std::string text;
    std::string type;
    int mhz;
  };
  // The reported clock is the highest of the cores, rounded: 1800.000 and 3899.6 give 3900. A
  // "Processor" line is preferred to "Hardware", which serves when no model text exists. Clocks
  // that are not positive numbers leave 0, and a line without a colon is skipped.
  const std::vector<Case> cases = {
      {"x86, cores at different clocks",
       "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz\ncpu MHz\t\t: "
       "1800.000\n\nprocessor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz\n"
       "cpu MHz\t\t: 3899.6\n",
       "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz", 3900},
      {"32-bit ARM",
       "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: BCM2835\n",
       "ARMv7 Processor rev 4 (v7l)", 0},
      {"64-bit ARM without a model line",
       "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd08\nHardware\t: Qualcomm SM8150",
       "Qualcomm SM8150", 0},
      {"garbage clock and empty values", "model name\t:\ncpu MHz : fast\ncpu MHz : -5\nno colon",
       "", 0},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CpuDescription cpu = ParseCpuInfo(c.text);
    EXPECT_EQ(cpu.type, c.type);
    EXPECT_EQ(cpu.mhz, c.mhz);
  }
}

TEST(SystemProbe, MemoryAndOsReleaseTexts) {
  // Kilobytes are divided by 1024 and the fraction dropped: 16307664 / 1024 is about 15925.45,
  // giving 15925. The MemFree line before it must not be picked up.
  EXPECT_EQ(ParseMemTotalMb("MemFree: 1 kB\nMemTotal:       16307664 kB\n"), 15925);
  EXPECT_EQ(ParseMemTotalMb("MemFree: 1024 kB\n"), 0);
  EXPECT_EQ(ParseMemTotalMb("MemTotal: lots kB\n"), 0);
  EXPECT_EQ(ParseMemTotalMb("MemTotal: -4096 kB\n"), 0);

  EXPECT_EQ(ParseOsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                               "(bookworm)\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  // After C++ unescaping the input holds backslash-quote and double-backslash pairs, and each pair
  // is reduced to its second character.
  EXPECT_EQ(ParseOsReleaseName("PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\""), "Say \"hi\" \\o/");
  EXPECT_EQ(ParseOsReleaseName("PRETTY_NAME='Plain $text'"), "Plain $text");
  // Without PRETTY_NAME the result is NAME and VERSION joined by a space, or NAME alone when there
  // is no version.
  EXPECT_EQ(ParseOsReleaseName("NAME=Arch\nVERSION=rolling"), "Arch rolling");
  EXPECT_EQ(ParseOsReleaseName("NAME=Arch"), "Arch");
  // A quote with no partner on its line stays in the value, and the following line with an empty
  // key does no harm.
  EXPECT_EQ(ParseOsReleaseName("PRETTY_NAME=\"unterminated\n=\n"), "\"unterminated");
  EXPECT_EQ(ParseOsReleaseName(""), "");
}

TEST(SystemProbe, LanguageOfLocaleNames) {
  // Only the language part counts, in either letter case; territory, encoding and modifier are
  // ignored, with "_" or "-" as separator. The code is the one given, in lower case, so the older
  // "iw" stays "iw" although the name is Hebrew, and "sr" and "hr" share one name. Unlisted
  // languages and the C and POSIX locales give Unknown with an empty code.
  const std::vector<std::pair<const char*, DeviceLanguage>> cases = {
      {"fr_FR.UTF-8", {"French", "fr"}},
      {"EN_us", {"English", "en"}},
      {"ca_ES@valencia", {"Catalan", "ca"}},
      {"eu_ES", {"Basque", "eu"}},
      {"zh_TW.Big5", {"Chinese", "zh"}},
      {"pt_BR", {"Portuguese", "pt"}},
      {"sr_RS@latin", {"Serbo-Croatian", "sr"}},
      {"hr_HR", {"Serbo-Croatian", "hr"}},
      {"nb_NO.UTF-8", {"Norwegian", "nb"}},
      {"iw_IL", {"Hebrew", "iw"}},
      {"in", {"Indonesian", "in"}},
      {"de-AT", {"German", "de"}},
      {"ga_IE", {"Unknown", ""}},
      {"C", {"Unknown", ""}},
      {"C.UTF-8", {"Unknown", ""}},
      {"POSIX", {"Unknown", ""}},
      {"", {"Unknown", ""}},
  };
  for (const auto& [locale, want] : cases) {
    DeviceLanguage got = LanguageFromLocale(locale);
    EXPECT_EQ(got.name, want.name) << locale;
    EXPECT_EQ(got.code, want.code) << locale;
  }
}

TEST(SystemProbe, LanguageFollowsTheLocaleVariablesInTheirOrder) {
  EnvGuard env;
  // LC_ALL beats LC_MESSAGES, which beats LANG, and an empty LC_ALL counts as unset. LANGUAGE
  // overrides LANG with its first entry, so "es:en" gives Spanish.
  const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}}, "German"},
      {{{"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}}, "Italian"},
      {{{"LANG", "fr_FR.UTF-8"}}, "French"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "es:en"}}, "Spanish"},
      {{{"LANG", "C"}, {"LANGUAGE", "es"}}, "Unknown"},  // LANGUAGE is ignored in the C locale
      {{{"LC_ALL", ""}, {"LANG", "ru_RU"}}, "Russian"},
      {{}, "Unknown"},
  };
  for (const auto& [vars, want] : cases) {
    env.Set(vars);
    // The empty case has no first element to print, so begin() must not be dereferenced there.
    EXPECT_EQ(LanguageFromEnvironment().name, want) << (vars.empty() ? "" : vars.begin()->second);
  }
}

TEST(Device, ReadsThisMachine) {
  Device device;
  const DeviceInfo& i = device.info();
  EXPECT_FALSE(i.deviceModel.empty());
  EXPECT_NE(i.operatingSystem.find("Linux"), std::string::npos) << i.operatingSystem;
  EXPECT_GT(i.systemMemorySize, 0);
  EXPECT_GE(i.processorCount, 1);
  EXPECT_FALSE(i.processorType.empty());
  // Zero is allowed because some machines report no clock, as in the ARM texts above.
  EXPECT_GE(i.processorFrequency, 0);
  EXPECT_TRUE(IsUuid(i.deviceUniqueIdentifier));
}

TEST(Device, AppIdentityComesFromTheConfig) {
  DeviceConfig config;
  config.bundleIdentifier = "com.example.game";
  config.appVersion = "1.4.2";
  config.installerName = "com.android.vending";
  Device device(config);
  EXPECT_EQ(device.info().bundleIdentifier, "com.example.game");
  EXPECT_EQ(device.info().appVersion, "1.4.2");
  EXPECT_EQ(device.info().installerName, "com.android.vending");
}

TEST(Device, IdentifierIsKeptAcrossLaunchesAndBadFilesAreSetAside) {
  TempDir dir;
  const fs::path file = dir.path() / Device::kDeviceIdFile;
  // The temporary Device is gone at the end of the statement, so each such line acts as one
  // launch.
  std::string first = Device(InDir(dir.path())).info().deviceUniqueIdentifier;
  EXPECT_TRUE(IsUuid(first));
  EXPECT_EQ(ReadText(file), first + "\n");
  EXPECT_EQ(Device(InDir(dir.path())).info().deviceUniqueIdentifier, first);

  WriteText(file, "  " + first + "\r\n\n");  // edited by hand: still the same identifier
  EXPECT_EQ(Device(InDir(dir.path())).info().deviceUniqueIdentifier, first);

  // The cases are wrong text, an empty file, 5000 bytes of 0xff, and a real identifier one
  // character short of 36.
  for (std::string garbage :
       {std::string("not an id"), std::string(), std::string(5000, '\xff'), first.substr(0, 35)}) {
    WriteText(file, garbage);
    LogCapture log;
    std::string made = Device(InDir(dir.path())).info().deviceUniqueIdentifier;
    EXPECT_TRUE(IsUuid(made));
    EXPECT_NE(made, first);
    EXPECT_TRUE(log.ContainsFragment("does not hold an identifier")) << garbage.size();
    // The path operator += appends without a separator, giving the identifier file's name plus
    // ".bad". Each round reuses that name, so the check also shows that the previous round's copy
    // was replaced.
    EXPECT_EQ(ReadText(fs::path(file) += ".bad"), garbage.substr(0, 1u << 20));
    // The replacement must have been saved too, or this launch would make yet another identifier.
    EXPECT_EQ(Device(InDir(dir.path())).info().deviceUniqueIdentifier, made);
  }
}

TEST(Device, UnusableFolderGivesAnIdentifierForThisRunOnly) {
  TempDir dir;
  // A folder where the file should be: cannot be read, cannot be replaced.
  fs::create_directory(dir.path() / Device::kDeviceIdFile);
  LogCapture log;
  std::string id = Device(InDir(dir.path())).info().deviceUniqueIdentifier;
  EXPECT_TRUE(IsUuid(id));
  EXPECT_TRUE(log.ContainsFragment("cannot be read"));
  EXPECT_TRUE(log.ContainsFragment("the identifier lasts for this run only"));
  EXPECT_TRUE(fs::is_directory(dir.path() / Device::kDeviceIdFile));

  // Clearing leaves only the lines of the next Device, for which a missing folder setting is a
  // normal state and not worth a warning.
  log.Clear();
  EXPECT_TRUE(IsUuid(Device().info().deviceUniqueIdentifier));  // no folder given
  EXPECT_TRUE(log.lines().empty());
}

TEST(Device, AdvertisingIdentifierArrivesOnALaterPoll) {
  TempDir dir;
  Device device(InDir(dir.path()));
  std::vector<AdvertisingIdAnswer> answers;
  // Both callbacks capture locals by reference, so answers and device must stay alive until the
  // Poll that runs them.
  device.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer& a) {
    answers.push_back(a);
    if (answers.size() == 1)
      device.RequestAdvertisingIdentifier(
          [&](const AdvertisingIdAnswer& b) { answers.push_back(b); });
  });
  EXPECT_TRUE(answers.empty());
  device.Poll();
  ASSERT_EQ(answers.size(), 1u) << "a request made by a callback waits for the next Poll";
  EXPECT_TRUE(IsUuid(answers[0].id));
  EXPECT_NE(answers[0].id, device.info().deviceUniqueIdentifier);
  EXPECT_TRUE(answers[0].trackingEnabled);
  EXPECT_EQ(answers[0].error, "");
  device.Poll();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].id, answers[0].id);

  // Stable across launches; all zeros when the user limits tracking.
  std::optional<AdvertisingIdAnswer> later, limited;
  Device relaunched(InDir(dir.path()));
  relaunched.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer& a) { later = a; });
  relaunched.Poll();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->id, answers[0].id);
  // The folder already holds an identifier from the launches above, so this shows that the limit
  // overrides a stored one.
  DeviceConfig limitedConfig = InDir(dir.path());
  limitedConfig.limitAdTracking = true;
  Device private_(limitedConfig);
  private_.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer& a) { limited = a; });
  private_.Poll();
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->id, Device::kZeroAdvertisingId);
  EXPECT_FALSE(limited->trackingEnabled);
}

TEST(Device, WorldDeliversTheAnswerSetByATest) {
  World world;
  Device& device = Device::Of(world);
  // An answer carrying an error takes the same route as a good one: it waits for the step, then
  // reaches the callback with an empty id.
  device.SetAdvertisingAnswer({"", false, "not available"});
  std::optional<AdvertisingIdAnswer> answer;
  device.RequestAdvertisingIdentifier([&](const AdvertisingIdAnswer& a) { answer = a; });
  EXPECT_FALSE(answer);
  world.Step(1.0 / 60.0);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id, "");
  EXPECT_EQ(answer->error, "not available");
  EXPECT_EQ(&Device::Of(world), &device);
}

TEST(Device, OpenUrlRefusesAnythingButWebAddresses) {
  Device device;
  for (const char* bad :
       {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/", "mailto:a@b.c",
        "http://", "https:///etc/passwd", "http://a b", "https://example.com/\nX", "example.com",
        "-https://example.com", "httpx://example.com"}) {
    // A fresh capture for each address makes the count of one line apply to that address alone.
    LogCapture log;
    EXPECT_FALSE(device.OpenUrl(bad)) << bad;
    ASSERT_EQ(log.lines().size(), 1u) << bad;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.ContainsFragment("OpenURL refused, not an http or https address")) << bad;
    // One of the addresses contains a line break, which must not split the log entry in two.
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
  }
}

TEST(Device, HeadlessOpenUrlOnlyLogsTheAddress) {
  TempDir dir;
  DeviceConfig config;
  // Nothing exists at this path, so trying to start it would fail and log an error instead of the
  // single Info line expected below.
  config.urlOpener = (dir.path() / "must-not-run").string();
  Device device(config);  // headless by default
  LogCapture log;
  EXPECT_TRUE(device.OpenUrl("HTTPS://example.com/privacy?lang=fr#top"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "OpenURL HTTPS://example.com/privacy?lang=fr#top"));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Device, WindowedOpenUrlPassesTheAddressAsOneArgument) {
  TempDir dir;
  const fs::path opener = dir.path() / "opener";
  const fs::path out = dir.path() / "argv";
  // The script writes its argument count and then each argument, with "|" after each. It writes to
  // a ".part" file and renames it, so the file the test waits for appears only when complete.
  WriteText(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out.string() + ".part\"\nmv \"" +
                        out.string() + ".part\" \"" + out.string() + "\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  DeviceConfig config;
  config.headless = false;
  config.urlOpener = opener.string();
  Device device(config);

  // The address is full of characters a shell would interpret. It must arrive unchanged as a
  // single argument, hence the expected "1|" in front.
  const std::string url = "https://example.com/a?x=$(touch%20pwned)&y=`id`;rm'\"|b";
  ASSERT_TRUE(device.OpenUrl(url));
  // The opener runs as a separate process, so the test waits for its output. After 20 seconds it
  // gives up and ReadText returns "<missing>", which fails the comparison instead of hanging.
  auto guard = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(out) && std::chrono::steady_clock::now() < guard) {
    device.Poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(ReadText(out), "1|" + url + "|");
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));

  config.urlOpener = (dir.path() / "missing-opener").string();
  Device broken(config);
  LogCapture log;
  EXPECT_FALSE(broken.OpenUrl("https://example.com/"));
  EXPECT_TRUE(log.ContainsFragment("OpenURL: cannot start"));
}

}  // namespace
}  // namespace Tarvio::Engine
