/*
 * Turns clicks on menu buttons into currency. CurrencyButton hides its optional icons and price
 * line, shows again what its obtainableBy mode uses, and binds one click handler; a click then
 * either hands a grant to AdOffers or trades one currency for another at once. CoinRewarded pays
 * Gold through Game when its ad was earned, and its update keeps the button clickable only while
 * an ad is ready.
 */
#include "game/economy/RewardButtons.h"

#include <algorithm>
#include <cstdint>

#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/economy/ExtensionMethods.h"
#include "kit/i18n/I18nElement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Tarvio {

void CurrencyButton::VisitFields(Engine::FieldVisitor& v) {
  v("value", value);
  v("textValue", textValue);
  v("typeEarned", typeEarned);
  v("obtainableBy", obtainableBy);
  v("rewardedIcon", rewardedIcon);
  v("typeNeeded", typeNeeded);
  v("priceCurrency", priceCurrency);
  v("currencyIcon", currencyIcon);
  v("priceText", priceText);
}

void CurrencyButton::OnCreate() {
  KPBehaviour::OnCreate();
  // The optional parts start hidden, so each case of the switch below only has to show what it
  // needs; Inter shows none of them.
  if (Engine::Image* i = rewardedIcon.Get()) i->gameObject().SetActive(false);
  if (Engine::Image* i = currencyIcon.Get()) i->gameObject().SetActive(false);
  if (Engine::Text* t = textValue.Get())
    t->text(ExtensionMethods::ConvertFloat(static_cast<float>(value.value)));
  if (Engine::Text* t = priceText.Get()) t->gameObject().SetActive(false);

  _currencyManager = CurrencyManager::Instance;
  CurrencyManager* manager = _currencyManager.Get();
  // The manager must exist before this button is created. Without one the button disables itself
  // and returns before any click handler is bound.
  if (!manager) {
    Engine::Log::Error("There is no Currency manager in this scene");
    enabled(false);
    return;
  }
  button_ = gameObject().GetComponent<Engine::Button>();
  Engine::Button* b = button_.Get();
  switch (obtainableBy) {
    case ObtainableBy::Inter:
      break;
    case ObtainableBy::Rewarded:
      if (Engine::Image* i = rewardedIcon.Get()) i->gameObject().SetActive(true);
      if (Engine::Text* t = priceText.Get()) {
        t->gameObject().SetActive(true);
        // The word follows the language: the label gets a translating element when it has none
        // (made on an empty label, so it takes the key given here); the English word stays
        // where no localisation runs.
        auto* element = t->gameObject().GetComponent<Thornbell::I18nElement>();
        if (!element) {
          t->text("");
          element = t->gameObject().AddComponent<Thornbell::I18nElement>();
        }
        element->SetKey(kFreeKey);
        // A label that is still empty or shows the bare key got no translation, so the English
        // word is written; a translated word is left alone.
        if (t->text().empty() || t->text() == kFreeKey) t->text(kFreeLabel);
      }
      break;
    case ObtainableBy::Currency:
      if (Engine::Text* t = priceText.Get()) {
        t->gameObject().SetActive(true);
        t->text(std::to_string(priceCurrency.value));
      }
      if (Engine::Image* i = currencyIcon.Get()) {
        i->gameObject().SetActive(true);
        if (auto sprite = manager->GetCurrencyIcon(typeNeeded)) i->sprite(*sprite);
      }
      break;
    // A number from content that matches no mode, such as 2, ends here before a handler is bound.
    default:
      Engine::Log::Error("CurrencyButton on " + gameObject().name() + ": unknown obtainableBy " +
                         std::to_string(static_cast<int>(obtainableBy)) + "; no click handler");
      return;
  }
  if (!b) {
    ReportMissing("CurrencyButton.button", "the currency button's click");
    return;
  }
  Engine::Ref<CurrencyButton> self(this);
  b->onClick().AddListener([self] {
    if (CurrencyButton* live = self.Get()) live->OnClick();
  });
}

void CurrencyButton::OnClick() {
  const CurrencyType earned = typeEarned;
  const int amount = value.value;
  // The grant goes to the live manager when the ad closes; the button may be gone by then.
  auto grant = [earned, amount] {
    if (CurrencyManager* m = CurrencyManager::Instance.Get()) m->AddCurrency(earned, amount);
  };
  switch (obtainableBy) {
    case ObtainableBy::Inter:
      AdOffers::ShowInterstitial(grant);
      break;
    case ObtainableBy::Rewarded:
      AdOffers::ShowRewarded([grant](bool earnedReward) {
        if (earnedReward) grant();
      });
      break;
    case ObtainableBy::Currency: {
      CurrencyManager* m = _currencyManager.Get();
      // A balance equal to the price is enough: 50 held against a price of 50 gives 0 and passes,
      // while 49 gives -1 and stops.
      if (!m || m->GetCurrency(typeNeeded) - priceCurrency.value < 0) return;
      // The balance was tested before the reward is added, so the reward cannot help to pay for
      // itself. With 120 held, a price of 50 leaves 70.
      m->AddCurrency(typeNeeded, -priceCurrency.value);
      m->AddCurrency(earned, amount);
      break;
    }
  }
}

void CoinRewarded::OnCreate() {
  KPBehaviour::OnCreate();
  buttonReward_ = gameObject().GetComponent<Engine::Button>();
  Engine::Button* b = buttonReward_.Get();
  if (!b) {
    ReportMissing("CoinRewarded.buttonReward", "the coin reward");
    return;
  }
  // The amount is copied when the handler is bound: the callbacks need no pointer to this object,
  // and a later change to currencyWin does not reach them.
  const int win = currencyWin.value;
  b->onClick().AddListener([win] {
    AdOffers::ShowRewarded([win](bool earned) {
      if (!earned) return;
      // Saturates rather than wrapping past the largest balance.
      if (Game* g = GAME.Get())
        g->Currency(static_cast<int>(std::min<int64_t>(int64_t{g->Currency()} + win, INT32_MAX)));
      PlayEffect("Coins", 1.0f, RandomPitch());
      PlayEffect("SelectOk", 1.0f, RandomPitch());
    });
  });
}

void CoinRewarded::OnUpdate() {
  if (Engine::Button* b = buttonReward_.Get()) b->interactable(AdOffers::IsRewardedAdReady());
}

}  // namespace Tarvio
