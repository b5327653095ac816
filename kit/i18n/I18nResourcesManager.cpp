/*
 * Builds one lookup table per language from JSON resources and answers requests for texts, flags
 * and language codes. OnCreate runs Load, which fills i18ns; the const lookups then read that
 * list, so before Load they find no language. The game's folder decides which languages exist: a
 * base file without a game file of the same code adds nothing.
 */
#include "kit/i18n/I18nResourcesManager.h"

#include "platform/core/Log.h"
#include "platform/render/ProceduralImages.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

namespace {

// Adds the text entries of `json` to `table`; `overwrite` false keeps what is there.
void AddEntries(I18nResourcesManager::Table& table, const Engine::Json& json,
                const std::string& file, bool overwrite) {
  if (!json.is_object()) {
    Engine::Log::Error("[KPManager.i18nManager] " + file + " is not a JSON object of texts; ignored");
    return;
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it.value().is_string()) {
      Engine::Log::Error("[KPManager.i18nManager] " + file + ": \"" + it.key() +
                         "\" is not a text; ignored");
      continue;
    }
    if (overwrite)
      table[it.key()] = it.value().get<std::string>();
    else
      table.emplace(it.key(), it.value().get<std::string>());
  }
}

}  // namespace

void I18nResourcesManager::OnCreate() {
  Load();
}

void I18nResourcesManager::Load() {
  // Emptying the list lets Load run again without listing a language twice. It also destroys the
  // tables, so a pointer got from GetStrings must not be kept across a reload.
  i18ns.clear();
  Engine::Resources& res = Engine::Resources::Of(world());
  for (auto& [code, json] : res.LoadAllJson(kFolder)) {
    if (!json.is_object()) {
      Engine::Log::Error("[KPManager.i18nManager] " + std::string(kFolder) + "/" + code +
                         ".json is not a JSON object of texts; ignored");
      continue;
    }
    Table table;
    AddEntries(table, json, std::string(kFolder) + "/" + code + ".json", true);
    const std::string basePath = std::string(kBaseFolder) + "/" + code;
    // The base texts go in second and without overwriting: if the game has "ok" as "Go" and the
    // base has "ok" as "Fine", "Go" stays.
    if (auto base = res.LoadJson(basePath)) AddEntries(table, *base, basePath + ".json", false);
    i18ns.emplace_back(code, std::move(table));
  }
}

const I18nResourcesManager::Table* I18nResourcesManager::GetStrings(std::string_view lang) const {
  // Codes are compared exactly, so "fr" does not find "FR".
  for (const auto& [code, table] : i18ns)
    if (code == lang) return &table;
  return nullptr;
}

std::string I18nResourcesManager::GetString(std::string_view key, std::string_view lang,
                                            const Engine::Object* /*debugObject*/) const {
  const Table* table = GetStrings(lang);
  if (!table) return std::string(key);
  if (auto it = table->find(std::string(key)); it != table->end()) return it->second;
  // An empty table stays silent, so a language file still without texts does not log an error at
  // each lookup.
  if (!table->empty()) {
    std::string line = "[KPManager.i18nManager] Couldn't find the " + std::string(lang) +
                       " translation for \"" + std::string(key) + "\"";
    Engine::Log::Error(line);
  }
  return std::string(key);
}

std::string I18nResourcesManager::GetSprite(std::string_view lang) const {
  std::string name = std::string(kFlagPrefix) + std::string(lang);
  for (std::string_view known : Engine::SpriteNames())
    if (known == name) return name;
  return {};
}

std::vector<std::string> I18nResourcesManager::Languages() const {
  std::vector<std::string> out;
  for (const auto& [code, table] : i18ns) out.push_back(code);
  return out;
}

}  // namespace Tarvio::Thornbell
