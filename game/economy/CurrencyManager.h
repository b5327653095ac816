#pragma once
// The Gold and Gem balances: whole numbers kept only in the save store, under "CURRENCY" + the
// currency's name in upper case. Every write is announced through onCurrencyValueChange.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/KPBehaviour.h"

namespace Tarvio {

class CurrencyItem;

class CurrencyManager : public KPBehaviour {
  TARVIO_COMPONENT(CurrencyManager)
 public:
  enum class CurrencyType : int32_t { None = 0, Gold = 1, Gem = 2 };

  static constexpr std::string_view PREFIX = "CURRENCY";
  /// The one live manager; a second one destroys its own object.
  static inline Engine::Ref<CurrencyManager> Instance;
  /// Raised after a balance was written.
  static inline Engine::Event<CurrencyType> onCurrencyValueChange;

  /// "None", "Gold", "Gem"; any other value as its number.
  static std::string CurrencyName(CurrencyType type);
  /// The logical save key: "CURRENCYGOLD", "CURRENCYGEM".
  static std::string Key(CurrencyType type);

  /// The stored balance; 0 when never written.
  int GetCurrency(CurrencyType type) const;
  /// Stores `value` as given, then announces it.
  void SetCurrency(CurrencyType type, int value);
  /// Adds a signed amount; the result is kept within 0 and the largest 32-bit value.
  void AddCurrency(CurrencyType type, int value);
  /// Whether `value` (a signed change, so -price for a purchase) leaves the balance at 0 or more.
  bool CanBuy(CurrencyType type, int value) const;
  /// The icon (sprite resource name) of the first item of `type`, or none with an error logged.
  std::optional<std::string> GetCurrencyIcon(CurrencyType type) const;

  const std::vector<Engine::Ref<CurrencyItem>>& currencyItems() const { return currencyItems_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  std::vector<Engine::Ref<CurrencyItem>> currencyItems_;
};

/// One currency's icon; the scene places one per currency on the manager's object.
class CurrencyItem : public KPBehaviour {
  TARVIO_COMPONENT(CurrencyItem)
 public:
  CurrencyManager::CurrencyType currencyType = CurrencyManager::CurrencyType::None;
  /// Sprite resource name.
  std::string iconCurrency;

  void VisitFields(Engine::FieldVisitor& v) override {
    v("currencyType", currencyType);
    v("iconCurrency", iconCurrency);
  }
};

}  // namespace Tarvio
