/*
 * Maps the configuration asset's named fields onto KPConfig and its Notification entries, and
 * finds the loaded asset for code that has no reference to it. The VisitFields methods pair each
 * key with the member it fills, so a field left out there is not visited. Create looks only in the
 * current world's resources.
 */
#include "kit/core/KPConfig.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

// The initial values in the struct are what an entry starts from before its fields are visited.
void Notification::VisitFields(Engine::FieldVisitor& v) {
  v("key", key);
  v("title", title);
  v("message", message);
  v("minutes", minutes);
  v("repeats", repeats);
  v("optionAlert", optionAlert);
  v("optionSound", optionSound);
  v("optionBadge", optionBadge);
  v("numberBadge", numberBadge);
}

// The quoted names are the asset's keys and must match its spelling and case, which is mixed:
// "Vibration" but "devMode". Renaming a member is harmless as long as its key stays the same.
void KPConfig::VisitFields(Engine::FieldVisitor& v) {
  v("gameKpId", gameKpId);
  v("Vibration", Vibration);
  v("VibrationDebugLog", VibrationDebugLog);
  v("SoundEffect", SoundEffect);
  v("SoundMusic", SoundMusic);
  v("NotifAuthorizationAlert", NotifAuthorizationAlert);
  v("NotifAuthorizationBadge", NotifAuthorizationBadge);
  v("NotifAuthorizationSound", NotifAuthorizationSound);
  v("NotificationsAuto", NotificationsAuto);
  v("ABVersion", ABVersion);
  v("ABForcedSample", ABForcedSample);
  v("ABSamples", ABSamples);
  v("ABDebugLog", ABDebugLog);
  v("UseBanners", UseBanners);
  v("UseBannersInEditor", UseBannersInEditor);
  // This key differs from its member, which is private and read through
  // TransparentBannerBackground(); "PauseGameDuringAd" below is handled the same way.
  v("TransparentBannerBackground", transparentBannerBackground_);
  v("InterstitialInterval", InterstitialInterval);
  v("rewardedResetDelay", rewardedResetDelay);
  v("useCustomFirstInterDelay", useCustomFirstInterDelay);
  v("firstInterstitialDelay", firstInterstitialDelay);
  v("PauseGameDuringAd", pauseGameDuringAd_);
  v("activeLogs", activeLogs);
  v("overrideSettingsWindow", overrideSettingsWindow);
  v("newSettingsWindowTemplate", newSettingsWindowTemplate);
  v("Name", Name);
  v("socialAppId", socialAppId);
  v("socialClientToken", socialClientToken);
  v("appleId", appleId);
  v("attributionEnabled", attributionEnabled);
  v("attributionApiKey", attributionApiKey);
  v("apiUrl", apiUrl);
  v("apiUrlDev", apiUrlDev);
  v("devMode", devMode);
  v("AndroidInterstitial", AndroidInterstitial);
  v("AndroidRewarded", AndroidRewarded);
  v("AndroidBanner", AndroidBanner);
  v("IosInterstitial", IosInterstitial);
  v("IosRewarded", IosRewarded);
  v("IosBanner", IosBanner);
}

// Goes through the component's own world, not the current one, so it needs a config that belongs
// to a world.
std::string KPConfig::deviceKey() const {
  return Engine::Device::Of(world()).info().deviceUniqueIdentifier;
}

void KPConfig::LogWarning(std::string_view msg) {
  Engine::Log::Warning("[Thornbell][CONFIG]" + std::string(msg));
}

// Makes no copy despite its name: the pointer is to the component on the loaded template, so
// writes through it reach the other readers of that asset.
KPConfig* KPConfig::Create() {
  Engine::World* world = Engine::World::Current();
  if (!world) {
    Engine::Log::Error("[Thornbell][CONFIG] no world to load " + std::string(kAssetPath) + " in");
    return nullptr;
  }
  Engine::GameObject* asset = Engine::Resources::Of(*world).LoadTemplate(kAssetPath);
  // A missing template and a template without the component both end as null here and share one
  // error message.
  KPConfig* config = asset ? asset->GetComponent<KPConfig>() : nullptr;
  if (!config)
    Engine::Log::Error("[Thornbell][CONFIG] " + std::string(kAssetPath) +
                       " is missing or holds no KPConfig");
  return config;
}

}  // namespace Tarvio::Thornbell
