#pragma once
// A compact Gold label that refreshes when enabled and when updateCurrencyText is raised (the
// game raises it once at launch); it does not follow every balance change.

#include "game/core/KPBehaviour.h"

namespace Tarvio::Engine {
class TextLabel;
}

namespace Tarvio {

class CurrencyTextBehaviour : public KPBehaviour {
  TARVIO_COMPONENT(CurrencyTextBehaviour)
 public:
  static inline Engine::Event<> updateCurrencyText;

  Engine::Ref<Engine::TextLabel> currencyText;

  /// Rewrites the label from the Gold balance; only while active and enabled.
  void UpdateCurrency();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Engine::Subscription updateSubscription_;
};

}  // namespace Tarvio
