/*
 * Fills one language entry with its flag and binds its button to a language change.
 */
#include "kit/settings/LangSelector.h"

#include "kit/core/KPManager.h"
#include "kit/i18n/I18nManager.h"
#include "platform/core/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Tarvio::Thornbell {

void LangSelector::VisitFields(Engine::FieldVisitor& v) {
  v("bLang", bLang);
  v("icon", icon);
}

void LangSelector::Init(const std::string& lang, std::function<void()> onChoose) {
  _lang = lang;
  KPManager* hub = KPManager::instance();
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  if (Engine::Image* image = icon.Get()) image->sprite(i18n ? i18n->GetLangSprite(lang) : "");
  Engine::Button* button = bLang.Get();
  if (!button) return;
  // Dropping earlier listeners lets Init run again, or on a copied entry, without a click also
  // choosing the former language.
  button->onClick().RemoveAllListeners();
  button->onClick().AddListener([lang, onChoose = std::move(onChoose)] {
    KPManager* h = KPManager::instance();
    if (I18nManager* m = h ? h->i18nManager() : nullptr) m->SetLanguage(lang);
    // Runs after SetLanguage, so a callback that reads the current flag gets the new language's.
    if (onChoose) onChoose();
  });
}

}  // namespace Tarvio::Thornbell
