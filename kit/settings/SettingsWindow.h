#pragma once
// The kit's settings window: sound effects and music (a switch and a volume slider each, kept in
// step), vibration, the language page with one flag per language file, the privacy choices, and
// the version line. In test builds a double tap on the version line (two taps within 0.3 s of
// real time) opens the debug window; in builds for players it does nothing, since that window
// wipes the save and its password is the game's public key.
//
// A game may bring a window of its own that derives from this one (KPConfig's
// overrideSettingsWindow and newSettingsWindowTemplate).

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Tarvio::Engine {
class Button;
class Image;
class Slider;
class TextBase;
class Toggle;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class KPManager;
class LangSelector;
class SettingsDebugWindow;

class SettingsWindow : public Engine::Component {
  TARVIO_COMPONENT(SettingsWindow)
 public:
  static constexpr double kDoubleTapSeconds = 0.3;

  /// Whether the version line's double tap opens the debug window: test builds only, unless a
  /// test says otherwise.
  static bool DebugWindowAllowed();
  static void AllowDebugWindow(bool allowed);

  /// Activates the window on its main page.
  void Show();
  void Hide();
  virtual void Init();

  /// "v<app version>  sdk<kit version>", with " (<sample>)" when the player has an A/B sample.
  static std::string VersionText(const std::string& appVersion, const std::string& sample);
  /// A tap on the version line at `realTime` seconds; true when it opened the debug window.
  bool TapVersion(double realTime);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

  Engine::Ref<Engine::Button> bClose, bCloseBlackBG, bDataPrivacy;
  Engine::Ref<Engine::GameObject> buttonsParent, panelBts;
  Engine::Ref<Engine::GameObject> soundEffectsParent;
  Engine::Ref<Engine::Toggle> bSoundEffect;
  Engine::Ref<Engine::Slider> sSoundEffect;
  Engine::Ref<Engine::GameObject> soundMusicParent;
  Engine::Ref<Engine::Toggle> bSoundMusic;
  Engine::Ref<Engine::Slider> sSoundMusic;
  Engine::Ref<Engine::Toggle> bVibration;
  Engine::Ref<Engine::Button> bLang;
  Engine::Ref<Engine::Image> iLang;
  Engine::Ref<Engine::GameObject> langsContent;
  std::vector<Engine::Ref<LangSelector>> langSelectors;
  Engine::Ref<Engine::TextBase> tVersion;
  Engine::Ref<Engine::Button> bVersion;
  Engine::Ref<SettingsDebugWindow> debugWindow;

 protected:
  void ShowMainPage();
  void ShowLanguagePage();

  double _versionLastClick = -1e9;
  Engine::Ref<KPManager> kpManager;

 private:
  bool initialised_ = false;
};

}  // namespace Tarvio::Thornbell
