/*
 * Runs the debug window: a password page, a list of debug buttons, an A/B sample page and one
 * value page shared by the buttons that need typed input. Init wires the fixed controls and
 * creates the two built-in value buttons, and Reset picks the page from the stored unlock flag. A
 * value button's click fills the shared field and stores its action in _currentInputAction, which
 * the OK button then runs. OnUpdate watches the two input fields for focus and carries text back
 * from the on-screen keyboard.
 */
#include "kit/settings/SettingsDebugWindow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "kit/core/ADataManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/settings/SettingManager.h"
#include "kit/settings/SettingsServices.h"
#include "kit/settings/SettingsWindow.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/OnScreenKeyboard.h"
#include "platform/sdk/SdkServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Tarvio::Thornbell {

namespace {

constexpr Engine::Color kBlack{0, 0, 0, 1};
constexpr Engine::Color kRed{1, 0, 0, 1};

void SetActive(const Engine::Ref<Engine::GameObject>& go, bool on) {
  if (Engine::GameObject* g = go.Get()) g->SetActive(on);
}

template <class F>
void OnClick(const Engine::Ref<Engine::Button>& b, F f) {
  if (Engine::Button* button = b.Get()) button->onClick().AddListener(std::move(f));
}

// A finite number written in full ("5", "0.5", "-1", " 2.5 "); anything else is refused.
std::optional<float> ParseFinite(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(begin, &end);
  // Refuses text with no leading number, values out of float range, and the words "inf" and "nan",
  // which strtof itself accepts.
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  // Spaces and tabs after the number were skipped above, so whatever is left is foreign text: "2.5
  // " gives 2.5, while "2.5s" is refused.
  if (*end != '\0') return std::nullopt;
  return v;
}

// %g drops trailing zeros, so 30 is shown as "30" and 0.5 as "0.5"; ParseFinite can read the
// result back when the player confirms it unchanged.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", v);
  return buf;
}

// Walks from the hub to the settings service, its window and that window's debug window, and gives
// null at the first missing link. A game's call made before SettingManager has created the window
// therefore adds no button.
SettingsDebugWindow* HubDebugWindow() {
  KPManager* hub = KPManager::instance();
  SettingManager* settings = hub ? hub->settingManager() : nullptr;
  SettingsWindow* window = settings ? settings->settingsWindow.Get() : nullptr;
  return window ? window->debugWindow.Get() : nullptr;
}

}  // namespace

void SettingsDebugWindow::VisitFields(Engine::FieldVisitor& v) {
  v("pwdPopup", pwdPopup);
  v("pwdInput", pwdInput);
  v("pwdShown", pwdShown);
  v("bPwdCancel", bPwdCancel);
  v("bPwdOk", bPwdOk);
  v("cheatsWindow", cheatsWindow);
  v("bClose", bClose);
  v("pfDebugButton", pfDebugButton);
  v("cheatsContent", cheatsContent);
  v("bMediationDebugger", bMediationDebugger);
  v("bChooseAB", bChooseAB);
  v("abInputWindow", abInputWindow);
  v("abDropdown", abDropdown);
  v("bAbCancel", bAbCancel);
  v("bAbOk", bAbOk);
  v("customInputWindow", customInputWindow);
  v("customInput", customInput);
  v("bInputCancel", bInputCancel);
  v("bInputOk", bInputOk);
}

Engine::Button* SettingsDebugWindow::AddInputCustomDebug(const std::string& buttonTitle,
                                                         InputAction onValidate,
                                                         CurrentValueSetter currentValue) {
  SettingsDebugWindow* w = HubDebugWindow();
  if (!w) return nullptr;
  Engine::Button* b = w->CreateButton(buttonTitle);
  // CreateButton may have returned null; SetupCustomWindow ignores a null button, so the result
  // can be passed on unchecked.
  w->SetupCustomWindow(b, std::move(onValidate), std::move(currentValue));
  return b;
}

Engine::Button* SettingsDebugWindow::AddDirectCustomDebug(const std::string& buttonTitle,
                                                          std::function<void()> onClick) {
  SettingsDebugWindow* w = HubDebugWindow();
  if (!w) return nullptr;
  Engine::Button* b = w->CreateButton(buttonTitle);
  if (b && onClick) b->onClick().AddListener(std::move(onClick));
  return b;
}

Engine::Button* SettingsDebugWindow::CreateButton(const std::string& title) {
  Engine::GameObject* proto = pfDebugButton.Get();
  Engine::GameObject* parent = cheatsContent.Get();
  if (!proto || !parent) {
    Engine::Log::Error("[Thornbell] debug window: no button template or content to add to");
    return nullptr;
  }
  // Each new button goes below the last one of the list.
  float nextY = 0;
  bool any = false;
  // Finds the lowest bottom edge among the children, y growing upwards. This must happen before
  // the copy is created under the same parent, or the copy would be measured as well.
  for (Engine::Transform* child : parent->transform().children())
    if (auto* rt = child->gameObject().GetComponent<Engine::RectTransform>()) {
      float bottom = rt->anchoredPosition().y - rt->sizeDelta().y;
      nextY = any ? std::min(nextY, bottom) : bottom;
      any = true;
    }
  Engine::GameObject* copy = world().Instantiate(*proto, &parent->transform());
  // A last child at y -70 with height 100 ends at -170, so the new button goes to -190, a gap of
  // 20. In a list without measurable children the first button goes to -70.
  if (auto* rt = copy->GetComponent<Engine::RectTransform>())
    rt->anchoredPosition({0, any ? nextY - 20 : -70});
  copy->SetActive(true);
  auto* button = copy->GetComponent<Engine::Button>();
  if (!button) return nullptr;
  // Clears what the copy may carry from the template, so the button runs just the listeners its
  // caller adds next.
  button->onClick().RemoveAllListeners();
  if (auto* label = copy->GetComponentInChildren<Engine::TextBase>(true)) label->text(title);
  return button;
}

void SettingsDebugWindow::SetupCustomWindow(Engine::Button* button, InputAction onValidate,
                                            CurrentValueSetter currentValue) {
  if (!button) return;
  // The listener holds a reference rather than a bare this and checks it on click, so a click that
  // comes after the window is gone does nothing.
  Engine::Ref<SettingsDebugWindow> self(this);
  button->onClick().AddListener([self, onValidate = std::move(onValidate),
                                 currentValue = std::move(currentValue)] {
    SettingsDebugWindow* w = self.Get();
    if (!w) return;
    SetActive(w->customInputWindow, true);
    if (Engine::InputField* f = w->customInput.Get()) f->text(currentValue ? currentValue() : "");
    // There is one value page for all the buttons, so the last one clicked decides what OK does.
    // Field and action must be set together, or OK would hand one button's text to another's
    // action.
    w->_currentInputAction = onValidate;
  });
}

bool SettingsDebugWindow::IsPasswordValid() const {
  KPManager* hub = KPManager::instance();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  Engine::InputField* field = pwdInput.Get();
  // An unset key opens nothing: an empty password is never right.
  return config && field && !config->gameKpId.empty() && field->text() == config->gameKpId;
}

bool SettingsDebugWindow::ApplyInterstitialDelay(const std::string& text) {
  std::optional<float> v = ParseFinite(text);
  if (!v) {
    Engine::Log::Error("[Thornbell] Change Interstitial Delay: \"" + text +
                       "\" is not a number; the delay is unchanged");
    return false;
  }
  // A negative number is accepted here, because it means that there is no override: "-1" brings
  // the configured interval back.
  SettingsServices::SetInterstitialOverride(*v);
  return true;
}

bool SettingsDebugWindow::ApplyTimescale(Engine::World& world, const std::string& text) {
  std::optional<float> v = ParseFinite(text);
  // Zero is allowed and stops scaled time; a negative scale is refused.
  if (!v || *v < 0) {
    Engine::Log::Error("[Thornbell] Change Timescale: \"" + text +
                       "\" is not a number of 0 or more; the time scale is unchanged");
    return false;
  }
  world.time().timeScale = *v;
  return true;
}

void SettingsDebugWindow::Init() {
  if (initialised_) return;  // the listeners and built-in buttons are added once
  initialised_ = true;
  Engine::Ref<SettingsDebugWindow> self(this);
  // Wraps an action so that it receives the live window, or is skipped when the window no longer
  // exists. The handlers below can therefore use their window argument without a check.
  auto with = [self](auto f) {
    return [self, f] {
      if (SettingsDebugWindow* w = self.Get()) f(*w);
    };
  };
  OnClick(bClose, with([](SettingsDebugWindow& w) { w.Hide(); }));
  OnClick(bPwdCancel, with([](SettingsDebugWindow& w) { w.Hide(); }));
  if (Engine::InputField* f = pwdInput.Get())
    f->onValueChanged().AddListener([self](const std::string&) {
      // Typing after a wrong password turns the mask black again and redraws it to the new length.
      if (SettingsDebugWindow* w = self.Get()) {
        if (Engine::TextBase* t = w->pwdShown.Get()) t->color(kBlack);
        w->RefreshPassword();
      }
    });
  OnClick(bPwdOk, with([](SettingsDebugWindow& w) {
    if (w.IsPasswordValid()) {
      // Storing the unlock makes Reset open the debug page directly from then on. A wrong password
      // stores nothing and turns the mask red.
      KPDataManager::SetDebugWindowOpened(true);
      SetActive(w.pwdPopup, false);
      SetActive(w.cheatsWindow, true);
    } else if (Engine::TextBase* t = w.pwdShown.Get()) {
      t->color(kRed);
    }
  }));
  OnClick(bMediationDebugger, with([](SettingsDebugWindow& w) {
    if (Engine::AdMediationSdk* ads = Engine::SdkServices::Of(w.world()).ads())
      ads->ShowMediationDebugger();
    else
      Engine::Log::Warning("[Thornbell - Ads] no mediation SDK: no debugger to show");
  }));

  KPManager* hub = KPManager::instance();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  // Without samples in the configuration the chooser button is greyed out and the A/B page gets no
  // listeners.
  const bool haveSamples = config && !config->ABSamples.empty();
  if (Engine::Button* ab = bChooseAB.Get()) ab->interactable(haveSamples);
  if (haveSamples) {
    if (Engine::Dropdown* d = abDropdown.Get()) {
      // The control group is put before the configured samples: with "blue" and "red" the list
      // reads control, blue, red.
      std::vector<std::string> names{kAbControl};
      names.insert(names.end(), config->ABSamples.begin(), config->ABSamples.end());
      d->ClearOptions();
      d->AddOptions(names);
    }
    OnClick(bChooseAB, with([](SettingsDebugWindow& w) { SetActive(w.abInputWindow, true); }));
    OnClick(bAbCancel, with([](SettingsDebugWindow& w) { SetActive(w.abInputWindow, false); }));
    OnClick(bAbOk, with([](SettingsDebugWindow& w) {
      Engine::Dropdown* d = w.abDropdown.Get();
      // Leaves before the wipe when there is nothing to choose from.
      if (!d || d->options().empty()) return;
      const std::string chosen = d->options()[static_cast<size_t>(d->value())].text;
      // The whole save goes, game progress included: the next launch is a new player.
      ADataManager::DeleteAll(true);
      // The order matters: stored before the wipe, the sample would be deleted with the rest, and
      // without the forced save it might not be written before the quit. With ABVersion 3, "blue"
      // is stored as "3-blue" by the default conversion.
      KPDataManager::SetPlayerSample(SettingsServices::ConvertSample(chosen, false));
      ADataManager::ForceSave();
      Engine::Log::Info("[Thornbell] A/B sample set to " + chosen + "; the save was wiped");
      Engine::Device::Of(w.world()).Quit();
    }));
  }

  OnClick(bInputCancel, with([](SettingsDebugWindow& w) { SetActive(w.customInputWindow, false); }));
  OnClick(bInputOk, with([](SettingsDebugWindow& w) {
    Engine::InputField* f = w.customInput.Get();
    // The page closes whether or not the action accepted the text; the built-in actions report a
    // refused value in the log and keep the old one.
    if (w._currentInputAction && f) w._currentInputAction(f->text());
    SetActive(w.customInputWindow, false);
  }));

  // The value callbacks are not given the window, so the time scale ones carry the world by
  // pointer. They run from listeners that first check that the window still exists.
  Engine::World* worldPtr = &world();
  // Made during Init, so buttons that a game adds afterwards are placed below these two.
  SetupCustomWindow(CreateButton(kInterstitialDelayTitle),
                    [](const std::string& t) { ApplyInterstitialDelay(t); }, [] {
                        float o = SettingsServices::InterstitialOverride();
                        KPManager* h = KPManager::instance();
                        float interval =
                            h && h->kpConfig() ? h->kpConfig()->InterstitialInterval : 0.0f;
                        // Shows the interval in force: with an override of -1 and a configured
                        // interval of 30 the field starts at "30", while an override of 0 is a
                        // real value and shows "0".
                        return FloatText(o >= 0 ? o : interval);
                      });
  SetupCustomWindow(CreateButton(kTimescaleTitle),
                    [worldPtr](const std::string& t) { ApplyTimescale(*worldPtr, t); },
                    [worldPtr] { return FloatText(worldPtr->time().timeScale); });
}

void SettingsDebugWindow::Reset() {
  const bool unlocked = KPDataManager::GetDebugWindowOpened();
  SetActive(pwdPopup, !unlocked);
  SetActive(cheatsWindow, unlocked);
  // The A/B and value pages lie over the others and may have been left open, so they are closed at
  // each reset.
  SetActive(abInputWindow, false);
  SetActive(customInputWindow, false);
}

void SettingsDebugWindow::Show() {
  gameObject().SetActive(true);
  // Called here as well as from OnEnable, so that Show also brings a window that is already open
  // back to its first page.
  Reset();
}

void SettingsDebugWindow::Hide() {
  gameObject().SetActive(false);
}

void SettingsDebugWindow::OnEnable() {
  Reset();
}

void SettingsDebugWindow::RefreshPassword() {
  Engine::InputField* f = pwdInput.Get();
  Engine::TextBase* shown = pwdShown.Get();
  if (!f || !shown) return;
  size_t n = 0;
  // Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the form
  // 10xxxxxx and are skipped. "é" is the two bytes C3 A9 and gives one star.
  for (unsigned char c : f->text())
    if ((c & 0xC0) != 0x80) ++n;
  shown->text(std::string(n, '*'));
}

void SettingsDebugWindow::OpenKeyboardFor(Engine::InputField& field, bool secure) {
  // Takes the focus away, because OnUpdate opens a keyboard for a focused field: left focused, the
  // field would bring the keyboard up again right after it closed.
  field.DeactivateInputField();
  Engine::KeyboardOptions options;
  options.text = field.text();
  options.secure = secure;
  options.autocorrection = false;
  options.characterLimit = field.characterLimit();
  // A field restricted to some kind of content gets the number layout; a standard one keeps the
  // default keyboard.
  if (field.contentType() != Engine::InputField::ContentType::Standard)
    options.type = Engine::TouchScreenKeyboardType::NumbersAndPunctuation;
  keyboard_ = Engine::OnScreenKeyboard::Of(world()).Open(std::move(options));
  keyboardField_ = &field;
}

void SettingsDebugWindow::OnUpdate() {
  // A tap on a field brings up the keyboard; its text goes into the field on confirm only.
  if (keyboard_) {
    // While the keyboard is up, the focus checks below are not reached, so a second one cannot be
    // opened over it.
    if (keyboard_->active()) return;
    if (keyboard_->status() == Engine::KeyboardStatus::Done)
      if (Engine::InputField* f = keyboardField_.Get()) f->text(keyboard_->text());
    // Dropping the finished keyboard, confirmed or not, lets the next update watch the fields
    // again.
    keyboard_.reset();
    keyboardField_ = nullptr;
    return;
  }
  if (Engine::InputField* p = pwdInput.Get(); p && p->isFocused())
    OpenKeyboardFor(*p, true);
  else if (Engine::InputField* c = customInput.Get(); c && c->isFocused())
    OpenKeyboardFor(*c, false);
}

}  // namespace Tarvio::Thornbell
