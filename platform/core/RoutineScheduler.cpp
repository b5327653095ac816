#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Tarvio::Engine {

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto rec = std::make_unique<Record>();
  rec->coroutine = routine.Release();
  rec->owner = &owner;
  Record* r = rec.get();
  r->id = records_.Insert(r);
  if (storage_.size() <= r->id.index) storage_.resize(r->id.index + 1);
  storage_[r->id.index] = std::move(rec);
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
      if (r->running) r->stopRequested = true;
      else Finish(*r);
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
  if (again->coroutine.done() || again->stopRequested) Finish(*again);
}

void RoutineScheduler::Finish(Record& r) {
  HandleId id = r.id;
  HandleId nested = r.nested;
  if (Component* owner = r.owner) {
    auto& v = owner->routines_;
    v.erase(std::remove(v.begin(), v.end(), RoutineHandle{id}), v.end());
  }
  records_.Remove(id);
  --live_;
  // Destroying the frame runs destructors of the routine's locals; the record is already gone,
  // so whatever they do cannot reach it.
  auto owned = std::move(storage_[id.index]);
  owned->coroutine.destroy();
  if (!nested.IsNull()) Stop(RoutineHandle{nested});
}

bool RoutineScheduler::Ready(const Record& r) const {
  if (r.running || r.waitFrame >= time_.frameCount) return false;
  switch (r.wait) {
    case WaitKind::Frame: return true;
    case WaitKind::GameSeconds: return time_.time >= r.wakeTime;
    case WaitKind::RealSeconds: return time_.unscaledTime >= r.wakeTime;
    case WaitKind::Condition: return r.condition && r.condition() == r.conditionWanted;
    case WaitKind::Routine: return Get(r.awaited) == nullptr;
    case WaitKind::EndOfFrame:
    case WaitKind::None: return false;
  }
  return false;
}

void RoutineScheduler::ResumeUpdatePhase() {
  ++resuming_;
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    Record* r = Get(order_[i]);
    if (r && Ready(*r)) Resume(*r);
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
  if (!scheduler->Get(h.id)) return {true};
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
  if (r->stopRequested) return {false};  // Resume() finishes it at this suspension
  if (!s->Get(child.id)) return {true};
  s->SetWait(me, WaitKind::Routine);
  r->awaited = child.id;
  r->nested = child.id;
  return {false};
}

}  // namespace Tarvio::Engine
