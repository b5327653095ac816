/*
 * Turns logged events into JSON lines appended to a file. Both LogEvent overloads go through
 * Collect, which drops the event when collection is off or Valid refuses it, then numbers it,
 * stamps it with the time and hands the text to Write. Update advances both the clock behind those
 * stamps and the queue that holds the dependency answer.
 */
#include "platform/sdk/analytics/AnalyticsSimulator.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

constexpr size_t kMaxNameLength = 40;
// The warning text in Valid spells out this number, so the two must change together.
constexpr size_t kMaxParameters = 25;

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // The cast matters because bytes of non-ASCII text are negative where char is signed, and the
  // cctype functions are undefined for such values.
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

}  // namespace

AnalyticsSimulator::AnalyticsSimulator(std::filesystem::path file, AnalyticsSimulatorConfig config)
    : file_(std::move(file)), config_(config), collectionEnabled_(config.collectionEnabled) {}

void AnalyticsSimulator::CheckAndFixDependencies(DependencyContinuation continuation) {
  queue_.Post(
      [continuation = std::move(continuation), status = config_.dependencyStatus] {
        if (continuation) continuation(status);
      },
      config_.dependencyCheckSeconds);
}

void AnalyticsSimulator::LogEvent(const std::string& name) {
  // Null leaves "params" out of the line, whereas an empty vector passed to the other overload
  // writes an empty object.
  Collect(name, nullptr);
}

void AnalyticsSimulator::LogEvent(const std::string& name,
                                  const std::vector<AnalyticsParameter>& parameters) {
  Collect(name, &parameters);
}

void AnalyticsSimulator::Update(float realDeltaSeconds) {
  // Negative and NaN frame times count as no time.
  float dt = realDeltaSeconds > 0 ? realDeltaSeconds : 0;
  now_ += dt;
  queue_.Advance(dt);
}

bool AnalyticsSimulator::Valid(const std::string& name,
                               const std::vector<AnalyticsParameter>* parameters) {
  std::string problem;
  if (!ValidName(name)) {
    problem = "is not a valid event name";
  } else if (parameters && parameters->size() > kMaxParameters) {
    problem = "has more than 25 parameters";
  } else if (parameters) {
    for (const auto& p : *parameters)
      if (!ValidName(p.name)) {
        problem = "has an invalid parameter name \"" + p.name + "\"";
        break;
      }
  }
  if (problem.empty()) return true;
  // Warned names are remembered whatever the reason, so an event first dropped for a bad parameter
  // name stays silent if it later has too many parameters.
  if (warnedNames_.insert(name).second)
    Log::Warning("[AnalyticsSim] event \"" + name + "\" dropped: it " + problem);
  return false;
}

void AnalyticsSimulator::Collect(const std::string& name,
                                 const std::vector<AnalyticsParameter>* parameters) {
  if (!collectionEnabled_ || !Valid(name, parameters)) return;
  // Counted before the write, so a failed write leaves a gap: if the second of three events fails,
  // the file shows seq 1 and 3.
  ++collected_;
  Json line = Json::object();
  line["seq"] = collected_;
  line["time"] = now_;
  line["event"] = name;
  if (parameters) {
    Json params = Json::object();
    for (const auto& p : *parameters)
      std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["params"] = std::move(params);
  }
  // Texts come from the game and may hold broken UTF-8; replace it rather than throw.
  Write(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void AnalyticsSimulator::Write(const std::string& line) {
  if (!out_.is_open()) {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Clears error bits left by an earlier failed write or open, so the new attempt is judged on
    // its own.
    out_.clear();
    out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
  }
  if (out_.is_open()) {
    out_ << line << '\n';
    out_.flush();
  }
  if (out_.is_open() && out_.good()) {
    ++written_;
    failureLogged_ = false;
    return;
  }
  // Reopened at the next event, so a folder that appears later starts receiving lines.
  out_.close();
  if (!failureLogged_) {
    failureLogged_ = true;
    Log::Error("[AnalyticsSim] cannot write analytics events to " + file_.string());
  }
}

}  // namespace Tarvio::Engine
