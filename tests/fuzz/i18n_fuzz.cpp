// Language files: any bytes as a language's tables, the game's file (I18n/FR.json) and the kit's
// base file under it (I18nBase/FR.json), split at the input's first NUL byte. Loading keeps the
// readable entries and leaves out the rest with an error; every kept key must then translate,
// and a key the tables lack must come back as itself.

#include <string>
#include <string_view>

#include "kit/i18n/I18nResourcesManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;
using Thornbell::I18nResourcesManager;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = Fuzz::AsText(data, size);
  const size_t split = input.find('\0');
  std::string_view game = input.substr(0, split);
  std::string_view base = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  Fuzz::WriteInput("i18n/I18n/FR.json", reinterpret_cast<const uint8_t*>(game.data()), game.size());
  Fuzz::WriteInput("i18n/I18nBase/FR.json", reinterpret_cast<const uint8_t*>(base.data()),
                   base.size());

  Engine::World world;
  Engine::Resources::Of(world).SetRoot(Fuzz::ScratchDir() / "i18n");
  auto* tables = world.CreateObject("I18n")->AddComponent<I18nResourcesManager>();
  tables->Load();
  if (const I18nResourcesManager::Table* fr = tables->GetStrings("FR")) {
    for (const auto& [key, text] : *fr)
      if (tables->GetString(key, "FR") != text) __builtin_trap();
    if (fr->find("\x01missing") == fr->end() && tables->GetString("\x01missing", "FR") != "\x01missing")
      __builtin_trap();
  }
  for (const std::string& code : tables->Languages()) tables->GetSprite(code);
  return 0;
}
