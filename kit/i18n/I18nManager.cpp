/*
 * Turns keys into text and keeps the live labels in step with the language. The chosen code lives
 * in KPDataManager and the tables in I18nResourcesManager; neither is cached here, so a lookup
 * asks them again. SetLanguage stores the code, refreshes the labels, then raises the event, and
 * each label comes back through GetString, which reads the stored code.
 */
#include "kit/i18n/I18nManager.h"

#include <algorithm>
#include <array>

#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/i18n/I18nElement.h"
#include "kit/i18n/I18nResourcesManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

namespace Tarvio::Thornbell {

namespace {

struct DeviceLanguageCode {
  std::string_view language;
  std::string_view code;
};

// Several languages share a code, such as Ukrainian with RU and Basque with ES. English has no row
// because the lookup falls back to EN. IW and IN are the older ISO 639 codes for Hebrew and
// Indonesian (now HE and ID), and tables are looked up by the code as written here.
constexpr std::array kDeviceLanguages = std::to_array<DeviceLanguageCode>({
    {"Afrikaans", "AF"},  {"Arabic", "AR"},     {"Basque", "ES"},     {"Catalan", "ES"},
    {"Spanish", "ES"},    {"Belarusian", "RU"}, {"Russian", "RU"},    {"Ukrainian", "RU"},
    {"Bulgarian", "BG"},  {"Chinese", "ZH"},    {"ChineseSimplified", "ZH"},
    {"ChineseTraditional", "ZH"},               {"Czech", "CS"},      {"Danish", "DA"},
    {"Dutch", "NL"},      {"Estonian", "ET"},   {"Faroese", "FO"},    {"Finnish", "FI"},
    {"French", "FR"},     {"German", "DE"},     {"Greek", "EL"},      {"Hebrew", "IW"},
    {"Hungarian", "HU"},  {"Icelandic", "IS"},  {"Indonesian", "IN"}, {"Italian", "IT"},
    {"Japanese", "JA"},   {"Korean", "KO"},     {"Latvian", "LV"},    {"Lithuanian", "LT"},
    {"Norwegian", "NO"},  {"Polish", "PL"},     {"Portuguese", "PT"}, {"Romanian", "RO"},
    {"Serbo-Croatian", "SH"},                   {"SerboCroatian", "SH"},
    {"Slovak", "SK"},     {"Slovenian", "SL"},  {"Swedish", "SV"},    {"Thai", "TH"},
    {"Turkish", "TR"},    {"Vietnamese", "VI"},
});

}  // namespace

// Matches the whole name, case included: "French" gives FR, while "french" gives EN.
std::string I18nManager::LanguageCodeFor(std::string_view deviceLanguage) {
  // "Chinese (Simplified)" and the like: any form of Chinese is one code.
  if (deviceLanguage.starts_with("Chinese")) return "ZH";
  for (const DeviceLanguageCode& d : kDeviceLanguages)
    if (d.language == deviceLanguage) return std::string(d.code);
  return std::string(kDefaultLanguage);
}

void I18nManager::VisitFields(Engine::FieldVisitor& v) {
  BaseManager::VisitFields(v);
  v("i18NResourcesManager", i18NResourcesManager);
}

void I18nManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] I18nManager created before the hub; not registered");
  // Runs after registration because a label refreshed from here finds this service through the
  // hub.
  InitLanguage();
}

I18nResourcesManager* I18nManager::resources() const {
  if (I18nResourcesManager* r = i18NResourcesManager.Get()) return r;
  if (KPManager* hub = kpManager())
    return hub->gameObject().GetComponentInChildren<I18nResourcesManager>(true);
  return nullptr;
}

void I18nManager::InitLanguage() {
  // A stored choice wins over the device. The code is stored even without a table: a Thai device
  // stores TH, and GetLanguage reports EN as long as there is no TH table.
  if (KPDataManager::HasLanguage()) return;
  std::string device = Engine::Device::Of(world()).info().language;
  SetLanguage(LanguageCodeFor(device));
}

std::string I18nManager::GetLanguage() const {
  std::string stored = KPDataManager::GetLanguage();
  I18nResourcesManager* r = resources();
  if (r && r->GetStrings(stored)) return stored;
  return std::string(kDefaultLanguage);
}

std::string I18nManager::GetString(std::string_view key, const Engine::Object* debugObject) const {
  I18nResourcesManager* r = resources();
  if (!r) return std::string(key);
  // The language in use, not the stored code: a code without a table reads as English.
  const std::string lang = GetLanguage();
  std::string text = r->GetString(key, lang, debugObject);
  if (!text.empty() && text != key) return text;
  // Translated to itself, or missing: a key the table has as itself is a real translation.
  if (const I18nResourcesManager::Table* t = r->GetStrings(lang)) {
    auto it = t->find(std::string(key));
    if (it != t->end() && !it->second.empty()) return it->second;
  }
  // With EN in use the same table has just been searched. An empty entry counts as missing in both
  // tables.
  if (lang != kDefaultLanguage)
    if (const I18nResourcesManager::Table* en = r->GetStrings(kDefaultLanguage)) {
      auto it = en->find(std::string(key));
      if (it != en->end() && !it->second.empty()) return it->second;
    }
  return std::string(key);
}

void I18nManager::SetLanguage(std::string_view lang) {
  // Stored before the walk, since UpdateText reads the language back from the store; the other way
  // round, labels would show the old one.
  KPDataManager::SetLanguage(lang);
  // A label's update may create or destroy others: walk a snapshot, by handle.
  std::vector<Engine::Ref<I18nElement>> elements = _elements;
  // A label destroyed during the walk yields null and is skipped; one created during it is not in
  // the snapshot but translates itself in its OnCreate, already in the new language.
  for (const Engine::Ref<I18nElement>& e : elements)
    if (I18nElement* element = e.Get()) element->UpdateText();
  onChange_.Invoke();
}

std::string I18nManager::GetLangSprite(std::string_view lang) const {
  I18nResourcesManager* r = resources();
  return r ? r->GetSprite(lang) : std::string();
}

// Duplicates are not checked: a label added twice is refreshed twice, and one DelElement removes
// one live entry.
void I18nManager::AddElement(I18nElement* element) {
  if (!element) return;
  _elements.emplace_back(element);
}

void I18nManager::DelElement(I18nElement* element) {
  auto it = std::find_if(_elements.begin(), _elements.end(),
                         [&](const Engine::Ref<I18nElement>& e) { return e.Get() == element; });
  if (it != _elements.end()) _elements.erase(it);
  // Handles of elements already gone are dropped on the way.
  std::erase_if(_elements, [](const Engine::Ref<I18nElement>& e) { return !e.Get(); });
}

}  // namespace Tarvio::Thornbell
