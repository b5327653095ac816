#pragma once
// The debug window behind the settings window's version line (test builds only): a password
// page, then a page of debug buttons: the mediation SDK's debugger, the A/B sample chooser (which
// wipes the save and quits, so the next launch is a new player in that sample), the interstitial
// interval and the time scale, and whatever buttons a game adds:
//
//   SettingsDebugWindow::AddDirectCustomDebug("Give 1000 Gold", [] { AddGold(1000); });
//   SettingsDebugWindow::AddInputCustomDebug("Set level", [](const std::string& t) { ... },
//                                            [] { return std::to_string(Level()); });
//
// The password and the values are typed through the on-screen keyboard, which opens when the
// field is tapped (the password masked).

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace Tarvio::Engine {
class Button;
class Dropdown;
class InputField;
class TextBase;
class TouchScreenKeyboard;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class SettingsDebugWindow : public Engine::Component {
  TARVIO_COMPONENT(SettingsDebugWindow)
 public:
  using CurrentValueSetter = std::function<std::string()>;
  using InputAction = std::function<void(const std::string&)>;

  static constexpr const char* kAbControl = "control";
  static constexpr const char* kInterstitialDelayTitle = "Change Interstitial Delay";
  static constexpr const char* kTimescaleTitle = "Change Timescale";

  /// A debug button that opens the value page pre-filled with `currentValue()`; OK calls
  /// `onValidate` with the text. Null when the hub has no settings window.
  static Engine::Button* AddInputCustomDebug(const std::string& buttonTitle, InputAction onValidate,
                                             CurrentValueSetter currentValue);
  /// A debug button that calls `onClick`.
  static Engine::Button* AddDirectCustomDebug(const std::string& buttonTitle,
                                              std::function<void()> onClick);

  Engine::Button* CreateButton(const std::string& title);
  void SetupCustomWindow(Engine::Button* button, InputAction onValidate,
                         CurrentValueSetter currentValue);
  bool IsPasswordValid() const;
  /// The pages as they are each time the window is shown.
  void Reset();
  void Init();
  /// Shows the window on its password or debug page.
  void Show();
  void Hide();

  // Parsers of the two built-in value buttons: false (and nothing changed) for text that is
  // not a finite number, or for a negative time scale.
  static bool ApplyInterstitialDelay(const std::string& text);
  static bool ApplyTimescale(Engine::World& world, const std::string& text);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnUpdate() override;

  // Password page.
  Engine::Ref<Engine::GameObject> pwdPopup;
  Engine::Ref<Engine::InputField> pwdInput;
  Engine::Ref<Engine::TextBase> pwdShown;  // the masked text of the password
  Engine::Ref<Engine::Button> bPwdCancel, bPwdOk;
  // Debug page.
  Engine::Ref<Engine::GameObject> cheatsWindow;
  Engine::Ref<Engine::Button> bClose;
  Engine::Ref<Engine::GameObject> pfDebugButton;
  Engine::Ref<Engine::GameObject> cheatsContent;
  Engine::Ref<Engine::Button> bMediationDebugger, bChooseAB;
  // A/B page.
  Engine::Ref<Engine::GameObject> abInputWindow;
  Engine::Ref<Engine::Dropdown> abDropdown;
  Engine::Ref<Engine::Button> bAbCancel, bAbOk;
  // Value page.
  Engine::Ref<Engine::GameObject> customInputWindow;
  Engine::Ref<Engine::InputField> customInput;
  Engine::Ref<Engine::Button> bInputCancel, bInputOk;

 private:
  void OpenKeyboardFor(Engine::InputField& field, bool secure);
  void RefreshPassword();

  InputAction _currentInputAction;
  bool initialised_ = false;
  std::shared_ptr<Engine::TouchScreenKeyboard> keyboard_;
  Engine::Ref<Engine::InputField> keyboardField_;
};

}  // namespace Tarvio::Thornbell
