/*
 * Forwards each call to the manager found from the handle's id, looked up anew every time; if
 * there is none, the setters change nothing and still return *this, so chains go on.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenManager.h"

namespace Tarvio::Engine {

TweenManager* Tween::manager() const {
  return TweenManager::FromId(manager_);
}

bool Tween::IsActive() const {
  TweenManager* m = manager();
  // Passes the whole handle, since the manager compares manager_ with its own id before looking up
  // the slot.
  return m && m->IsActive(*this);
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenManager* m = manager()) m->SetEase(tween_, ease);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenManager* m = manager()) m->SetDelay(tween_, seconds);
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenManager* m = manager()) m->SetLoops(tween_, count, type);
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  if (TweenManager* m = manager()) m->SetUpdate(tween_, realTime);
  return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
  // A Transform tween given a different target becomes a generic one that still writes its old
  // Transform.
  if (TweenManager* m = manager()) m->SetTarget(tween_, target.id());
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (TweenManager* m = manager()) m->SetOnComplete(tween_, std::move(callback));
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (TweenManager* m = manager()) m->SetOnUpdate(tween_, std::move(callback));
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  if (TweenManager* m = manager()) m->SetOnKill(tween_, std::move(callback));
  return *this;
}

void Tween::Kill(bool complete) {
  // While a completing kill runs, asking again with complete from the tween's setter or OnUpdate
  // does nothing, which prevents recursion.
  if (TweenManager* m = manager()) m->Kill(*this, complete);
}

}  // namespace Tarvio::Engine
