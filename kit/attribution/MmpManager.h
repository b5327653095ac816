#pragma once
// The attribution services: registered at creation (the attribution-SDK service when the
// configuration enables attribution), initialised once per run by the ads service when the ad
// mediation SDK is ready, and the way milestone events reach them.
//
//   hub->mmpManager()->Init();                         // from the ads service
//   hub->mmpManager()->SendEvent("10_level_reached");
//   hub->mmpManager()->OnMmpsInit().Subscribe([] { ... });

#include <string>
#include <vector>

#include "kit/attribution/MmpBaseManager.h"
#include "kit/attribution/PathmarkManager.h"
#include "kit/core/BaseManager.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace Tarvio::Thornbell {

class MmpManager : public BaseManager {
  TARVIO_COMPONENT(MmpManager)
 public:
  /// Activates and initialises each registered service in order, sends the milestone events
  /// that waited for attribution, raises OnMmpsInit. Once per run: later calls do nothing.
  void Init();
  void SendEvent(const std::string& eventName);
  /// As SendEvent; true when at least one service passed the event to its SDK.
  bool TrySendEvent(const std::string& eventName);
  void SetConsent(bool consent);
  bool IsInit() const { return _isInit; }
  Engine::Event<>& OnMmpsInit() { return onMmpsInit_; }

  PathmarkManager* pathmarkManager() const { return pathmarkManager_.Get(); }
  size_t serviceCount() const { return _mmps.size(); }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  Engine::Ref<PathmarkManager> pathmarkManager_;
  std::vector<Engine::Ref<MmpBaseManager>> _mmps;
  bool _isInit = false;
  Engine::Event<> onMmpsInit_;
};

}  // namespace Tarvio::Thornbell
