// Localisation: switching the language of the real main scene with every one of its labels
// registered (the menus and the settings window all shown once, so every label has been made),
// and loading every language table with the kit's base tables at start.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GameHost.h"
#include "kit/core/KPManager.h"
#include "kit/i18n/I18nManager.h"
#include "kit/i18n/I18nResourcesManager.h"
#include "kit/settings/SettingManager.h"
#include "kit/settings/SettingsWindow.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using namespace Tarvio;

void ShowAll(Engine::GameObject& go) {
  go.SetActive(true);
  for (Engine::Transform* child : go.transform().children()) ShowAll(child->gameObject());
}

class SceneHost {
 public:
  SceneHost()
      : host_("i18n-bench", {.beforeWorld = [] { Engine::Log::SetStderrEnabled(false); }}) {
    if (!host_.ok()) return;
    Engine::World& world = host_.world();
    world.RunFrames(2);
    // Every label made once: the scene's canvas and the settings window, all pages shown.
    for (Engine::GameObject* root : world.roots())
      if (root->name() == "Canvas") ShowAll(*root);
    Thornbell::KPManager* hub = Thornbell::KPManager::instance();
    if (auto* w = hub->settingManager()->settingsWindow.Get()) ShowAll(w->gameObject());
    world.RunFrames(1);
  }
  bool ok() const { return host_.ok(); }
  Thornbell::I18nManager* i18n() const {
    return Thornbell::KPManager::instance()->i18nManager();
  }

 private:
  Bench::GameHost host_;
};

void BM_SetLanguageMainScene(benchmark::State& state) {
  SceneHost host;
  if (!host.ok()) {
    state.SkipWithError("the main scene did not load");
    return;
  }
  Thornbell::I18nManager* i18n = host.i18n();
  const char* langs[] = {"FR", "DE", "ES", "PT", "EN"};
  size_t i = 0;
  for (auto _ : state) i18n->SetLanguage(langs[i++ % 5]);
  state.counters["labels"] = static_cast<double>(i18n->ElementCount());
}
BENCHMARK(BM_SetLanguageMainScene)->Unit(benchmark::kMicrosecond);

void BM_LoadAllTables(benchmark::State& state) {
  Engine::World world(Engine::WorldConfig{3});
  Engine::Log::SetStderrEnabled(false);
  Engine::GameObject* go = world.CreateObject("Tables");
  auto* tables = go->AddComponent<Thornbell::I18nResourcesManager>();
  for (auto _ : state) {
    tables->Load();
    benchmark::DoNotOptimize(tables->i18ns.data());
  }
  state.counters["languages"] = static_cast<double>(tables->LanguageCount());
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace
