/*
 * Reads and writes currency balances straight through ADataManager, with no copy held here, and
 * raises an event after each write. AddCurrency goes through SetCurrency, so both announce the
 * change, and adding 0 serves as a way to make displays refresh. The first manager created becomes
 * Instance; it also gathers the CurrencyItem components on its object, which supply the icons.
 */
#include "game/economy/CurrencyManager.h"

#include <algorithm>
#include <cctype>

#include "kit/core/ADataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

namespace Tarvio {

using Thornbell::ADataManager;

std::string CurrencyManager::CurrencyName(CurrencyType type) {
  switch (type) {
    case CurrencyType::None:
      return "None";
    case CurrencyType::Gold:
      return "Gold";
    case CurrencyType::Gem:
      return "Gem";
  }
  return std::to_string(static_cast<int32_t>(type));
}

std::string CurrencyManager::Key(CurrencyType type) {
  std::string name = CurrencyName(type);
  // The parameter is unsigned char because toupper is undefined for negative values other than
  // EOF.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return std::string(PREFIX) + name;
}

int CurrencyManager::GetCurrency(CurrencyType type) const {
  return ADataManager::GetInt(Key(type), 0);
}

void CurrencyManager::SetCurrency(CurrencyType type, int value) {
  ADataManager::SetInt(Key(type), value);
  // Raised after the write because listeners read the balance back from the store.
  onCurrencyValueChange.Invoke(type);
}

void CurrencyManager::AddCurrency(CurrencyType type, int value) {
  // In 64 bits: a balance never wraps past the largest value into a negative one.
  int64_t sum = static_cast<int64_t>(GetCurrency(type)) + value;
  // Taking 50 from a balance of 30 stores 0, so a caller that needs the full price paid must ask
  // CanBuy first.
  SetCurrency(type, static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX)));
}

bool CurrencyManager::CanBuy(CurrencyType type, int value) const {
  // A balance of 100 allows a change of -100 but not -101; the 64-bit sum cannot overflow.
  return static_cast<int64_t>(GetCurrency(type)) + value >= 0;
}

std::optional<std::string> CurrencyManager::GetCurrencyIcon(CurrencyType type) const {
  for (const auto& ref : currencyItems_)
    if (CurrencyItem* item = ref.Get(); item && item->currencyType == type)
      return item->iconCurrency;
  Engine::Log::Error("There isn't currency item : " + CurrencyName(type) +
                     " on the currency manager component");
  return std::nullopt;
}

void CurrencyManager::OnCreate() {
  KPBehaviour::OnCreate();
  if (!Instance) {
    // The statics outlive any one manager, so a reset must clear both the instance and the event's
    // listeners.
    Engine::StaticReset::Register(&Instance, [] {
      Instance = nullptr;
      onCurrencyValueChange.Clear();
    });
    Instance = this;
  } else {
    Engine::Log::Warning("A singleton can only be instantiated once!");
    Engine::Destroy(&gameObject());
  }
  for (CurrencyItem* item : gameObject().GetComponents<CurrencyItem>())
    currencyItems_.emplace_back(item);
}

void CurrencyManager::OnStart() {
  // Re-stores each balance (negative ones become 0) and lets every display fill itself.
  for (const auto& ref : currencyItems_)
    if (CurrencyItem* item = ref.Get()) AddCurrency(item->currencyType, 0);
}

void CurrencyManager::OnDestroy() {
  KPBehaviour::OnDestroy();
  // A duplicate being destroyed must not clear the reference to the live manager.
  if (Instance.Get() == this) Instance = nullptr;
}

}  // namespace Tarvio
