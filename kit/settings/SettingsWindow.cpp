/*
 * Drives the settings window: sound, music and vibration controls, the language page, the privacy
 * button and the version line that leads to the debug window. Init reads the current settings into
 * the controls and then adds listeners that pass the player's changes to the services. Rows whose
 * feature is off or whose service is absent are hidden. Listeners hold checked references to the
 * window and the sound service, and look the hub up again when they need it, since they may run
 * long after Init.
 */
#include "kit/settings/SettingsWindow.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/i18n/I18nManager.h"
#include "kit/i18n/I18nResourcesManager.h"
#include "kit/settings/LangSelector.h"
#include "kit/settings/SettingsDebugWindow.h"
#include "kit/settings/SettingsServices.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Tarvio::Thornbell {

namespace {

int gDebugAllowed = -1;  // -1: as the build says

void SetActive(const Engine::Ref<Engine::GameObject>& go, bool on) {
  if (Engine::GameObject* g = go.Get()) g->SetActive(on);
}

// One sound row: the switch and the slider (0..10) kept in step without notifying each other, so
// one change by the player stores one state: the switch sets full volume or silence, the slider
// sets the volume and switches the sound on above 0 and off at 0.
void CoupleSoundRow(Engine::Toggle* toggle, Engine::Slider* slider, bool enabled, float volume,
                    std::function<void(bool)> enable, std::function<void(float)> setVolume) {
  Engine::Ref<Engine::Toggle> t(toggle);
  Engine::Ref<Engine::Slider> s(slider);
  if (toggle) toggle->SetIsOnWithoutNotify(enabled);
  // The slider works in tenths: a volume of 0.7 is shown as 7, and 7 is stored as 0.7.
  if (slider) slider->SetValueWithoutNotify(volume * 10.0f);
  if (toggle)
    toggle->onValueChanged().AddListener([s, enable, setVolume](bool on) {
      enable(on);
      // A notifying set would run the slider's listener below and store the same change a second
      // time.
      if (Engine::Slider* sl = s.Get()) sl->SetValueWithoutNotify(on ? 10.0f : 0.0f);
      setVolume(on ? 1.0f : 0.0f);
    });
  if (slider)
    slider->onValueChanged().AddListener([t, enable, setVolume](float x) {
      bool on = x != 0;
      // The switch is touched just when the slider crosses zero: from 0 to 4 enables the sound and
      // sets volume 0.4, from 4 to 6 only sets 0.6, and from 6 to 0 disables it and sets 0.
      if (Engine::Toggle* tg = t.Get(); tg && tg->isOn() != on) {
        tg->SetIsOnWithoutNotify(on);
        enable(on);
      }
      setVolume(x / 10.0f);
    });
}

}  // namespace

bool SettingsWindow::DebugWindowAllowed() {
  // A forced 0 or 1 wins over the build type; -1 leaves the decision to IsTestBuild.
  if (gDebugAllowed >= 0) return gDebugAllowed == 1;
  return KPManager::IsTestBuild();
}

void SettingsWindow::AllowDebugWindow(bool allowed) {
  // Registers a reset to -1, so a forced choice does not outlive a reset of the kit's statics.
  Engine::StaticReset::Register(&gDebugAllowed, [] { gDebugAllowed = -1; });
  gDebugAllowed = allowed ? 1 : 0;
}

void SettingsWindow::VisitFields(Engine::FieldVisitor& v) {
  v("bClose", bClose);
  v("bCloseBlackBG", bCloseBlackBG);
  v("bDataPrivacy", bDataPrivacy);
  v("buttonsParent", buttonsParent);
  v("panelBts", panelBts);
  v("soundEffectsParent", soundEffectsParent);
  v("bSoundEffect", bSoundEffect);
  v("sSoundEffect", sSoundEffect);
  v("soundMusicParent", soundMusicParent);
  v("bSoundMusic", bSoundMusic);
  v("sSoundMusic", sSoundMusic);
  v("bVibration", bVibration);
  v("bLang", bLang);
  v("iLang", iLang);
  v("langsContent", langsContent);
  v("langSelectors", langSelectors);
  v("tVersion", tVersion);
  v("bVersion", bVersion);
  v("debugWindow", debugWindow);
}

void SettingsWindow::OnCreate() {
  kpManager = KPManager::instance();
  // The window starts hidden and appears when Show is called.
  gameObject().SetActive(false);
}

void SettingsWindow::Show() {
  gameObject().SetActive(true);
  // Returns to the main page in case the window was last closed on the language page.
  ShowMainPage();
}

void SettingsWindow::Hide() {
  gameObject().SetActive(false);
}

void SettingsWindow::ShowMainPage() {
  SetActive(buttonsParent, true);
  SetActive(langsContent, false);
}

void SettingsWindow::ShowLanguagePage() {
  SetActive(buttonsParent, false);
  SetActive(langsContent, true);
}

std::string SettingsWindow::VersionText(const std::string& appVersion, const std::string& sample) {
  std::string text = "v" + appVersion + "  sdk" + std::string(KPConfig::VERSION);
  // With version "1.2" and sample "2-blue" the line starts with "v1.2", goes on with the kit's
  // version and ends in " (2-blue)"; a player without a sample gets no brackets.
  if (!sample.empty()) text += " (" + sample + ")";
  return text;
}

bool SettingsWindow::TapVersion(double realTime) {
  const bool doubleTap = realTime - _versionLastClick <= kDoubleTapSeconds;
  // Stored on slow taps too, so that a tap that came too late can be the first of the next pair.
  _versionLastClick = realTime;
  if (!doubleTap || !DebugWindowAllowed()) return false;
  SettingsDebugWindow* debug = debugWindow.Get();
  if (!debug) return false;
  debug->Show();
  return true;
}

void SettingsWindow::Init() {
  if (initialised_) return;  // listeners and language entries are made once
  initialised_ = true;
  KPManager* hub = kpManager.Get() ? kpManager.Get() : KPManager::instance();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  Engine::Ref<SettingsWindow> self(this);

  // 1. Canvas fit: a landscape screen matches the height more.
  if (auto* scaler = gameObject().GetComponentInParent<Engine::CanvasScaler>(true)) {
    Engine::Vec2 screen = Engine::Input::Of(world()).screenSize();
    // A 1920 by 1080 screen gets 0.69; a 1080 by 1920 or a square one gets 0, which fits the width
    // alone.
    scaler->matchWidthOrHeight(screen.x > screen.y ? 0.69f : 0.0f);
  }

  // 2. Languages.
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  I18nResourcesManager* tables = i18n ? i18n->resources() : nullptr;
  // Without a language service the list is empty and showLang is false. Inside the branch below
  // tables is therefore not null and is used without a check.
  const std::vector<std::string> langs = tables ? tables->Languages() : std::vector<std::string>{};
  const bool showLang = langs.size() > 1;
  if (Engine::Button* b = bLang.Get()) b->gameObject().SetActive(showLang);
  LangSelector* proto = langSelectors.empty() ? nullptr : langSelectors.front().Get();
  if (showLang && i18n) {
    if (Engine::Image* flag = iLang.Get()) flag->sprite(i18n->GetCurrentSprite());
    if (Engine::Button* b = bLang.Get())
      b->onClick().AddListener([self] {
        if (SettingsWindow* w = self.Get()) w->ShowLanguagePage();
      });
    auto onChoose = [self] {
      SettingsWindow* w = self.Get();
      if (!w) return;
      KPManager* h = KPManager::instance();
      // LangSelector calls this after it has set the language, so the main page comes back with
      // the new flag.
      if (Engine::Image* flag = w->iLang.Get())
        flag->sprite(h && h->i18nManager() ? h->i18nManager()->GetCurrentSprite() : "");
      w->ShowMainPage();
    };
    bool protoUsed = false;
    for (const std::string& code : langs) {
      if (!proto) break;
      LangSelector* entry = nullptr;
      // The template entry serves English; with no English table it is given to the first
      // language instead, so no entry is left as a dead button.
      if (code == I18nManager::kDefaultLanguage ||
          (!protoUsed && !tables->GetStrings(I18nManager::kDefaultLanguage))) {
        // The template itself is put to use rather than copied. With just DE and FR loaded, DE
        // takes the template and FR gets a copy; with English loaded, the other languages get
        // copies.
        entry = proto;
        protoUsed = true;
      } else {
        // Copies go into the language page when it is set, else beside the template.
        Engine::Transform* parent =
            langsContent.Get() ? &langsContent.Get()->transform() : proto->gameObject().transform().parent();
        Engine::GameObject* copy = world().Instantiate(proto->gameObject(), parent);
        entry = copy->GetComponent<LangSelector>();
        langSelectors.emplace_back(entry);
      }
      // Init clears the button's listeners first, which matters for copies made after the template
      // got its own.
      if (entry) entry->Init(code, onChoose);
    }
  } else if (proto) {
    // With fewer than two languages there is nothing to choose, and the template has no click
    // action, so it is hidden.
    proto->gameObject().SetActive(false);
  }

  // 3. Buttons.
  auto hide = [self] {
    if (SettingsWindow* w = self.Get()) w->Hide();
  };
  if (Engine::Button* b = bClose.Get()) b->onClick().AddListener(hide);
  if (Engine::Button* b = bCloseBlackBG.Get()) b->onClick().AddListener(hide);
  if (Engine::Button* b = bDataPrivacy.Get())
    b->onClick().AddListener([] { SettingsServices::DisplayGDPR(); });

  // 4. Vibration.
  const bool showVibration = config && config->Vibration;
  if (Engine::Toggle* t = bVibration.Get()) {
    t->gameObject().SetActive(showVibration);
    if (showVibration) {
      // The stored value is set without notifying and before the listener is added, so opening the
      // window neither stores the setting again nor triggers a vibration.
      t->SetIsOnWithoutNotify(KPDataManager::GetVibration());
      t->onValueChanged().AddListener([](bool on) {
        KPDataManager::SetVibration(on);
        KPManager* h = KPManager::instance();
        if (VibrationManager* v = h ? h->vibrationManager() : nullptr) v->LightImpact(0.03f, "");
      });
    }
  }

  // 5. Sounds.
  SoundManager* sound = hub ? hub->soundManager() : nullptr;
  // The configuration must ask for the row and the sound service must exist, so sound can be used
  // unchecked where showEffects or showMusic holds.
  const bool showEffects = config && config->SoundEffect && sound;
  const bool showMusic = config && config->SoundMusic && sound;
  SetActive(soundEffectsParent, showEffects);
  SetActive(soundMusicParent, showMusic);
  Engine::Ref<SoundManager> soundRef(sound);
  if (showEffects)
    CoupleSoundRow(
        bSoundEffect.Get(), sSoundEffect.Get(), sound->AreEffectsEnabled(), sound->GetEffectsVolume(),
        [soundRef](bool on) {
          if (SoundManager* s = soundRef.Get()) s->EnableEffects(on);
        },
        [soundRef](float v) {
          if (SoundManager* s = soundRef.Get()) s->SetEffectsVolume(v);
        });
  if (showMusic)
    CoupleSoundRow(
        bSoundMusic.Get(), sSoundMusic.Get(), sound->IsMusicEnabled(), sound->GetMusicVolume(),
        [soundRef](bool on) {
          if (SoundManager* s = soundRef.Get()) s->EnableMusic(on);
        },
        [soundRef](float v) {
          if (SoundManager* s = soundRef.Get()) s->SetMusicVolume(v);
        });

  // 6. Version line.
  if (Engine::TextBase* t = tVersion.Get())
    t->text(VersionText(Engine::Device::Of(world()).info().appVersion,
                        SettingsServices::PlayerSample()));
  if (Engine::Button* b = bVersion.Get())
    b->onClick().AddListener([self] {
      // Unscaled time keeps the double tap working when the debug window has set the time scale to
      // 0 or to a high value.
      if (SettingsWindow* w = self.Get()) w->TapVersion(w->world().time().unscaledTime);
    });

  // 7. The panel of rows shows when any row does.
  SetActive(panelBts, showEffects || showMusic || showVibration || showLang);

  // 8.
  if (SettingsDebugWindow* d = debugWindow.Get()) d->Init();
}

}  // namespace Tarvio::Thornbell
