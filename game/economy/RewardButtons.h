#pragma once
// Buttons on the menus that grant currency: CurrencyButton (after an interstitial, after a
// rewarded ad, or in exchange for an amount of a currency) and CoinRewarded (a fixed amount of
// Gold for a rewarded ad, clickable only while one is ready). Both bind their own click handler
// when they are created; the ads go through AdOffers.

#include <string>

#include "game/economy/CurrencyManager.h"
#include "platform/core/Fields.h"
#include "platform/ui/Button.h"

namespace Tarvio {

/// An amount set in content that may not be negative: a negative one is refused when the file is
/// read, with an error naming the file and the field.
struct Amount {
  int value = 0;
  constexpr Amount() = default;
  constexpr Amount(int v) : value(v) {}  // NOLINT: reads as the int it holds
  constexpr operator int() const { return value; }
};

}  // namespace Tarvio

namespace Tarvio::Engine {
template <>
struct FieldTraits<Tarvio::Amount> : PlainFieldTraits<Tarvio::Amount> {
  static constexpr const char* kName = "amount";
  static void Read(Tarvio::Amount& v, const Json& j, FieldReader& r) {
    int read = v.value;
    if (!detail::ReadInteger(read, j, r)) return;
    if (read < 0) {
      r.Error("a negative amount is refused (got " + std::to_string(read) + ")");
      return;
    }
    v.value = read;
  }
  static void Write(const Tarvio::Amount& v, Json& out, const FieldWriter&) { out = v.value; }
};
}  // namespace Tarvio::Engine

namespace Tarvio::Engine {
class Image;
class Text;
}  // namespace Tarvio::Engine

namespace Tarvio {

class CurrencyButton : public KPBehaviour {
  TARVIO_COMPONENT(CurrencyButton)
 public:
  enum class ObtainableBy : int32_t { Inter = 0, Rewarded = 1, Currency = 3 };
  using CurrencyType = CurrencyManager::CurrencyType;

  /// What a rewarded-mode button's price line reads.
  static constexpr const char* kFreeLabel = "FREE";
  static constexpr const char* kFreeKey = "reward_free";  // its key in the language files

  Amount value;
  Engine::Ref<Engine::Text> textValue;
  CurrencyType typeEarned = CurrencyType::Gold;
  ObtainableBy obtainableBy = ObtainableBy::Rewarded;
  Engine::Ref<Engine::Image> rewardedIcon;
  CurrencyType typeNeeded = CurrencyType::Gem;
  Amount priceCurrency;
  Engine::Ref<Engine::Image> currencyIcon;
  Engine::Ref<Engine::Text> priceText;

  Engine::Button* button() const { return button_.Get(); }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void OnClick();

  Engine::Ref<CurrencyManager> _currencyManager;
  Engine::Ref<Engine::Button> button_;
};

class CoinRewarded : public KPBehaviour {
  TARVIO_COMPONENT(CoinRewarded)
 public:
  Amount currencyWin = 10000;

  Engine::Button* buttonReward() const { return buttonReward_.Get(); }

  void VisitFields(Engine::FieldVisitor& v) override { v("currencyWin", currencyWin); }
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Engine::Ref<Engine::Button> buttonReward_;
};

}  // namespace Tarvio
