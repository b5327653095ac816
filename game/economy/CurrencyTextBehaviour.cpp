/*
 * Writes the game's currency in compact form to a label, on enabling and whenever the shared
 * static event is raised.
 */
#include "game/economy/CurrencyTextBehaviour.h"

#include "game/core/Game.h"
#include "game/economy/ExtensionMethods.h"
#include "platform/core/StaticReset.h"
#include "platform/ui/Text.h"

namespace Tarvio {

void CurrencyTextBehaviour::VisitFields(Engine::FieldVisitor& v) {
  v("currencyText", currencyText);
}

void CurrencyTextBehaviour::OnCreate() {
  KPBehaviour::OnCreate();
  Engine::StaticReset::Register(&updateCurrencyText, [] { updateCurrencyText.Clear(); });
  updateSubscription_ = updateCurrencyText.Subscribe([this] { UpdateCurrency(); });
}

void CurrencyTextBehaviour::OnEnable() {
  UpdateCurrency();
}

void CurrencyTextBehaviour::OnDestroy() {
  KPBehaviour::OnDestroy();
  updateSubscription_.Reset();
}

void CurrencyTextBehaviour::UpdateCurrency() {
  // The subscription lasts from creation to destruction, so the event also reaches disabled
  // labels; they skip the work and catch up in OnEnable.
  if (!isActiveAndEnabled()) return;
  Engine::TextLabel* label = currencyText.Get();
  Game* g = Require(GAME, "Game", "the Gold label");
  if (!label || !g) return;
  label->text(ExtensionMethods::ConvertFloat(static_cast<float>(g->Currency())));
}

}  // namespace Tarvio
