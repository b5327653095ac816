#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Tarvio::Engine {

namespace {
// Never freed: a world that outlives static destruction may still stop its routines.
SlotTable<RoutineScheduler::Record>& Records() {
  static auto* table = new SlotTable<RoutineScheduler::Record>();
  return *table;
}
}  // namespace

bool detail::RoutineAlive(HandleId id) {
  return Records().Get(id) != nullptr;
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineScheduler::Record* RoutineScheduler::Get(HandleId id) const {
  Record* r = Records().Get(id);
  return r && r->scheduler == this ? r : nullptr;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto* r = new Record();  // owned by the table entry; freed in Finish()
  r->coroutine = routine.Release();
  r->scheduler = this;
  r->owner = &owner;
  r->id = Records().Insert(r);
  order_.push_back(r->id);
  owner.routines_.push_back(RoutineHandle{r->id});
  ++live_;
  r->coroutine.promise().scheduler = this;
  r->coroutine.promise().self = r->id;
  HandleId id = r->id;
  Resume(*r);
  return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  Record* r = Get(handle.id);
  if (!r) return;
  if (r->running) {
    r->stopRequested = true;
    return;
  }
  Finish(*r);
}

void RoutineScheduler::StopAllOwnedBy(Component& owner) {
  // Finish() edits owner.routines_: work on a copy.
  auto handles = owner.routines_;
  for (RoutineHandle h : handles) Stop(h);
}

void RoutineScheduler::StopAll() {
  for (HandleId id : std::vector<HandleId>(order_)) {
    if (Record* r = Get(id)) {
      if (r->running)
        r->stopRequested = true;
      else
        Finish(*r);
    }
  }
  Compact();
}

void RoutineScheduler::SetWait(HandleId self, WaitKind kind) {
  Record* r = Get(self);
  assert(r && "a routine waited outside its scheduler");
  r->wait = kind;
  r->waitFrame = time_.frameCount;
  r->waitSerial = ++serial_;
}

void RoutineScheduler::Resume(Record& r) {
  HandleId id = r.id;
  r.running = true;
  r.wait = WaitKind::None;
  r.condition = nullptr;
  r.coroutine.resume();
  Record* again = Get(id);
  if (!again) return;
  again->running = false;
  bool completed = again->coroutine.done();
  if (!completed && !again->stopRequested) return;
  bool wake = completed && again->hasWaiters;
  Finish(*again);
  if (wake) ResumeWaitersOf(id);
}

void RoutineScheduler::ResumeWaitersOf(HandleId finished) {
  // Awaiting a routine continues as soon as it completes, as after a plain call.
  ++resuming_;
  for (size_t i = 0; i < order_.size(); ++i) {
    Record* w = Get(order_[i]);
    if (w && !w->running && w->wait == WaitKind::Routine && w->awaited == finished) Resume(*w);
  }
  if (--resuming_ == 0) Compact();
}

void RoutineScheduler::Finish(Record& r) {
  HandleId id = r.id;
  HandleId nested = r.nested;
  if (Component* owner = r.owner) {
    auto& v = owner->routines_;
    v.erase(std::remove(v.begin(), v.end(), RoutineHandle{id}), v.end());
  }
  Records().Remove(id);
  --live_;
  // Destroying the frame runs destructors of the routine's locals; the record is already gone,
  // so whatever they do cannot reach it.
  std::unique_ptr<Record> owned(&r);
  owned->coroutine.destroy();
  if (!nested.IsNull()) Stop(RoutineHandle{nested});
}

bool RoutineScheduler::Ready(Record& r) {
  if (r.running || r.waitFrame >= time_.frameCount) return false;
  switch (r.wait) {
    case WaitKind::Frame:
      return true;
    case WaitKind::GameSeconds:
      return time_.time >= r.wakeTime;
    case WaitKind::RealSeconds:
      return time_.unscaledTime >= r.wakeTime;
    case WaitKind::Condition: {
      if (!r.condition) return false;
      // The condition is game code: it may stop this routine or destroy its owner. Marked as
      // running, the record only takes note of a stop and stays alive until we are done.
      r.running = true;
      bool met = r.condition() == r.conditionWanted;
      r.running = false;
      if (!r.stopRequested) return met;
      Finish(r);
      return false;
    }
    case WaitKind::Routine:
      return Get(r.awaited) == nullptr;
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeUpdatePhase() {
  ++resuming_;
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    Record* r = Get(order_[i]);
    if (r && Ready(*r)) Resume(*r);  // Ready() may have finished r: then it said no
  }
  if (--resuming_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++resuming_;
  // Only waits made before this pass: a routine that waits for the end of the frame again
  // resumes at the end of the next one.
  std::vector<std::pair<HandleId, uint64_t>> due;
  for (HandleId id : order_)
    if (Record* r = Get(id); r && r->wait == WaitKind::EndOfFrame && !r->running)
      due.emplace_back(id, r->waitSerial);
  for (auto [id, serial] : due) {
    Record* r = Get(id);
    if (r && r->wait == WaitKind::EndOfFrame && r->waitSerial == serial && !r->running) Resume(*r);
  }
  if (--resuming_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (resuming_ > 0) return;
  std::erase_if(order_, [this](HandleId id) { return Get(id) == nullptr; });
}

// ---- promise --------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an exception");
  }
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  scheduler->SetWait(self, WaitKind::Frame);
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  scheduler->SetWait(self, WaitKind::GameSeconds);
  scheduler->Get(self)->wakeTime = scheduler->time_.time + w.seconds;
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForRealSeconds w) {
  scheduler->SetWait(self, WaitKind::RealSeconds);
  scheduler->Get(self)->wakeTime = scheduler->time_.unscaledTime + w.seconds;
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
  scheduler->SetWait(self, WaitKind::EndOfFrame);
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  scheduler->SetWait(self, WaitKind::Condition);
  auto* r = scheduler->Get(self);
  r->condition = std::move(w.condition);
  r->conditionWanted = true;
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitWhile w) {
  scheduler->SetWait(self, WaitKind::Condition);
  auto* r = scheduler->Get(self);
  r->condition = std::move(w.condition);
  r->conditionWanted = false;
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(RoutineHandle h) {
  RoutineScheduler::Record* target = scheduler->Get(h.id);
  if (!target) return {true};
  target->hasWaiters = true;
  scheduler->SetWait(self, WaitKind::Routine);
  scheduler->Get(self)->awaited = h.id;
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Routine&& nested) {
  RoutineScheduler* s = scheduler;
  HandleId me = self;
  Component* owner = s->Get(me)->owner;
  RoutineHandle child = s->Start(*owner, std::move(nested));
  RoutineScheduler::Record* r = s->Get(me);
  RoutineScheduler::Record* c = s->Get(child.id);
  if (c) r->nested = child.id;           // linked first: a stop requested meanwhile ends both
  if (r->stopRequested) return {false};  // Resume() finishes it at this suspension
  if (!c) return {true};
  c->hasWaiters = true;
  s->SetWait(me, WaitKind::Routine);
  r->awaited = child.id;
  return {false};
}

}  // namespace Tarvio::Engine
