/*
 * Binds each asset kind to the engine store that serves it and supplies the plain functions behind
 * the loader's templates. Templates, JSON and text come from the world's Resources, while sound
 * clips come from its Audio. The generic loads choose a ResourceKind by type, and their overloads
 * without a world first go through WorldOrReport. Folder and series loads then finish in
 * LogLoaded, which stays silent unless the hub's configuration turns the category on.
 */
#include "kit/core/AResourcesManager.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

using Engine::Log;
using Engine::Resources;
using Engine::World;

Engine::GameObject* ResourceKind<Engine::GameObject>::Load(World& world, std::string_view path) {
  return Resources::Of(world).LoadTemplate(path);
}
std::map<std::string, Engine::GameObject*> ResourceKind<Engine::GameObject>::LoadAll(
    World& world, std::string_view folder) {
  return Resources::Of(world).LoadAllTemplates(folder);
}

Engine::AudioClipRef ResourceKind<Engine::AudioClip>::Load(World& world, std::string_view path) {
  return Engine::Audio::Of(world).LoadClip(path);
}
std::map<std::string, Engine::AudioClipRef> ResourceKind<Engine::AudioClip>::LoadAll(
    World& world, std::string_view folder) {
  return Engine::Audio::Of(world).LoadAllClips(folder);
}

// An empty optional stands for "no file" here, since a Json value may itself be null; Found tests
// has_value() before Take unwraps it.
std::optional<Engine::Json> ResourceKind<Engine::Json>::Load(World& world, std::string_view path) {
  return Resources::Of(world).LoadJson(path);
}
std::map<std::string, Engine::Json> ResourceKind<Engine::Json>::LoadAll(World& world,
                                                                        std::string_view folder) {
  return Resources::Of(world).LoadAllJson(folder);
}

std::optional<std::string> ResourceKind<std::string>::Load(World& world, std::string_view path) {
  return Resources::Of(world).LoadText(path);
}
std::map<std::string, std::string> ResourceKind<std::string>::LoadAll(World& world,
                                                                      std::string_view folder) {
  return Resources::Of(world).LoadAllText(folder);
}

size_t AResourcesManager::UnloadUnusedAssets(World& world) {
  return Engine::Audio::Of(world).UnloadUnusedClips();
}

// With no current world there is nothing to release, so this returns 0 without logging an error,
// unlike the load overloads.
size_t AResourcesManager::UnloadUnusedAssets() {
  World* world = World::Current();
  return world ? UnloadUnusedAssets(*world) : 0;
}

void AResourcesManager::DebugCheckNbResources(std::string_view /*path*/, int /*nb*/) {}

// Looked up afresh on each call, so a change to activeLogs takes effect at once. Before the hub
// exists, or when it has no configuration, logging counts as off.
bool AResourcesManager::DebugLogEnabled() {
  KPManager* hub = KPManager::instance();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  return config && HasFlag(config->activeLogs, KPLogCategories::TBResourceLoad);
}

void AResourcesManager::DebugLog(std::string_view message) {
  if (DebugLogEnabled()) Log::Info("[Thornbell - Ressource Loader] " + std::string(message));
}

// The null result makes the calling overload return its empty value: no item, an empty map or
// vector, or T{}.
World* AResourcesManager::WorldOrReport(std::string_view path) {
  World* world = World::Current();
  if (!world)
    Log::Error("[Thornbell - Ressource Loader] no world to load " + std::string(path) + " in");
  return world;
}

// Bounds the number of items LoadIterator collects, not the index it reaches: with a cap of 3 and
// a start index of 5 it tries 5, 6 and 7 at most.
int AResourcesManager::SeriesCap(World& world) {
  return Resources::Of(world).limits().maxSeriesLength;
}

// The flag is tested before the text is built, so a disabled log costs no string work. Twelve
// clips from "Sounds/Effects" give "[Sounds/Effects] : 12 AudioClip load !".
void AResourcesManager::LogLoaded(std::string_view path, size_t count, std::string_view typeName) {
  if (!DebugLogEnabled()) return;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
  std::string line = "[";
  line.append(path).append("] : ").append(std::to_string(count)).append(" ");
  line.append(typeName).append(" load !");
  DebugLog(line);
}

std::optional<Engine::Json> AResourcesManager::ReadJsonFile(World& world, std::string_view file) {
  Resources& resources = Resources::Of(world);
  std::optional<Engine::Json> json = resources.LoadJson(file);
  // A bad file has already been reported with its fault; only a missing one is ours to say.
  if (!json && resources.errors().empty())
    Log::Error("[JSON]: " + std::string(file) + " not found !");
  return json;
}

// Called from the catch block of LoadJson with the exception's text, just before that returns T{}.
// The file was valid JSON, but its conversion to T threw.
void AResourcesManager::ReportJsonShape(std::string_view file, const char* what) {
  Log::Error("[JSON]: " + std::string(file) + " does not hold the expected data (" + what + ")");
}

}  // namespace Tarvio::Thornbell
