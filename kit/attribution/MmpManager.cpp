/*
 * Holds the attribution services and fans calls out to them. OnCreate registers the Pathmark
 * service when the configuration enables attribution, Init later activates and starts what is
 * registered, and events and consent go to every registered service whose reference still
 * resolves.
 */
#include "kit/attribution/MmpManager.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Tarvio::Thornbell {

void MmpManager::VisitFields(Engine::FieldVisitor& v) {
  v("pathmarkManager", pathmarkManager_);
}

void MmpManager::OnCreate() {
  KPManager* hub = kpManager();
  if (!hub) {
    Engine::Log::Error("[Thornbell] MmpManager created before the hub; not registered");
    return;
  }
  hub->RegisterService(this);
  KPConfig* config = hub->kpConfig();
  if (config && config->attributionEnabled) {
    if (PathmarkManager* pathmark = pathmarkManager())
      _mmps.emplace_back(pathmark);
    else
      Engine::Log::Error("[Thornbell] MmpManager has no PathmarkManager to register");
  }
}

void MmpManager::Init() {
  if (_isInit) return;
  for (auto& ref : _mmps) {
    MmpBaseManager* mmp = ref.Get();
    if (!mmp) continue;
    mmp->gameObject().SetActive(true);
    mmp->Init();
  }
  // Set before the waiting events go out and the listeners run, so a nested Init call from either
  // returns at once.
  _isInit = true;
  // Milestones reached before attribution started have waited for this.
  KPDataManager::SendPendingMmpEvents();
  onMmpsInit_.Invoke();
}

bool MmpManager::TrySendEvent(const std::string& eventName) {
  bool taken = false;
  for (auto& ref : _mmps) {
    MmpBaseManager* mmp = ref.Get();
    if (!mmp) continue;
    // Readiness is read before sending and only decides the return value; a service that is not
    // ready still gets the SendEvent call.
    taken = taken || mmp->IsReady();
    mmp->SendEvent(eventName);
  }
  return taken;
}

void MmpManager::SendEvent(const std::string& eventName) {
  TrySendEvent(eventName);
}

void MmpManager::SetConsent(bool consent) {
  for (auto& ref : _mmps)
    if (MmpBaseManager* mmp = ref.Get()) mmp->SetConsent(consent);
}

}  // namespace Tarvio::Thornbell
