// The kit's settings window and debug window on the shipped window template, driven through
// their controls as a player would.

#include <gtest/gtest.h>

#include <fstream>

#include "KitTestSupport.h"
#include "kit/i18n/I18nManager.h"
#include "kit/settings/KPInvertedToggle.h"
#include "kit/settings/LangSelector.h"
#include "kit/settings/SettingManager.h"
#include "kit/settings/SettingsDebugWindow.h"
#include "kit/settings/SettingsServices.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/sound/SoundManager.h"
#include "platform/device/Device.h"
#include "platform/input/OnScreenKeyboard.h"
#include "platform/sdk/SdkServices.h"
#include "tests/support/FakeAdMediationSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;
using testing::WriteFile;
namespace fs = std::filesystem;

class SettingsWindowTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ADataManager::Use(&store());  // values set before a launch go to this test's store
    // The switch is static and outlives a world, and one test below turns it off, so every test
    // has to set it again.
    SettingsWindow::AllowDebugWindow(true);  // the development kind, as test builds are
  }

  // Returns the window already shown and one frame old, or null when there is no hub or setting
  // manager. A second call drops the previous world, and with it any window pointer from the
  // first.
  SettingsWindow* Launch(const std::string& appVersion = "1.4") {
    Engine::World& w = NewWorld();
    Engine::DeviceInfo info;
    info.appVersion = appVersion;
    info.language = "English";
    Engine::Device::Of(w).SetInfo(info);
    KPManager* hub = KPBootstrapper::ExecuteKPManager(w);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. The callers stop on the null instead.
    EXPECT_NE(hub, nullptr);
    if (!hub || !hub->settingManager()) return nullptr;
    SettingsWindow* window = hub->settingManager()->settingsWindow.Get();
    EXPECT_NE(window, nullptr);
    hub->settingManager()->Show();
    w.RunFrames(1);
    return window;
  }

  // Usable only after a launch: the hub and its sound manager are dereferenced without a check.
  SoundManager& sound() { return *KPManager::instance()->soundManager(); }

  /// Changes fields of this test's configuration asset before a launch.
  void Configure(const Engine::Json& fields) {
    const fs::path file = assets() / "KPConfigData.json";
    // The stream is a temporary that closes at the end of this statement, so the file is no longer
    // open for reading when it is written again below.
    Engine::Json asset = Engine::Json::parse(std::ifstream(file));
    // Each given field replaces the whole value of that name in the asset's first component,
    // nested objects included. Fields not given keep what the asset holds.
    for (auto it = fields.begin(); it != fields.end(); ++it)
      asset["components"][0][it.key()] = it.value();
    std::ofstream(file) << asset.dump(2);
  }
};

TEST_F(SettingsWindowTest, TheLanguagePageListsOneFlagPerFileAndSwitchesTheLanguage) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->bLang->gameObject().activeSelf()) << "five files: the button shows";
  ASSERT_EQ(window->langSelectors.size(), 5u);
  std::vector<std::string> codes;
  for (auto& s : window->langSelectors) codes.push_back(s->lang());
  EXPECT_EQ(codes, (std::vector<std::string>{"EN", "DE", "ES", "FR", "PT"}))
      << "the template entry is English's, the copies follow the files' order";

  window->bLang->Press();
  EXPECT_FALSE(window->buttonsParent->activeSelf());
  EXPECT_TRUE(window->langsContent->activeSelf());
  // Index 3 is FR in the order checked above: EN, DE, ES, FR, PT. One press has to store the code,
  // change the flag on the main page and lead back there.
  window->langSelectors[3]->bLang->Press();
  EXPECT_EQ(KPDataManager::GetLanguage(), "FR");
  EXPECT_EQ(window->iLang->sprite(), "Sprites/I18n/FR");
  EXPECT_TRUE(window->buttonsParent->activeSelf()) << "back on the main page";
  EXPECT_FALSE(window->langsContent->activeSelf());
}

TEST_F(SettingsWindowTest, OneFileHidesTheLanguageButtonAndNoEnglishLeavesNoDeadEntry) {
  // Leaves EN as the only table: with nothing to choose from, the button is hidden.
  fs::remove(assets() / "I18n/DE.json");
  fs::remove(assets() / "I18n/ES.json");
  fs::remove(assets() / "I18n/PT.json");
  fs::remove(assets() / "I18n/FR.json");
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->bLang->gameObject().activeSelf());

  fs::remove(assets() / "I18n/EN.json");
  // Now there is no EN, which the template entry otherwise stands for. It must take the first
  // language in order, DE, and only FR gets a copy, so two files give two entries and not three.
  WriteFile(assets() / "I18n/FR.json", R"({"a": "b"})");
  WriteFile(assets() / "I18n/DE.json", R"({"a": "c"})");
  window = Launch();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->langSelectors.size(), 2u);
  EXPECT_EQ(window->langSelectors[0]->lang(), "DE") << "the template entry serves a language";
  EXPECT_EQ(window->langSelectors[1]->lang(), "FR");
}

TEST_F(SettingsWindowTest, TheVersionLineShowsTheAppKitAndSample) {
  // The expected texts spell out the kit's version, so a new kit version means changing them here.
  // An empty sample drops the brackets along with the space before them.
  EXPECT_EQ(SettingsWindow::VersionText("1.4", "1-B"), "v1.4  sdk2.16.0 (1-B)");
  EXPECT_EQ(SettingsWindow::VersionText("1.4", ""), "v1.4  sdk2.16.0");
  // Stored before the launch, so the line is complete when the window is first shown.
  KPDataManager::SetPlayerSample("1-B");
  SettingsWindow* window = Launch("1.4");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->tVersion->text(), "v1.4  sdk2.16.0 (1-B)");
}

TEST_F(SettingsWindowTest, ADoubleTapWithinAThirdOfASecondOpensTheDebugWindowInTestBuildsOnly) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  Engine::GameObject* debug = &window->debugWindow->gameObject();
  // The tap's time is passed in as seconds, so the test needs no waiting.
  EXPECT_FALSE(window->TapVersion(10.0));
  // Too late to be a second tap, but it counts as a new first one: the tap at 10.60 is measured
  // from 10.35, not from 10.0.
  EXPECT_FALSE(window->TapVersion(10.35)) << "0.35 s apart";
  EXPECT_FALSE(debug->activeSelf());
  EXPECT_TRUE(window->TapVersion(10.60)) << "0.25 s apart";
  EXPECT_TRUE(debug->activeSelf());
  EXPECT_TRUE(window->debugWindow->pwdPopup->activeSelf()) << "locked: the password page";
  EXPECT_FALSE(window->debugWindow->cheatsWindow->activeSelf());

  // Hidden first, so that the last check can tell whether the taps below opened it again.
  window->debugWindow->Hide();
  SettingsWindow::AllowDebugWindow(false);  // a build for players
  EXPECT_FALSE(window->TapVersion(20.0));
  // Only 0.1 s after the tap before, well within the limit, so it is the build kind alone that
  // refuses.
  EXPECT_FALSE(window->TapVersion(20.1));
  EXPECT_FALSE(debug->activeSelf());
}

TEST_F(SettingsWindowTest, TheSoundSwitchAndSliderStoreOneStateEach) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  Engine::Toggle* toggle = window->bSoundMusic.Get();
  Engine::Slider* slider = window->sSoundMusic.Get();
  ASSERT_TRUE(toggle && slider);
  EXPECT_TRUE(window->soundMusicParent->activeSelf());
  EXPECT_TRUE(window->panelBts->activeSelf());

  // The slider runs from 0 to 10 and the volume is a tenth of it. Reaching 0 also turns the switch
  // off, without the switch being touched.
  slider->value(0);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(sound().IsMusicEnabled());
  EXPECT_FLOAT_EQ(sound().GetMusicVolume(), 0.0f);

  // The slider turns the switch on here, and the switch, when used directly, sets the slider to
  // 10. The two call into each other, so this path must not let the switch overwrite the 3 just
  // chosen.
  slider->value(3);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(sound().IsMusicEnabled());
  EXPECT_FLOAT_EQ(sound().GetMusicVolume(), 0.3f) << "switching on from the slider keeps its value";
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);

  toggle->isOn(false);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_FLOAT_EQ(sound().GetMusicVolume(), 0.0f);
  // Switching on by hand goes to full volume and doesn't bring back the 0.3 from before.
  toggle->isOn(true);
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  EXPECT_FLOAT_EQ(sound().GetMusicVolume(), 1.0f);
  EXPECT_TRUE(sound().IsMusicEnabled());
}

TEST_F(SettingsWindowTest, ThePasswordIsTypedOnTheKeyboardAndUnlocksForGood) {
  Configure({{"gameKpId", "game-key"}});
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  SettingsDebugWindow* debug = window->debugWindow.Get();
  debug->Show();
  Engine::InputField* field = debug->pwdInput.Get();
  Engine::TextBase* shown = debug->pwdShown.Get();

  // An ASSERT in here leaves only the lambda, and the test carries on after it.
  auto typeOnKeyboard = [&](const std::string& text) {
    field->ActivateInputField();
    // The keyboard opens during this frame; asked for earlier, current() might still be null.
    world().RunFrames(1);
    Engine::TouchScreenKeyboard* k = Engine::OnScreenKeyboard::Of(world()).current();
    ASSERT_NE(k, nullptr) << "a tap on the field opens the keyboard";
    EXPECT_TRUE(k->options().secure);
    k->Type(text);
    k->Close(Engine::KeyboardStatus::Done);
    // Gives the field time to take over the typed text before the caller reads what is shown.
    world().RunFrames(2);
  };
  typeOnKeyboard("wrong");
  // One star per letter, five for "wrong", so the password itself is never on the screen.
  EXPECT_EQ(shown->text(), "*****");
  debug->bPwdOk->Press();
  // Red marks the refusal and stays until the text changes again.
  EXPECT_EQ(shown->color(), (Engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(KPDataManager::GetDebugWindowOpened());

  field->text("");  // the keyboard opens on the field's text
  typeOnKeyboard("game-key");
  EXPECT_EQ(shown->color(), (Engine::Color{0, 0, 0, 1})) << "typing turns the text black";
  debug->bPwdOk->Press();
  EXPECT_TRUE(KPDataManager::GetDebugWindowOpened());
  EXPECT_TRUE(debug->cheatsWindow->activeSelf());
  debug->Hide();
  debug->Show();
  EXPECT_TRUE(debug->cheatsWindow->activeSelf()) << "unlocked: straight to the debug page";
  EXPECT_FALSE(debug->pwdPopup->activeSelf());
}

TEST_F(SettingsWindowTest, AnUnsetGameKeyUnlocksNothing) {
  Configure({{"gameKpId", ""}});
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  SettingsDebugWindow* debug = window->debugWindow.Get();
  debug->Show();
  debug->pwdInput->text("");
  debug->bPwdOk->Press();
  // The stored flag is checked rather than the page, because that flag is what sends later shows
  // straight to the debug page.
  EXPECT_FALSE(KPDataManager::GetDebugWindowOpened());
}

TEST_F(SettingsWindowTest, TheValueButtonsTakeOnlyFiniteNumbers) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  Engine::World& w = world();
  // The two columns differ for "-1": the delay takes a negative number, which stands for no
  // override, while a time scale can't be negative. Zero is fine for both. Spaces around a number
  // are allowed, letters after it are not, and "1e40" is refused because it is beyond the range of
  // a float, about 3.4e38.
  struct Case {
    const char* text;
    bool delayTaken;
    bool scaleTaken;
  };
  const Case cases[] = {{"5", true, true},     {" 0.5 ", true, true}, {"-1", true, false},
                        {"0", true, true},     {"abc", false, false}, {"", false, false},
                        {"nan", false, false}, {"inf", false, false}, {"1e40", false, false},
                        {"2x", false, false}};
  for (const Case& c : cases) {
    // Both values are put back before each row, to numbers that no row contains, so a refused text
    // shows up as a value left unchanged.
    SettingsServices::SetInterstitialOverride(7);
    w.time().timeScale = 1;
    LogCapture log;
    EXPECT_EQ(SettingsDebugWindow::ApplyInterstitialDelay(c.text), c.delayTaken) << c.text;
    EXPECT_EQ(SettingsDebugWindow::ApplyTimescale(w, c.text), c.scaleTaken) << c.text;
    if (!c.delayTaken) {
      EXPECT_FLOAT_EQ(SettingsServices::InterstitialOverride(), 7) << c.text;
    }
    if (!c.scaleTaken) {
      EXPECT_FLOAT_EQ(w.time().timeScale, 1) << c.text;
    }
    // One refusal is enough for a log line, so "-1" logs although the delay takes it. Silence
    // means that both were taken.
    EXPECT_EQ(log.lines().empty(), c.delayTaken && c.scaleTaken) << c.text;
  }

  // Through the buttons: the delay's page shows the current value and OK stores the new one.
  KPDataManager::SetDebugWindowOpened(true);
  SettingsDebugWindow* debug = window->debugWindow.Get();
  debug->Show();
  // Takes away the 7 left by the loop, so the page has to fall back to the configured interval.
  SettingsServices::SetInterstitialOverride(-1);
  Engine::Transform& content = debug->cheatsContent->transform();
  Engine::Button* delay = nullptr;
  // The button has no field of its own on the window, so it is found by the title on its label.
  // Labels that are inactive are searched too.
  for (Engine::Transform* child : content.children())
    if (auto* label = child->gameObject().GetComponentInChildren<Engine::TextBase>(true))
      if (label->text() == SettingsDebugWindow::kInterstitialDelayTitle)
        delay = child->gameObject().GetComponent<Engine::Button>();
  ASSERT_NE(delay, nullptr);
  delay->Press();
  EXPECT_TRUE(debug->customInputWindow->activeSelf());
  EXPECT_EQ(debug->customInput->text(), "20") << "no override: the configured interval";
  debug->customInput->text("5");
  debug->bInputOk->Press();
  EXPECT_FLOAT_EQ(SettingsServices::InterstitialOverride(), 5);
  delay->Press();
  EXPECT_EQ(debug->customInput->text(), "5");
}

TEST_F(SettingsWindowTest, TheSampleChooserWipesTheSaveStoresTheSampleAndQuits) {
  Configure({{"ABSamples", {"A", "B"}}, {"ABVersion", 1}});
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  // Stands for a game's own progress, which the kit doesn't know by name; its loss shows that the
  // wipe takes in the whole store.
  store().SetInt("LEVEL1", 12);
  KPDataManager::SetDebugWindowOpened(true);
  SettingsDebugWindow* debug = window->debugWindow.Get();
  debug->Show();
  ASSERT_TRUE(debug->bChooseAB->interactable());
  std::vector<std::string> names;
  for (auto& o : debug->abDropdown->options()) names.push_back(o.text);
  EXPECT_EQ(names, (std::vector<std::string>{"control", "A", "B"}));
  debug->bChooseAB->Press();
  EXPECT_TRUE(debug->abInputWindow->activeSelf());
  // Index 2 is B, as the list starts with "control". With version 1 this is stored as "1-B".
  debug->abDropdown->value(2);
  debug->bAbOk->Press();
  EXPECT_FALSE(store().HasKey("LEVEL1")) << "the whole save is gone";
  EXPECT_FALSE(KPDataManager::GetDebugWindowOpened());
  // The sample must be written after the wipe, or it would be lost with the rest of the save.
  EXPECT_EQ(KPDataManager::GetPlayerSample(), "1-B");
  EXPECT_TRUE(Engine::Device::Of(world()).quitRequested());
}

TEST_F(SettingsWindowTest, TheDebugPageOpensTheMediationDebuggerAndTakesAGamesButtons) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->debugWindow->bChooseAB->interactable());
  KPDataManager::SetDebugWindowOpened(true);
  window->debugWindow->Show();
  // The SDK is installed after the launch, and the button must still reach it.
  auto& ads = Engine::SdkServices::Of(world()).Install<Engine::FakeAdMediationSdk>();
  window->debugWindow->bMediationDebugger->Press();
  EXPECT_EQ(ads.CallsNamed("ShowMediationDebugger"), 1);
  int clicks = 0;
  // The function is static and isn't told which window to use, so it relies on the one launched
  // above.
  Engine::Button* b = SettingsDebugWindow::AddDirectCustomDebug("Give Gold", [&] { ++clicks; });
  ASSERT_NE(b, nullptr);
  b->Press();
  EXPECT_EQ(clicks, 1);
  std::string got;
  // The last argument supplies the current value for the input page. Without it the page opens
  // empty, and OK hands the typed text to the callback.
  Engine::Button* input = SettingsDebugWindow::AddInputCustomDebug(
      "Set name", [&](const std::string& t) { got = t; }, nullptr);
  ASSERT_NE(input, nullptr);
  input->Press();
  EXPECT_EQ(window->debugWindow->customInput->text(), "") << "no current value: empty";
  window->debugWindow->customInput->text("Ada");
  window->debugWindow->bInputOk->Press();
  EXPECT_EQ(got, "Ada");
}

}  // namespace
}  // namespace Tarvio::Thornbell

namespace Tarvio::Thornbell {
namespace {

TEST_F(SettingsWindowTest, TheVibrationSwitchStoresAndFeelsTheChange) {
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  Engine::Toggle* vibration = window->bVibration.Get();
  ASSERT_TRUE(vibration && vibration->gameObject().activeSelf());
  // Drops whatever the launch recorded, so the counts below cover only the switch.
  haptics().TakeRecords();
  vibration->isOn(false);
  EXPECT_FALSE(KPDataManager::GetVibration());
  EXPECT_TRUE(haptics().TakeRecords().empty()) << "switched off: nothing felt";
  // The setting has to be on before the impact is asked for; in the other order the player would
  // feel nothing.
  vibration->isOn(true);
  EXPECT_TRUE(KPDataManager::GetVibration());
  EXPECT_EQ(haptics().TakeRecords().size(), 1u) << "a light impact";
}

TEST_F(SettingsWindowTest, TheConfigurationCanBringItsOwnWindow) {
  // The copy differs from the shipped window only in its name, which is how the last check tells
  // the two apart.
  Engine::Json own = Engine::Json::parse(std::ifstream(assets() / "Kit/SettingsWindow.json"));
  own["name"] = "GameSettingsWindow";
  std::ofstream(assets() / "Kit/GameSettingsWindow.json") << own.dump();
  // The template is named by its path under the assets folder, without the extension, and the flag
  // is set along with it.
  Configure({{"overrideSettingsWindow", true},
             {"newSettingsWindowTemplate", {{"template", "Kit/GameSettingsWindow"}}}});
  SettingsWindow* window = Launch();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->gameObject().name(), "GameSettingsWindow");
}

// A plain test with a world of its own, as the toggle needs neither hub nor store.
TEST(KPInvertedToggleTest, ItsMarkShowsWhileItIsOff) {
  Engine::World world;
  Engine::GameObject* go = world.CreateObject("Mute");
  auto* mark = world.CreateObject("Mark", &go->transform())->AddComponent<Engine::Image>();
  auto* toggle = go->AddComponent<KPInvertedToggle>();
  toggle->graphic(mark);
  // The toggle starts switched on, and this first frame brings the mark in line with it. Later
  // changes show at once, without a frame.
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(mark->canvasAlpha(), 0.0f) << "on: hidden";
  toggle->isOn(false);
  EXPECT_FLOAT_EQ(mark->canvasAlpha(), 1.0f);
  // The mark must follow here too, although this setter doesn't notify the listeners.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_FLOAT_EQ(mark->canvasAlpha(), 0.0f);
}

}  // namespace
}  // namespace Tarvio::Thornbell
