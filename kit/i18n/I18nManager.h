#pragma once
// Localisation: the language in use (chosen once from the device language, then by the player,
// stored across launches), translation of keys, and the live self-translating labels, which a
// language change updates all at once.
//
//   kpManager()->i18nManager()->GetString("home_play", &gameObject());   // "JOUER" in French
//   kpManager()->i18nManager()->SetLanguage("DE");                        // every label follows
//
// A stored language without a table reads as English, for the flag and for the texts alike, so
// the player never sees raw keys; a key missing from the current table falls back to the English
// text (after the error line), and to the key only when English lacks it too.

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/BaseManager.h"
#include "platform/core/Event.h"

namespace Tarvio::Thornbell {

class I18nElement;
class I18nResourcesManager;

class I18nManager : public BaseManager {
  TARVIO_COMPONENT(I18nManager)
 public:
  static constexpr std::string_view kDefaultLanguage = "EN";

  /// The language code of a device language by its English name ("Catalan" → "ES"); "EN" for
  /// English, Hindi and any language without a code of its own.
  static std::string LanguageCodeFor(std::string_view deviceLanguage);

  std::string GetString(std::string_view key, const Engine::Object* debugObject = nullptr) const;
  /// The stored code when a table exists for it, else "EN".
  std::string GetLanguage() const;
  /// Stores `lang`, updates every registered label in registration order, raises onChange.
  void SetLanguage(std::string_view lang);
  /// The flag of `lang`, or empty.
  std::string GetLangSprite(std::string_view lang) const;
  std::string GetCurrentSprite() const { return GetLangSprite(GetLanguage()); }

  void AddElement(I18nElement* element);
  void DelElement(I18nElement* element);
  size_t ElementCount() const { return _elements.size(); }

  /// Keeps a stored language; otherwise stores the device language's code.
  void InitLanguage();

  /// Raised after every language change.
  Engine::Event<>& onChange() { return onChange_; }

  I18nResourcesManager* resources() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

  /// Editor-set: the tables. When unset, the first I18nResourcesManager on the hub is used.
  Engine::Ref<I18nResourcesManager> i18NResourcesManager;

 private:
  Engine::Event<> onChange_;
  std::vector<Engine::Ref<I18nElement>> _elements;
};

}  // namespace Tarvio::Thornbell
