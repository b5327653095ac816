#pragma once
// Starts the social SDK when the configuration names a social app. While the SDK covers the game
// with its own screen, game time stands still.

#include <memory>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class SocialManager : public BaseManager {
  TARVIO_COMPONENT(SocialManager)
 public:
  /// The social SDK's product name, as its log lines give it.
  static constexpr std::string_view kProductName = "Murmur";

  bool isEnable() const { return _isEnable; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void InitCallback();
  void OnGameVisibility(bool gameShown);

  bool _isEnable = false;
  std::shared_ptr<SocialManager*> self_ = std::make_shared<SocialManager*>(this);
};

/// Starts the analytics SDK: its dependency check, then collection on, whatever the check found.
class AnalyticsSdkManager : public BaseManager {
  TARVIO_COMPONENT(AnalyticsSdkManager)
 public:
  void OnStart() override;
};

/// Local notifications: nothing to do on this platform.
class PushNotificationManager : public BaseManager {
  TARVIO_COMPONENT(PushNotificationManager)
 public:
  void DeleteNotification(const std::string& /*key*/) {}
  std::string GetStatus() const { return ""; }

  void OnCreate() override;
};

}  // namespace Tarvio::Thornbell
