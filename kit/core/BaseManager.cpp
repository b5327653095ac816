#include "kit/core/BaseManager.h"

#include "kit/core/KPManager.h"
#include "platform/core/StaticReset.h"

namespace Tarvio::Thornbell {

namespace {
// KPMANAGER: a handle, so a destroyed hub reads as null instead of dangling.
Engine::Ref<KPManager> gKpManager;
}  // namespace

KPManager* BaseManager::kpManager() {
  return gKpManager.Get();
}

void BaseManager::kpManager(KPManager* hub) {
  gKpManager = hub;
  Engine::StaticReset::Register(&gKpManager, [] { gKpManager = nullptr; });
}

void BaseManager::OnApplicationQuit() {
  isQuitting = true;
}

void BaseManager::OnDestroy() {
  if (!isQuitting) OnDestroyNotQuitting();
}

}  // namespace Tarvio::Thornbell
