#include "platform/resources/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Tarvio::Engine {
namespace {

// Equal values of equal kinds all the way down (Json's own == calls 1, 1u and 1.0 equal).
::testing::AssertionResult SameJson(const Json& a, const Json& b, const std::string& at = "$") {
  if (a.type() != b.type())
    return ::testing::AssertionFailure()
           << at << ": " << a.type_name() << " " << a.dump() << " against " << b.type_name()
           << " " << b.dump();
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member counts differ";
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!b.contains(it.key())) return ::testing::AssertionFailure() << at << ": no " << it.key();
      if (auto r = SameJson(it.value(), b.at(it.key()), at + "." + it.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": lengths differ";
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = SameJson(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
    return ::testing::AssertionSuccess();
  }
  // Bit-exact for doubles too.
  if (a.dump(-1, ' ', false) != b.dump(-1, ' ', false) ||
      (a.is_number_float() && a.get<double>() != b.get<double>()))
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonTextTest, ReadsWhatTheFullParserReadsToTheSameValues) {
  const char* documents[] = {
      R"({"name": "Enemy", "active": true, "tag": null, "list": [1, -2, 3.5, false, [], {}]})",
      "\xEF\xBB\xBF {\"bom\": 1}\r\n\t",
      ("[0, -0, 18446744073709551615, 18446744073709551616, -9223372036854775808, "
       "-9223372036854775809, 1e3, 1E-3, 2.5e+2, 0.1, 123456789012345678901234567890]"),
      R"(["plain", "q\"b\\s\/", "\b\f\n\r\t", "\u0041\u00e9\u20ac\u0000x", ""])",
      "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\"]",
      R"({"a": {"b": {"c": [[[{"d": "deep"}]]]}}, "z": 1, "m": 2})",
      "  42  ",
      R"("just a string")",
  };
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    Json quick;
    ASSERT_TRUE(ReadPlainJson(text, 128, quick));
    EXPECT_TRUE(SameJson(quick, Json::parse(text)));
  }
}

TEST(JsonTextTest, GivesUpOnFaultsAndTheRareFormsLeftToTheFullParser) {
  const char* documents[] = {
      "",
      "   ",
      R"({"a": 1,})",
      "[1, 2,]",
      R"({"a" 1})",
      R"({a: 1})",
      "[01]",
      "[1.]",
      "[.5]",
      "[1e]",
      "[-]",
      "[+1]",
      "[1e400]",
      "[1e-400]",
      "[tru]",
      "[nul]",
      "[NaN]",
      R"({"x": 1, "x": 2})",     // a key given twice: the full parser names it
      R"({"x": {"y": 1, "y": 2}})",
      "[\"\\ud83d\\ude00\"]",   // surrogate pairs
      "[\"\\ud83d\"]",
      "[\"\\x41\"]",
      "[\"\\u12G4\"]",
      "[\"tab\there\"]",         // a raw control character
      "[\"\xC0\xAF\"]",          // overlong
      "[\"\xED\xA0\x80\"]",      // an encoded surrogate half
      "[\"\xF4\x90\x80\x80\"]",  // past U+10FFFF
      "[\"\xE2\x82\"]",          // cut short
      "[\"\xFF\"]",
      "\xEF\xBB [1]",            // half a byte-order mark
      "[\"unterminated",
      "[1] [2]",
      "[1] x",
      "// comment\n[1]",
      "[[[1]]]",                 // deeper than the limit of 2 given below
  };
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    Json quick;
    EXPECT_FALSE(ReadPlainJson(text, 2, quick));
  }
  Json quick;
  EXPECT_TRUE(ReadPlainJson("[[1]]", 2, quick));
  EXPECT_FALSE(ReadPlainJson("{\"a\": {\"b\": {}}}", 2, quick));
}

// Damaged documents: whatever the quick reader takes, the full parser takes too, to the same
// value. (What it gives up on goes to the full parser anyway.)
TEST(JsonTextTest, TakesNoDamagedDocumentTheFullParserWouldReadOtherwise) {
  const std::string seed =
      R"({"name": "Slime", "hp": [10, -2, 3.25e1, 0], "tag": null, "on": true, )"
      R"("kids": [{"prefab": "A\u00e9\n", "x": {}}, []], "s": "cafÃ©"})";
  const char alphabet[] = "{}[]:,\"\\ -+.eE0123456789tfnulrsa\x01\x7f\xc3\xa9\xed\xf4";
  uint64_t state = 12345;
  auto next = [&](uint64_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % bound;
  };
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = seed;
    for (int edits = 1 + int(next(3)); edits > 0; --edits) {
      const size_t at = next(text.size());
      const char c = alphabet[next(sizeof(alphabet) - 1)];
      switch (next(3)) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + long(at), c); break;
        default: text.erase(at, 1); break;
      }
    }
    Json quick;
    if (!ReadPlainJson(text, 128, quick)) continue;
    ++taken;
    Json full;
    try {
      full = Json::parse(text);
    } catch (const Json::exception& e) {
      FAIL() << "taken, but the full parser refuses it (" << e.what() << "): " << text;
    }
    ASSERT_TRUE(SameJson(quick, full)) << text;
  }
  EXPECT_GT(taken, 100);  // the damage leaves enough documents whole to compare
}

// The game's own content, file by file: the values the game runs on do not change.
TEST(JsonTextTest, EveryContentFileReadsAsTheFullParserReadsIt) {
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(TARVIO_DEFAULT_ASSETS_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(entry.path().string());
    Json quick;
    ASSERT_TRUE(ReadPlainJson(text.str(), 128, quick));
    EXPECT_TRUE(SameJson(quick, Json::parse(text.str())));
    ++files;
  }
  EXPECT_GT(files, 50);
}

}  // namespace
}  // namespace Tarvio::Engine
