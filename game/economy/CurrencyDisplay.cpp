/*
 * Keeps one currency's labels in step with its stored balance. OnCreate finds the manager,
 * subscribes to its change event and sets the icon; from then on the labels are written only in
 * the event handler, which reads the balance back from the manager.
 */
#include "game/economy/CurrencyDisplay.h"

#include "game/economy/ExtensionMethods.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

void CurrencyDisplay::VisitFields(Engine::FieldVisitor& v) {
  v("currencyType", currencyType);
  v("textDisplay", textDisplay);
  v("tmpDisplay", tmpDisplay);
  v("currencyIcon", currencyIcon);
}

void CurrencyDisplay::OnCreate() {
  KPBehaviour::OnCreate();
  currencyManager_ = CurrencyManager::Instance;
  CurrencyManager* manager = currencyManager_.Get();
  // CurrencyManager::OnCreate must have set Instance by now; without it the display turns itself
  // off and stays unsubscribed.
  if (!manager) {
    Engine::Log::Error("There is no Currency manager in this scene");
    enabled(false);
    return;
  }
  changeSubscription_ = CurrencyManager::onCurrencyValueChange.Subscribe(
      [this](CurrencyManager::CurrencyType type) { OnCurrencyValueChange(type); });
  if (Engine::Image* icon = currencyIcon.Get()) {
    if (auto sprite = manager->GetCurrencyIcon(currencyType)) icon->sprite(*sprite);
  }
}

void CurrencyDisplay::OnEnable() {
  // Announces the balance, which refreshes every display of this currency, this one included.
  if (CurrencyManager* manager = currencyManager_.Get()) manager->AddCurrency(currencyType, 0);
}

void CurrencyDisplay::OnDestroy() {
  KPBehaviour::OnDestroy();
  // The handler captures a bare this, so it must not outlive the display.
  changeSubscription_.Reset();
}

void CurrencyDisplay::OnCurrencyValueChange(CurrencyManager::CurrencyType type) {
  CurrencyManager* manager = currencyManager_.Get();
  if (type != currencyType || !manager) return;
  int balance = manager->GetCurrency(type);
  if (Engine::Text* plain = textDisplay.Get()) plain->text(std::to_string(balance));
  // The two labels differ in form: a balance of 1234 reads 1234 in the plain text and 1.2k here.
  if (Engine::TextLabel* label = tmpDisplay.Get())
    label->text(ExtensionMethods::ConvertFloat(static_cast<float>(balance)));
}

}  // namespace Tarvio
