#pragma once
// Runs the routines of one world. Owned by the world; components reach it through StartRoutine.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"

namespace Tarvio::Engine {

class Component;
struct TimeState;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  /// Ends a routine; one that is running right now ends at its next wait.
  void Stop(RoutineHandle handle);
  void StopAllOwnedBy(Component& owner);
  bool IsRunning(RoutineHandle handle) const { return Get(handle.id) != nullptr; }
  size_t count() const { return live_; }

  /// Resumes routines waiting for a frame, a time, a condition or another routine.
  void ResumeUpdatePhase();
  void ResumeEndOfFrame();
  void StopAll();

 private:
  friend struct Routine::promise_type;
  // Public only so the promise type can reach it; not part of the interface.
 public:
  struct Record {
    Routine::Handle coroutine;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    HandleId id;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    int64_t waitFrame = 0;
    uint64_t waitSerial = 0;
    std::function<bool()> condition;
    bool conditionWanted = true;
    HandleId awaited;
    HandleId nested;  // child started by co_await Routine(), stopped with this one
    bool running = false;
    bool stopRequested = false;
    bool hasWaiters = false;  // some routine awaits this one
  };

 private:
  // Records live in one process-wide table (so a handle reads as finished after its world is
  // gone); this finds the ones of this scheduler.
  Record* Get(HandleId id) const;
  void SetWait(HandleId self, WaitKind kind);
  void Resume(Record& r);
  void ResumeWaitersOf(HandleId finished);
  void Finish(Record& r);
  /// Whether `r` should resume now. Evaluating a condition may end the routine: then false.
  bool Ready(Record& r);
  void Compact();

  const TimeState& time_;
  std::vector<HandleId> order_;  // start order
  size_t live_ = 0;
  uint64_t serial_ = 0;
  int resuming_ = 0;
};

}  // namespace Tarvio::Engine
