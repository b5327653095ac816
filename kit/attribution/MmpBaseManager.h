#pragma once
// The base of one attribution (mobile measurement) service registered with MmpManager.

#include <string>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class MmpBaseManager : public BaseManager {
 public:
  virtual void Init() {}
  virtual void SendEvent(const std::string& /*eventName*/) {}
  virtual void SetConsent(bool /*consent*/) {}
  /// The service would pass an event to its SDK now (before that, events are dropped).
  virtual bool IsReady() const { return false; }
};

}  // namespace Tarvio::Thornbell
