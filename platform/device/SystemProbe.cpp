/*
 * Turns the text of Linux system files and the locale variables into CPU, memory, distribution and
 * language facts. The file parsers take text, not paths, and share ForEachEntry, which cuts the
 * text into key and value pairs while their callbacks keep what they need in locals. ReadSmallFile
 * does the disk reading, and joining it to a parser is left to the caller. LanguageFromEnvironment
 * picks a locale name and hands it to LanguageFromLocale to decode. Nothing is kept between calls,
 * so they can run in any order.
 */
#include "platform/device/SystemProbe.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace Tarvio::Engine {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Calls `f(key, value)` for every "key <sep> value" line, both trimmed.
template <class F>
void ForEachEntry(std::string_view text, char sep, F&& f) {
  // The views handed to `f` point into `text`, so a callback must copy what it wants to outlive
  // the buffer. A last line without a newline is still handled: `end` is npos, the line takes the
  // rest, and the emptied `text` ends the loop.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    size_t at = line.find(sep);
    // Lines without a separator are skipped, such as the blank ones between processors in cpuinfo.
    // The split is at the first separator, so "A=b=c" gives key "A" and value "b=c".
    if (at == std::string_view::npos) continue;
    f(Trim(line.substr(0, at)), Trim(line.substr(at + 1)));
  }
}

// Reads the number at the start and ignores what follows: "2400.5 MHz" gives 2400.5. from_chars
// accepts "inf" and "nan", hence the finite check; it skips no leading space, so pass trimmed
// text.
std::optional<double> ParseNumber(std::string_view s) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end == s.data() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A shell-style value of os-release: "quoted \"text\"", 'single', or bare.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    char q = v.front();
    v = v.substr(1, v.size() - 2);
    // Single quotes keep backslashes as they are; the loop below drops the backslash of an escape
    // and keeps the character after it. A lone backslash at the end stays.
    if (q == '\'') return std::string(v);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      out += v[i];
    }
    return out;
  }
  return std::string(v);
}

struct LanguageName {
  const char* code;
  const char* name;
};

// ISO 639-1 codes (and the old ones some systems still use) of the languages the game can name.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},      {"ar", "Arabic"},         {"eu", "Basque"},
    {"be", "Belarusian"},     {"bg", "Bulgarian"},      {"ca", "Catalan"},
    {"zh", "Chinese"},        {"cs", "Czech"},          {"da", "Danish"},
    {"nl", "Dutch"},          {"en", "English"},        {"et", "Estonian"},
    {"fo", "Faroese"},        {"fi", "Finnish"},        {"fr", "French"},
    {"de", "German"},         {"el", "Greek"},          {"he", "Hebrew"},
    {"iw", "Hebrew"},         {"hi", "Hindi"},          {"hu", "Hungarian"},
    {"is", "Icelandic"},      {"id", "Indonesian"},     {"in", "Indonesian"},
    {"it", "Italian"},        {"ja", "Japanese"},       {"ko", "Korean"},
    {"lv", "Latvian"},        {"lt", "Lithuanian"},     {"no", "Norwegian"},
    {"nb", "Norwegian"},      {"nn", "Norwegian"},      {"pl", "Polish"},
    {"pt", "Portuguese"},     {"ro", "Romanian"},       {"ru", "Russian"},
    {"sh", "Serbo-Croatian"}, {"sr", "Serbo-Croatian"}, {"hr", "Serbo-Croatian"},
    {"bs", "Serbo-Croatian"}, {"sk", "Slovak"},         {"sl", "Slovenian"},
    {"es", "Spanish"},        {"sv", "Swedish"},        {"th", "Thai"},
    {"tr", "Turkish"},        {"uk", "Ukrainian"},      {"vi", "Vietnamese"},
};

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// An empty name counts as the C locale, and the "C." prefix covers forms such as "C.UTF-8".
bool IsCLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

CpuDescription ParseCpuInfo(std::string_view text) {
  CpuDescription cpu;
  std::string hardware, processor;
  double mhz = 0;
  ForEachEntry(text, ':', [&](std::string_view key, std::string_view value) {
    if (value.empty()) return;
    // cpuinfo repeats its entries per processor: the first model name is kept, while the clock
    // takes the highest value, since idle cores may report a low one.
    if (key == "model name" && cpu.type.empty()) cpu.type = value;
    if (key == "Hardware" && hardware.empty()) hardware = value;
    // ARM kernels name the core in "Processor"; x86 uses "processor" for the index.
    if (key == "Processor" && processor.empty()) processor = value;
    if (key == "cpu MHz") mhz = std::max(mhz, ParseNumber(value).value_or(0.0));
  });
  if (cpu.type.empty()) cpu.type = !processor.empty() ? processor : hardware;
  // The upper bound keeps the rounded value well inside an int; a figure beyond it leaves mhz at
  // 0.
  if (mhz > 0 && mhz < 1e7) cpu.mhz = static_cast<int>(std::lround(mhz));
  return cpu;
}

int ParseMemTotalMb(std::string_view text) {
  int mb = 0;
  ForEachEntry(text, ':', [&](std::string_view key, std::string_view value) {
    if (key != "MemTotal") return;
    // The value carries a unit, so it is cut at the space: "16384000 kB" becomes 16384000, then
    // 16000 MB. The 1e12 limit keeps the result of the division inside an int.
    std::optional<double> kb = ParseNumber(value.substr(0, value.find(' ')));
    if (kb && *kb > 0 && *kb < 1e12) mb = static_cast<int>(*kb / 1024.0);
  });
  return mb;
}

std::string ParseOsReleaseName(std::string_view text) {
  std::string pretty, name, version;
  ForEachEntry(text, '=', [&](std::string_view key, std::string_view value) {
    if (key == "PRETTY_NAME") pretty = Unquote(value);
    if (key == "NAME") name = Unquote(value);
    if (key == "VERSION") version = Unquote(value);
  });
  if (!pretty.empty()) return pretty;
  if (!version.empty() && !name.empty()) return name + " " + version;
  return name;
}

DeviceLanguage LanguageFromLocale(std::string_view locale) {
  if (IsCLocale(locale)) return {"Unknown", ""};
  // Territory, encoding and modifier are cut off at the first of these marks, so "pt_BR@euro"
  // becomes "pt"; a bare "DE" is taken whole and lowercased to match the table.
  std::string code(locale.substr(0, locale.find_first_of("_.@-")));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const LanguageName& l : kLanguages)
    if (code == l.code) return {l.name, l.code};
  return {"Unknown", ""};
}

DeviceLanguage LanguageFromEnvironment() {
  const char* locale = Env("LC_ALL");
  if (!locale) locale = Env("LC_MESSAGES");
  if (!locale) locale = Env("LANG");
  std::string_view chosen = locale ? locale : "";
  // With LANG=en_US.UTF-8 and LANGUAGE=fr:de the result is French; with LANG=C the list is ignored
  // and the result is "Unknown". A list starting with ':' has an empty first entry and leaves the
  // locale in charge.
  if (const char* list = Env("LANGUAGE"); list && !IsCLocale(chosen)) {
    std::string_view first(list);
    first = first.substr(0, first.find(':'));
    if (!first.empty()) chosen = first;
  }
  return LanguageFromLocale(chosen);
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // /proc files report size 0, so read in pieces until the end.
  std::string text;
  char piece[16384];
  while (text.size() < maxBytes && in) {
    in.read(piece, static_cast<std::streamsize>(std::min(sizeof piece, maxBytes - text.size())));
    // The last read usually comes up short and sets the stream's fail flag, yet gcount still tells
    // how many bytes arrived, so append before the loop tests the stream again.
    text.append(piece, static_cast<size_t>(in.gcount()));
  }
  // End of file sets eof and fail, not bad, so testing fail here would reject files that were read
  // to the end.
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace Tarvio::Engine
