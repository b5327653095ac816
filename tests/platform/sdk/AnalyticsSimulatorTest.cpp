/*
 * Checks an analytics simulator that appends events to a file as JSON lines, mainly by logging
 * events and reading the file back. The fixture gives each test its own temporary folder and
 * removes it before and after. The file is read while a simulator is still alive, so an event has
 * to reach it without waiting for destruction. Refused events and write errors are checked through
 * captured log lines and counters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/sdk/analytics/AnalyticsSimulator.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;

class AnalyticsSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests of this suite don't share files. The folder is only
    // deleted here, not created; the simulator has to make it.
    folder_ = fs::temp_directory_path() /
              ("tarvio_analytics_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<Json> ReadLines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(Json::accept(line)) << line;
      // A bad line is reported and skipped, so the lines after it are still checked. A missing
      // file gives an empty list.
      if (Json::accept(line)) lines.push_back(Json::parse(line));
    }
    return lines;
  }

  fs::path folder_;
};

TEST_F(AnalyticsSimulatorTest, EachEventIsOneJsonLineThatKeepsItsValues) {
  fs::path file = folder_ / "data" / "events.jsonl";  // the folder does not exist yet
  {
    AnalyticsSimulator sdk(file);
    sdk.LogEvent("kp_level_finished");
    sdk.Update(2.5f);
    // The newline must be escaped, or this event would take two lines. C3 opens a two-byte UTF-8
    // sequence that 28 cannot continue, so that value cannot be written as it is. 1 << 40 needs
    // more than 32 bits.
    sdk.LogEvent("ad_impression", {{"ad_source", "Net \"Q\"\nline"},
                                   {"ad_unit_name", std::string("bad \xC3\x28 utf8")},
                                   {"level", 12},
                                   {"big", int64_t{1} << 40},
                                   {"value", 0.00012}});
  }
  AnalyticsSimulator again(file);  // a second run appends
  again.LogEvent("kp_3_level_reached", {});

  std::vector<Json> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "kp_level_finished");
  EXPECT_FALSE(lines[0].contains("params"));
  EXPECT_EQ(lines[1]["time"], 2.5);
  const Json& p = lines[1]["params"];
  EXPECT_EQ(p["ad_source"], "Net \"Q\"\nline");
  EXPECT_TRUE(p["ad_unit_name"].is_string());
  EXPECT_EQ(p["level"], 12);
  EXPECT_EQ(p["big"].get<int64_t>(), int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.00012);
  // An empty parameter list writes an empty object, while passing none leaves the key out, as the
  // first line shows.
  EXPECT_TRUE(lines[2]["params"].is_object());
  EXPECT_TRUE(lines[2]["params"].empty());
}

TEST_F(AnalyticsSimulatorTest, NothingIsCollectedWhileCollectionIsOff) {
  fs::path file = folder_ / "events.jsonl";
  AnalyticsSimulatorConfig config;
  config.collectionEnabled = false;
  AnalyticsSimulator sdk(file, config);
  // Dropped for good, not held back until collection is switched on.
  sdk.LogEvent("early");
  sdk.SetAnalyticsCollectionEnabled(true);
  sdk.LogEvent("late");
  sdk.SetAnalyticsCollectionEnabled(false);
  sdk.LogEvent("after");

  std::vector<Json> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "late");
}

TEST_F(AnalyticsSimulatorTest, AnUnwritableFileLogsOnceAndNeverThrows) {
  fs::create_directories(folder_);
  // A regular file takes the place of a folder, so events.jsonl cannot be created below it.
  std::ofstream(folder_ / "plain_file") << "x";
  AnalyticsSimulator sdk(folder_ / "plain_file" / "events.jsonl");
  LogCapture capture;

  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(sdk.LogEvent("kp_level_finished"));
  EXPECT_EQ(sdk.eventsCollected(), 3);
  EXPECT_EQ(sdk.eventsWritten(), 0);
  int errors = 0;
  for (const LogLine& line : capture.lines())
    errors += line.level == LogLevel::Error && line.text.find("plain_file") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

TEST_F(AnalyticsSimulatorTest, MalformedNamesAreDroppedWithOneWarningEach) {
  fs::path file = folder_ / "events.jsonl";
  AnalyticsSimulator sdk(file);
  LogCapture capture;
  const std::vector<std::string> bad = {"", "1_level", "has space", "dash-ed",
                                        std::string(41, 'a')};
  for (const auto& name : bad) {
    sdk.LogEvent(name);
    sdk.LogEvent(name);
  }
  sdk.LogEvent("good", {{"bad name", 1}});
  // 40 characters are accepted where 41 are refused. This is the one line written: a bad parameter
  // name costs "good" its whole event.
  sdk.LogEvent(std::string(40, 'a'));

  EXPECT_EQ(ReadLines(file).size(), 1u);
  int warnings = 0;
  for (const LogLine& line : capture.lines()) warnings += line.level == LogLevel::Warning;
  // Five bad names sent twice give five warnings, and the bad parameter name gives the sixth.
  EXPECT_EQ(warnings, static_cast<int>(bad.size()) + 1);
}

// 0.2 s is short of the 0.3 s delay and 0.4 s is past it; the further 1 s shows that the callback
// runs once.
TEST_F(AnalyticsSimulatorTest, DependencyCheckAnswersLaterWithTheConfiguredStatus) {
  for (auto status :
       {AnalyticsDependencyStatus::Available, AnalyticsDependencyStatus::Unavailable}) {
    AnalyticsSimulatorConfig config;
    config.dependencyCheckSeconds = 0.3f;
    config.dependencyStatus = status;
    AnalyticsSimulator sdk(folder_ / "events.jsonl", config);
    std::vector<AnalyticsDependencyStatus> answers;
    sdk.CheckAndFixDependencies([&](AnalyticsDependencyStatus s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty());
    sdk.Update(0.2f);
    EXPECT_TRUE(answers.empty());
    sdk.Update(0.2f);
    sdk.Update(1.0f);
    EXPECT_EQ(answers, std::vector<AnalyticsDependencyStatus>{status});
  }
}

}  // namespace
}  // namespace Tarvio::Engine
