// The controls: listeners changed during a click, slider range and change events, toggles and
// their group, the dropdown's list, the input field's typing, the row layout.

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Checks the UI controls from the outside: each test builds one or more controls on a shared
// canvas, drives them with simulated input or setter calls, and compares the resulting state and
// the events recorded by listeners. Control puts an Image and the control on one object, so the
// control has a rectangle to be hit and a target graphic. Injected pointer and key input is
// followed by Frame before its effect is checked, while setters are checked at once. GoogleTest
// builds a new fixture for each test, so the canvas and the recorded calls do not carry over.
class ControlsTest : public UiTest {
 protected:
  // The UiTest base is constructed before this member is initialised, so MakeCanvas can already
  // rely on it.
  ControlsTest() : canvas(MakeCanvas("C")) {}

  // Anchors and pivot are all at the parent's bottom-left corner, so bottomLeft and size give the
  // rectangle directly. The tests click at the same numbers: a control at {200, 0} sized {100,
  // 100} is hit at {250, 50}.
  template <class T>
  T* Control(const std::string& name, Vec2 bottomLeft, Vec2 size) {
    Image* image =
        MakeImage(canvas->gameObject(), name, {{0, 0}, {0, 0}, {0, 0}, bottomLeft, size});
    T* c = image->gameObject().template AddComponent<T>();
    c->targetGraphic(image);
    return c;
  }

  Canvas* canvas;
  std::vector<std::string> calls;
};

TEST_F(ControlsTest, ListenersChangedDuringAClickTakeEffectAfterIt) {
  auto* b = Control<Button>("B", {0, 0}, {200, 200});
  // Declared before the first listener because that lambda captures it by reference; the real id
  // is assigned below, before any click reads it.
  UiEvent<>::Id second = 0;
  (void)b->onClick().AddListener([&] {
    calls.push_back("first");
    b->onClick().RemoveListener(second);  // removed before its turn: not called
    (void)b->onClick().AddListener([&] { calls.push_back("added"); });
  });
  second = b->onClick().AddListener([&] { calls.push_back("second"); });

  ClickAt({100, 100});
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  // The first listener also removes the second one again here, so removing an id that is already
  // gone must do no harm.
  ClickAt({100, 100});
  // The first listener adds another copy each time; the one added last click now runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));

  b->onClick().RemoveAllListeners();
  calls.clear();
  ClickAt({100, 100});
  EXPECT_TRUE(calls.empty());
}

TEST_F(ControlsTest, ButtonThatTurnsItselfOffInItsClickStaysOff) {
  auto* b = Control<Button>("Spell", {0, 0}, {200, 200});
  int clicks = 0;
  (void)b->onClick().AddListener([&] {
    ++clicks;
    b->interactable(false);
  });
  ClickAt({100, 100});
  ClickAt({100, 100});
  // Press obeys interactable just as a pointer click does, so neither this call nor the second
  // click is counted.
  b->Press();
  EXPECT_EQ(clicks, 1);
  b->interactable(true);
  b->Press();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, SliderKeepsItsValueInRangeAndReportsRealChanges) {
  auto* s = Control<Slider>("S", {0, 0}, {1000, 50});
  std::vector<float> changes;
  (void)s->onValueChanged().AddListener([&](float v) { changes.push_back(v); });

  // The steps share one slider and run in order, so each expected value depends on the steps
  // before it. For example, rounding 3.6 to 4 needs the earlier step that raised the maximum to
  // 10, and lowering the maximum to 2 then clamps that 4 and reports it once.
  struct Step {
    const char* what;
    std::function<void()> apply;
    float value;
    std::vector<float> changes;  // since the previous step
  } steps[] = {
      {"set inside", [&] { s->value(0.25f); }, 0.25f, {0.25f}},
      {"same again", [&] { s->value(0.25f); }, 0.25f, {}},
      {"above max", [&] { s->value(7); }, 1, {1}},
      {"above max again", [&] { s->value(9); }, 1, {}},
      {"new range keeps it", [&] { s->maxValue(10); }, 1, {}},
      {"whole numbers round", [&] { s->wholeNumbers(true), s->value(3.6f); }, 4, {4}},
      {"max below value clamps", [&] { s->maxValue(2); }, 2, {2}},
      {"without notify", [&] { s->SetValueWithoutNotify(0); }, 0, {}},
      {"not a number ignored", [&] { s->value(std::nanf("")); }, 0, {}},
  };
  for (Step& st : steps) {
    // Cleared before the step is applied, so the comparison sees just the events of that step.
    changes.clear();
    st.apply();
    EXPECT_EQ(s->value(), st.value) << st.what;
    EXPECT_EQ(changes, st.changes) << st.what;
  }
}

TEST_F(ControlsTest, SliderFollowsThePointerAndStretchesItsFill) {
  auto* s = Control<Slider>("S", {100, 100}, {1000, 50});
  s->maxValue(5);
  auto* fill = MakeRect(s->gameObject(), "Fill", {})->GetComponent<RectTransform>();
  s->fillRect(fill);
  InputInjector in(world);
  // The slider spans x 100 to 1100, so the pointer at 300 gives (300 - 100) / 1000 = 0.2, and 0.2
  // of the maximum 5 is 1.
  in.PointerDown({300, 120});  // a fifth of the way
  Frame();
  EXPECT_NEAR(s->value(), 1, 1e-4f);
  in.PointerMove({2000, 120});  // past the end: clamped
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 5);
  EXPECT_EQ(fill->anchorMax(), (Vec2{1, 1}));
  in.PointerUp({2000, 120});
  Frame();
  // Setting the value from code moves the fill as well: 2.5 of 5 puts its right anchor at 0.5.
  s->value(2.5f);
  EXPECT_EQ(fill->anchorMin(), (Vec2{0, 0}));
  EXPECT_EQ(fill->anchorMax(), (Vec2{0.5f, 1}));
}

TEST_F(ControlsTest, ToggleShowsItsGraphicAndReportsChanges) {
  auto* t = Control<Toggle>("T", {0, 0}, {100, 100});
  Image* check = MakeImage(t->gameObject(), "Check", {}, false);
  t->graphic(check);
  std::vector<bool> changes;
  (void)t->onValueChanged().AddListener([&](bool v) { changes.push_back(v); });

  // A new toggle starts on, so the click below turns it off.
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(check->canvasAlpha(), 1);
  ClickAt({50, 50});
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(check->canvasAlpha(), 0);
  EXPECT_EQ(check->color().a, 1);  // the colour stays the game's
  // Neither call reports: the first sets the state the toggle already has, the second changes it
  // silently. The click's false stays the sole entry.
  t->isOn(false);
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(ControlsTest, GroupKeepsOneToggleOn) {
  auto* group = canvas->gameObject().AddComponent<ToggleGroup>();
  auto* a = Control<Toggle>("A", {0, 0}, {100, 100});
  auto* b = Control<Toggle>("B", {200, 0}, {100, 100});
  a->group(group);
  b->group(group);  // joins while on: the group already has A on
  EXPECT_TRUE(a->isOn());
  EXPECT_FALSE(b->isOn());

  // The listeners are attached after both toggles have joined, so B being switched off on joining
  // is not recorded.
  std::vector<std::string> changes;
  (void)a->onValueChanged().AddListener([&](bool v) { changes.push_back(v ? "A on" : "A off"); });
  (void)b->onValueChanged().AddListener([&](bool v) { changes.push_back(v ? "B on" : "B off"); });
  ClickAt({250, 50});
  // The order matters: the toggle losing its place reports before the one taking it.
  EXPECT_EQ(changes, (std::vector<std::string>{"A off", "B on"}));
  ClickAt({250, 50});  // the on toggle cannot be clicked off
  EXPECT_TRUE(b->isOn());
  group->allowSwitchOff(true);
  ClickAt({250, 50});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, DropdownListPicksAnOptionAndSitsAboveEverything) {
  auto* d = Control<Dropdown>("D", {0, 1000}, {400, 100});
  auto* caption = MakeRect(d->gameObject(), "Caption", {})->AddComponent<TextLabel>();
  d->captionText(caption);
  d->AddOptions({"control", "1-A", "1-B"});
  EXPECT_EQ(caption->text(), "control");
  // A button right where the list opens: the open list must cover it.
  auto* under = Control<Button>("Under", {0, 700}, {400, 300});
  int underClicks = 0;
  (void)under->onClick().AddListener([&] { ++underClicks; });
  std::vector<int> changes;
  (void)d->onValueChanged().AddListener([&](int v) { changes.push_back(v); });

  ClickAt({200, 1050});
  ASSERT_TRUE(d->IsExpanded());
  ui().Rebuild();
  EXPECT_EQ(ui().drawList().back().optionText, "1-B");  // rows draw last, on top
  ClickAt({200, 750});  // third row: rows of 100 run down from the dropdown's bottom at 1000
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(caption->text(), "1-B");

  ClickAt({200, 1050});
  ClickAt({1000, 2000});  // elsewhere: closes, changes nothing, clicks nothing
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(underClicks, 0);
  // With the list closed, the same area belongs to the button again.
  ClickAt({200, 800});
  EXPECT_EQ(underClicks, 1);

  d->value(99);  // clamped to the last option, which it already is
  EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(ControlsTest, InputFieldTakesTypingWithinItsLimit) {
  auto* f = Control<InputField>("Pwd", {0, 0}, {400, 100});
  auto* label = MakeRect(f->gameObject(), "Text", {})->AddComponent<Text>();
  f->textComponent(label);
  f->characterLimit(5);
  std::vector<std::string> changed, ended, submitted;
  (void)f->onValueChanged().AddListener([&](const std::string& s) { changed.push_back(s); });
  (void)f->onEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });
  (void)f->onSubmit().AddListener([&](const std::string& s) { submitted.push_back(s); });
  InputInjector in(world);

  in.Type("ignored");  // not focused yet
  Frame();
  ClickAt({200, 50});
  ASSERT_TRUE(f->isFocused());
  in.Type("ab\xC3\xA9");  // "abé": three characters, four bytes
  Frame();
  // The limit counts characters, not bytes: three are in already, so "cd" fits and "ef" is
  // dropped.
  in.Type("cdef");  // only two more fit
  Frame();
  // The literal is split because a hex escape takes in every hex digit that follows, and c and d
  // are hex digits.
  EXPECT_EQ(f->text(),
            "ab\xC3\xA9"
            "cd");
  for (int i = 0; i < 3; ++i) {
    in.TapKey(Key::Backspace);
    Frame();
  }
  EXPECT_EQ(f->text(), "ab");  // the two-byte character went whole
  EXPECT_EQ(label->text(), "ab");
  in.TapKey(Key::Return);
  Frame();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(submitted, std::vector<std::string>{"ab"});
  EXPECT_EQ(ended, std::vector<std::string>{"ab"});
  // Two typed pieces and three Backspaces make five changes; the text typed before focus and the
  // Return add none.
  EXPECT_EQ(changed.size(), 5u);

  ClickAt({200, 50});
  ClickAt({1000, 1000});  // clicking elsewhere ends the edit without a submit
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(submitted.size(), 1u);

  f->text("0123456789");  // the game's text is cut too
  EXPECT_EQ(f->text(), "01234");
}

TEST_F(ControlsTest, NumberFieldRefusesOtherCharacters) {
  auto* f = Control<InputField>("Delay", {0, 0}, {400, 100});
  f->contentType(InputField::ContentType::DecimalNumber);
  ClickAt({200, 50});
  // The minus is accepted at the start but not at the end, and the second point is refused because
  // one is already there. The letters and the two-byte character are dropped, leaving -1.52.
  InputInjector(world).Type("-1a.5.x2\xC3\xA9-");
  Frame();
  EXPECT_EQ(f->text(), "-1.52");
}

TEST_F(ControlsTest, RowLayoutPlacesChildrenBySpacingPaddingAndAlignment) {
  GameObject* row = MakeRect(*canvas, "Row", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 200}});
  auto* layout = row->AddComponent<HorizontalLayoutGroup>();
  std::vector<RectTransform*> icons;
  // The icons are 50, 100 and 150 high, so each vertical alignment gives its own set of bottom
  // edges. Their centre anchors and zero position do not decide where they land; the layout does.
  for (int i = 0; i < 3; ++i)
    icons.push_back(MakeRect(*row, "Icon",
                             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 50 + 50.0f * i}})
                        ->GetComponent<RectTransform>());
  MakeRect(*row, "Hidden", {})->SetActive(false);  // inactive children take no room

  // Padding is given as left, right, top, bottom. In the LowerRight case three icons of 100 with
  // two gaps of -20 take 260, so the first starts at 1000 - 15 - 260 = 725 and all bottoms rest at
  // 30.
  struct Case {
    TextAnchor align;
    float spacing;
    RectOffset padding;
    float firstX;  // left edge of the first icon
    float bottomsY[3];
  } cases[] = {
      {TextAnchor::UpperLeft, 10, {}, 0, {150, 100, 50}},
      {TextAnchor::MiddleCenter, 10, {}, (1000 - 320) / 2.0f, {75, 50, 25}},
      {TextAnchor::LowerRight, -20, {5, 15, 0, 30}, 1000 - 15 - 260, {30, 30, 30}},
      {TextAnchor::UpperLeft, 0, {40, 0, 20, 0}, 40, {130, 80, 30}},
  };
  for (const Case& c : cases) {
    layout->childAlignment(c.align);
    layout->spacing(c.spacing);
    layout->padding(c.padding);
    ui().Rebuild();
    float x = c.firstX;
    for (int i = 0; i < 3; ++i) {
      Rect r = icons[static_cast<size_t>(i)]->screenRect();
      EXPECT_NEAR(r.x, x, 1e-3f) << static_cast<int>(c.align) << " icon " << i;
      EXPECT_NEAR(r.y, c.bottomsY[i], 1e-3f) << static_cast<int>(c.align) << " icon " << i;
      x += 100 + c.spacing;
    }
  }
}

// The level-map row: spacing chosen so five icons span exactly the slider's length.
TEST_F(ControlsTest, RowSpacingFromLengthSpansTheWholeRow) {
  GameObject* row = MakeRect(*canvas, "Row", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {900, 100}});
  auto* layout = row->AddComponent<HorizontalLayoutGroup>();
  layout->childAlignment(TextAnchor::MiddleLeft);
  std::vector<RectTransform*> icons;
  for (int i = 0; i < 5; ++i)
    icons.push_back(
        MakeRect(*row, "Icon", {{}, {}, {}, {}, {80, 80}})->GetComponent<RectTransform>());
  float width = row->GetComponent<RectTransform>()->rect().width;
  // Five icons leave four gaps: (900 - 400) / 4 = 125. The last icon then starts at 4 * (80 + 125)
  // = 820 and ends at 900.
  layout->spacing((width - 80 * 5) / 4);
  Frame();
  EXPECT_NEAR(icons.front()->screenRect().x, 0, 1e-3f);
  EXPECT_NEAR(icons.back()->screenRect().xMax(), 900, 1e-3f);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
