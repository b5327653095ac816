#pragma once
// Base of every kit service (the hub included): the shared reference to the hub and the quitting
// flag that tells a destruction at app exit from one while the app keeps running.

#include "platform/core/Component.h"

namespace Tarvio::Thornbell {

class KPManager;

class BaseManager : public Engine::Component {
 public:
  /// The live hub, or null before it is created (and after its world is gone).
  static KPManager* kpManager();

  /// Set when the app quits, so the destruction that follows skips OnDestroyNotQuitting.
  bool isQuitting = false;

  // Subclasses that override these call the base version.
  void OnApplicationQuit() override;
  void OnDestroy() override;
  /// Releases what the service holds when it is destroyed while the app keeps running.
  virtual void OnDestroyNotQuitting() {}

 protected:
  static void kpManager(KPManager* hub);
};

}  // namespace Tarvio::Thornbell
