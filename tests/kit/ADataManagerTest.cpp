/*
 * Checks typed values written and read through ADataManager against the raw store beneath it.
 * Callers use a plain key such as LEVEL, while the store holds the value under LEVEL1, so tests
 * that plant damaged text write to the suffixed key and read by the plain one. Text that cannot be
 * read gives the caller's default, itself parsed from JSON text for the structured kinds, and logs
 * the suffixed key. The last tests cover deletion, a detached store and text that JSON cannot
 * carry.
 */
#include "kit/core/ADataManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KitTestSupport.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;

class ADataManagerTest : public KitTest {
 protected:
  // Overriding SetUp replaces the base version, so it is called here explicitly, and before the
  // world is made.
  void SetUp() override {
    KitTest::SetUp();
    NewWorld();
  }
};

TEST_F(ADataManagerTest, EveryKindLandsUnderTheVersionedKeyInItsEncoding) {
  EXPECT_EQ(ADataManager::GetKey("LEVEL"), "LEVEL1");
  EXPECT_EQ(ADataManager::GetKey("CURRENCYGOLD"), "CURRENCYGOLD1");

  ADataManager::SetInt("LEVEL", 4);
  ADataManager::SetBool("ON", true);
  ADataManager::SetBool("OFF", false);
  ADataManager::SetFloat("VOL", 0.25f);
  ADataManager::SetString("NAME", "Ana");
  ADataManager::SetObject("OBJ", std::map<std::string, double>{{"a", 1.5}});
  ADataManager::SetArray("ARR", std::vector<int>{3, 1, 2});
  ADataManager::SetDictionary("DICT", std::map<std::string, int>{{"x", 7}, {"y", 8}});

  // What another reader of the store sees.
  EXPECT_EQ(store().GetInt("LEVEL1"), 4);
  EXPECT_EQ(store().GetInt("ON1"), 1);
  // The fallback of -5 tells a stored 0 from a missing key: false is written as 0, not left out.
  EXPECT_EQ(store().GetInt("OFF1", -5), 0);
  EXPECT_EQ(store().GetFloat("VOL1"), 0.25f);
  EXPECT_EQ(store().GetString("NAME1"), "Ana");
  // Both sides are compared as parsed JSON, so spacing and the order of keys in the stored text do
  // not matter.
  EXPECT_EQ(Engine::Json::parse(store().GetString("OBJ1")), Engine::Json({{"a", 1.5}}));
  EXPECT_EQ(Engine::Json::parse(store().GetString("ARR1")), Engine::Json({3, 1, 2}));
  // A dictionary is stored as a list of Item1/Item2 pairs, not as a JSON object, which is why its
  // default further down is "[]" while the object's is "{}".
  EXPECT_EQ(Engine::Json::parse(store().GetString("DICT1")),
            Engine::Json::parse(R"([{"Item1":"x","Item2":7},{"Item1":"y","Item2":8}])"));
  EXPECT_FALSE(store().HasKey("LEVEL"));

  // And what comes back.
  EXPECT_EQ(ADataManager::GetInt("ON", 0), 1);
  EXPECT_TRUE(ADataManager::GetBool("ON"));
  EXPECT_FALSE(ADataManager::GetBool("OFF", true));
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((ADataManager::GetObject<std::map<std::string, double>>("OBJ", "{}")),
            (std::map<std::string, double>{{"a", 1.5}}));
  EXPECT_EQ(ADataManager::GetArray<int>("ARR", "[]"), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ((ADataManager::GetDictionary<std::string, int>("DICT", "[]")),
            (std::map<std::string, int>{{"x", 7}, {"y", 8}}));
}

TEST_F(ADataManagerTest, BooleansAreTrueOnlyForAStoredOne) {
  struct Case {
    bool stored;
    int value;
    bool fallback;
    bool expected;
  };
  const Case cases[] = {
      {false, 0, true, true},  // absent: the default
      {false, 0, false, false}, {true, 1, false, true},
      {true, 0, true, false},   {true, 2, true, false},  // anything but 1 is false
      {true, -1, true, false},
  };
  for (const Case& c : cases) {
    // Clears what the previous case stored, so that a case with `stored` false really finds no
    // key. There `value` is unused and the fallback decides; once a key exists, the fallback no
    // longer counts, so 2 with a fallback of true still gives false.
    ADataManager::DeleteKey("FLAG");
    if (c.stored) ADataManager::SetInt("FLAG", c.value);
    EXPECT_EQ(ADataManager::GetBool("FLAG", c.fallback), c.expected)
        << "stored " << c.stored << " value " << c.value << " default " << c.fallback;
  }
}

TEST_F(ADataManagerTest, AbsentKeysGiveTheCallersDefaults) {
  EXPECT_EQ(ADataManager::GetInt("NONE", -1), -1);
  EXPECT_EQ(ADataManager::GetFloat("NONE", 0.5f), 0.5f);
  EXPECT_EQ(ADataManager::GetString("NONE", "Player"), "Player");
  EXPECT_EQ(ADataManager::GetArray<int>("NONE", "[4]"), (std::vector<int>{4}));
  EXPECT_EQ((ADataManager::GetDictionary<std::string, int>("NONE", R"([{"Item1":"k","Item2":1}])")),
            (std::map<std::string, int>{{"k", 1}}));
  // Reading with a default does not store that default.
  EXPECT_FALSE(ADataManager::HasKey("NONE"));
}

TEST_F(ADataManagerTest, BadStoredJsonIsReportedByKeyAndGivesTheDefault) {
  struct Case {
    const char* stored;
    const char* what;
  };
  const Case cases[] = {
      {"{not json", "text that does not parse"},
      {"[1, 2]", "an array where a table is wanted"},
      {R"({"a": "x"})", "a table of the wrong value type"},
  };
  for (const Case& c : cases) {
    store().SetString("REVENUE1", c.stored);
    LogCapture log;
    // The default is not empty, so getting {"dflt": 2} back proves that it was parsed and used,
    // rather than an empty map returned.
    auto read = ADataManager::GetObject<std::map<std::string, double>>("REVENUE", R"({"dflt": 2})");
    EXPECT_EQ(read, (std::map<std::string, double>{{"dflt", 2}})) << c.what;
    EXPECT_TRUE(log.ContainsFragment("REVENUE1")) << c.what;
    EXPECT_EQ(log.lines().at(0).level, Engine::LogLevel::Error) << c.what;
    EXPECT_EQ(store().GetString("REVENUE1"), c.stored) << "the stored value is kept: " << c.what;
  }

  // Dictionaries: not a list of pairs, a pair without its parts, a repeated key.
  for (const char* stored : {R"({"k": 1})", R"([{"Item1": "k"}])",
                             R"([{"Item1":"k","Item2":1},{"Item1":"k","Item2":2}])"}) {
    store().SetString("DICT1", stored);
    LogCapture log;
    // One bad pair rejects the whole dictionary: with "k" given twice, neither the 1 nor the 2
    // survives.
    EXPECT_TRUE((ADataManager::GetDictionary<std::string, int>("DICT", "[]")).empty()) << stored;
    EXPECT_TRUE(log.ContainsFragment("DICT1")) << stored;
  }

  // Numbers the element type cannot hold are unreadable too (the default, an error by key), while
  // the ends of the range still read.
  for (const char* stored : {"[2147483648]", "[-2147483649]", "[1e300]", "[18446744073709551615]",
                             "[-1e10]"}) {
    // 2147483648 and -2147483649 lie just one step outside a 32-bit int. They must give the
    // default {5}, not a wrapped or clamped number.
    store().SetString("ARR1", stored);
    LogCapture log;
    EXPECT_EQ(ADataManager::GetArray<int>("ARR", "[5]"), (std::vector<int>{5})) << stored;
    EXPECT_TRUE(log.ContainsFragment("ARR1")) << stored;
  }
  // Both ends of the int range are accepted, and a fraction is cut off rather than refused: 2.5
  // reads as 2.
  store().SetString("ARR1", "[2147483647, -2147483648, 2.5]");
  EXPECT_EQ(ADataManager::GetArray<int>("ARR", "[]"),
            (std::vector<int>{2147483647, -2147483648, 2}));
  for (const char* stored : {R"([{"Item1":"k","Item2":4294967296}])",
                             R"([{"Item1":99999999999,"Item2":1}])"}) {
    // The range check covers keys as well as values. 4294967296 is 2^32, which would turn into 0
    // if it were simply cut to 32 bits.
    store().SetString("IDS1", stored);
    LogCapture log;
    EXPECT_TRUE((ADataManager::GetDictionary<int, int>("IDS", "[]")).empty()) << stored;
    EXPECT_TRUE(log.ContainsFragment("IDS1")) << stored;
  }

  // A bad default as well: an empty value, never an exception.
  store().SetString("ARR1", "oops");
  LogCapture log;
  EXPECT_TRUE(ADataManager::GetArray<int>("ARR", "also bad").empty());
  // Two texts fail to parse here, the stored one and the default, and two lines are logged.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ADataManagerTest, DeleteAllOnlyWhenForced) {
  ADataManager::SetInt("LEVEL", 3);
  EXPECT_FALSE(ADataManager::DeleteAll(false));
  EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 3);
  EXPECT_TRUE(ADataManager::DeleteAll(true));
  // The fallback 1 differs from the stored 3, so this shows that the value is gone.
  EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 1);
}

TEST_F(ADataManagerTest, WithoutAStoreReadsGiveDefaultsAndWritesReportFailure) {
  ADataManager::Use(nullptr);
  // Capturing starts after the store is detached, so the single line expected below comes from the
  // four calls that follow.
  LogCapture log;
  EXPECT_FALSE(ADataManager::SetInt("LEVEL", 3));
  EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 1);
  EXPECT_EQ(ADataManager::GetString("NAME", "x"), "x");
  EXPECT_TRUE((ADataManager::GetObject<std::map<std::string, double>>("R", "{}")).empty());
  EXPECT_EQ(log.lines().size(), 1u) << "reported once, not per call";
  EXPECT_EQ(log.lines().at(0).level, Engine::LogLevel::Error);
}

TEST_F(ADataManagerTest, TextThatIsNotUtf8IsRefusedAsJsonAndKeepsTheStoredValue) {
  ADataManager::SetArray("NAMES", std::vector<std::string>{"ok"});
  LogCapture log;
  // The byte 0xFF never occurs in valid UTF-8. The write returns false and leaves the earlier list
  // in place instead of storing a damaged or empty one.
  EXPECT_FALSE(ADataManager::SetArray("NAMES", std::vector<std::string>{"bad \xff"}));
  EXPECT_EQ(ADataManager::GetArray<std::string>("NAMES", "[]"), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(log.ContainsFragment("NAMES1"));
}

}  // namespace
}  // namespace Tarvio::Thornbell
