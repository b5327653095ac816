/*
 * Keeps the player's name in the save store and hands out bot names read from a text resource. The
 * first instance created becomes Instance and loads the names; a later one destroys its own game
 * object. LoadNames fills both the full list and an index of the names short enough to use, and
 * RandomBotUsername draws through that index, so the two must be rebuilt together.
 */
#include "game/economy/UsernamesManager.h"

#include "kit/core/ADataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"

namespace Tarvio {

std::string UsernamesManager::PlayerUsername() {
  Engine::PrefStore* store = Thornbell::ADataManager::store();
  std::string name = store ? store->GetString(playerUsername_saveKey) : std::string();
  // Reading can also write: a missing name is generated and saved, so that later reads return the
  // same one. This raises no change event.
  if (name.empty()) {
    name = GenerateDefaultUsername();
    if (store) store->SetString(playerUsername_saveKey, name);
  }
  return name;
}

void UsernamesManager::PlayerUsername(std::string_view value) {
  if (Engine::PrefStore* store = Thornbell::ADataManager::store())
    store->SetString(playerUsername_saveKey,
                     value.empty() ? GenerateDefaultUsername() : std::string(value));
  onPlayerUsernameChange.Invoke();
}

std::vector<std::string> UsernamesManager::SplitNames(std::string_view text) {
  std::vector<std::string> names;
  size_t start = 0;
  // Runs one step past the end so that the last piece is added too: "a\tb" gives two names, and a
  // closing newline adds an empty one.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\t' || text[i] == '\n') {
      names.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// Counts UTF-16 units in UTF-8 text. A four-byte sequence counts as 2 and shorter ones as 1, so a
// two-byte letter followed by a four-byte emoji gives 3. A malformed byte counts as 1 and the scan
// resumes at the next byte.
size_t UsernamesManager::Utf16Length(std::string_view text) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2
                                  : byte >= 0xE0 && byte < 0xF0   ? 3
                                  : byte >= 0xF0 && byte < 0xF5   ? 4
                                                                  : 0;
    bool wellFormed = length > 0 && i + length <= text.size();
    for (size_t k = 1; wellFormed && k < length; ++k)
      wellFormed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!wellFormed) {
      ++units;
      ++i;
      continue;
    }
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

std::string UsernamesManager::RandomBotUsername() const {
  // Drawing among the short names only is the same distribution as drawing again until a short
  // one comes up, and it ends even when no name is short enough.
  if (shortNames_.empty()) return "";
  int pick = world().random().Range(0, static_cast<int>(shortNames_.size()));
  return botsUsernamesList[shortNames_[static_cast<size_t>(pick)]];
}

void UsernamesManager::LoadNames() {
  botsUsernamesList.clear();
  shortNames_.clear();
  if (botsUsernames.empty()) return;
  std::optional<std::string> text = Engine::Resources::Of(world()).LoadText(botsUsernames);
  if (!text) {
    Engine::Log::Error("UsernamesManager: the bot names " + botsUsernames + ".txt cannot be read");
    return;
  }
  botsUsernamesList = SplitNames(*text);
  for (size_t i = 0; i < botsUsernamesList.size(); ++i)
    if (Utf16Length(botsUsernamesList[i]) <= kMaxBotNameUnits) shortNames_.push_back(i);
}

void UsernamesManager::OnCreate() {
  if (!Instance) {
    Engine::StaticReset::Register(&Instance, [] {
      Instance = nullptr;
      onPlayerUsernameChange.Clear();
    });
    Instance = this;
    LoadNames();
  } else {
    Engine::Log::Warning("A singleton can only be instantiated once!");
    Engine::Destroy(&gameObject());
  }
}

void UsernamesManager::OnDestroy() {
  // A rejected duplicate is destroyed as well and must not clear the Instance that is in use.
  if (Instance.Get() == this) Instance = nullptr;
}

}  // namespace Tarvio
