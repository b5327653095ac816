#pragma once
// Shows one balance: as a plain integer in `textDisplay`, in the compact form in `tmpDisplay`
// (either may be absent), with the currency's icon.

#include "game/economy/CurrencyManager.h"

namespace Tarvio::Engine {
class Text;
class TextLabel;
class Image;
}  // namespace Tarvio::Engine

namespace Tarvio {

class CurrencyDisplay : public KPBehaviour {
  TARVIO_COMPONENT(CurrencyDisplay)
 public:
  CurrencyManager::CurrencyType currencyType = CurrencyManager::CurrencyType::None;
  Engine::Ref<Engine::Text> textDisplay;
  Engine::Ref<Engine::TextLabel> tmpDisplay;
  Engine::Ref<Engine::Image> currencyIcon;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnCurrencyValueChange(CurrencyManager::CurrencyType type);

  Engine::Ref<CurrencyManager> currencyManager_;
  Engine::Subscription changeSubscription_;
};

}  // namespace Tarvio
