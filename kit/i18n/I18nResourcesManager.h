#pragma once
// The string tables of every language: each JSON object in the resource folder "I18n" is one
// language, named by its file ("FR" is assets/I18n/FR.json), from key to translated text. The
// kit's own file of the same name in "I18nBase" adds the keys the game's file lacks, so the
// game's texts win over the kit's. Flags are the sprites "Sprites/I18n/" + code.
//
// A file that is not a JSON object is left out with an error; an entry whose value is not a
// text is left out with an error naming the file and the key; the other entries stay.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class I18nResourcesManager : public BaseManager {
  TARVIO_COMPONENT(I18nResourcesManager)
 public:
  static constexpr std::string_view kFolder = "I18n";
  static constexpr std::string_view kBaseFolder = "I18nBase";
  static constexpr std::string_view kFlagPrefix = "Sprites/I18n/";

  using Table = std::unordered_map<std::string, std::string>;

  /// The table of `lang`, or null when no file was loaded for it.
  const Table* GetStrings(std::string_view lang) const;
  /// The text of `key` in `lang`; `key` itself when there is no such table, and (with an error
  /// in the log when the table is not empty) when the table lacks the key.
  std::string GetString(std::string_view key, std::string_view lang,
                        const Engine::Object* debugObject = nullptr) const;
  /// The flag sprite of `lang`, or empty when there is none.
  std::string GetSprite(std::string_view lang) const;

  /// The loaded codes, in load order (the order of the files' names).
  std::vector<std::string> Languages() const;
  size_t LanguageCount() const { return i18ns.size(); }

  /// Reads every table again from the world's resources (done once when the service is made).
  void Load();

  void OnCreate() override;

  /// code → table, in load order.
  std::vector<std::pair<std::string, Table>> i18ns;
};

}  // namespace Tarvio::Thornbell
