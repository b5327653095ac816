// The on-screen keyboard's rules and its desktop overlay, driven by typed text, keys and clicks.

#include "platform/input/OnScreenKeyboard.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace Tarvio::Engine {
namespace {

TEST(TouchScreenKeyboardTest, TypingKeepsTheLimitTheKindAndTheMask) {
  struct Case {
    const char* what;
    KeyboardOptions options;
    const char* typed;
    const char* text;
    const char* shown;
  };
  // Limits count characters, not bytes: "éééé" is eight bytes in UTF-8 and is cut to three
  // characters, or six bytes. The mask shows one star per character while text() keeps the real
  // input. The number pad drops the letter and the point from "1a2.3".
  const Case cases[] = {
      {"plain", {}, "héllo", "héllo", "héllo"},
      {"limit counts characters", {.characterLimit = 3}, "éééé", "ééé", "ééé"},
      {"secure is masked", {.secure = true}, "pa55", "pa55", "****"},
      {"number pad", {.type = TouchScreenKeyboardType::NumberPad}, "1a2.3", "123", "123"},
      {"single line drops breaks", {}, "a\nb", "ab", "ab"},
      {"multiline keeps them", {.multiline = true}, "a\nb", "a\nb", "a\nb"},
      {"the opening text obeys the limit", {.text = "abcdef", .characterLimit = 4}, "", "abcd",
       "abcd"},
  };
  for (const Case& c : cases) {
    TouchScreenKeyboard k(c.options);
    k.Type(c.typed);
    EXPECT_EQ(k.text(), c.text) << c.what;
    EXPECT_EQ(k.shownText(), c.shown) << c.what;
  }
  TouchScreenKeyboard k({});
  k.Type("aé");
  // In UTF-8 "é" takes two bytes; removing just one would leave a broken sequence behind the "a".
  k.Backspace();
  EXPECT_EQ(k.text(), "a") << "Backspace removes a whole character";
  // The first Close decides the result: the later Done does not replace Canceled.
  k.Close(KeyboardStatus::Canceled);
  k.Type("zz");
  k.Close(KeyboardStatus::Done);
  EXPECT_EQ(k.text(), "a") << "a closed keyboard takes nothing more";
  EXPECT_EQ(k.status(), KeyboardStatus::Canceled);
}

class OverlayKeyboardTest : public ::testing::Test {
 protected:
  // Injected text and keys wait in the queue until a step, so a test calls this before checking
  // their effect.
  void Frame() { world.Step(1.0 / 60.0); }
  World world{WorldConfig{5}};
};

TEST_F(OverlayKeyboardTest, ReturnConfirmsEscapeCancelsAndTheOverlayGoes) {
  OnScreenKeyboard& keyboards = OnScreenKeyboard::Of(world);
  auto k = keyboards.Open({.textPlaceholder = "Name", .characterLimit = 5});
  auto* overlay = dynamic_cast<OverlayKeyboardBackend*>(&keyboards.backend());
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(overlay->root(), nullptr);
  InputInjector in(world);
  in.Type("abcdefg");
  Frame();
  // Seven letters were typed, and the limit of five cuts them to "abcde".
  EXPECT_EQ(k->text(), "abcde");
  in.TapKey(Key::Return);
  Frame();
  EXPECT_EQ(k->status(), KeyboardStatus::Done);
  // The keyboard stops being current in the frame that confirms it, yet k stays readable so the
  // caller can fetch the result. The overlay objects are given one more frame to disappear.
  EXPECT_EQ(keyboards.current(), nullptr);
  Frame();
  EXPECT_EQ(overlay->root(), nullptr) << "the overlay goes with the keyboard";

  auto second = keyboards.Open({});
  in.Type("x");
  in.TapKey(Key::Escape);
  Frame();
  EXPECT_EQ(second->status(), KeyboardStatus::Canceled);

  // No frame runs between these two calls, so the first keyboard must lose its focus inside the
  // second Open.
  auto third = keyboards.Open({});
  auto fourth = keyboards.Open({});
  EXPECT_EQ(third->status(), KeyboardStatus::LostFocus) << "a new keyboard takes the focus";
  EXPECT_TRUE(fourth->active());
}

TEST_F(OverlayKeyboardTest, TheCheckButtonConfirms) {
  OnScreenKeyboard& keyboards = OnScreenKeyboard::Of(world);
  auto k = keyboards.Open({.text = "ok"});
  auto* overlay = dynamic_cast<OverlayKeyboardBackend*>(&keyboards.backend());
  GameObject* ok = overlay->root()->FindDescendant("bOk");
  ASSERT_NE(ok, nullptr);
  Frame();
  // The button is pressed directly, without a pointer event, and the status is checked after a
  // further frame. Nothing was typed, so the opening text is the result.
  ok->GetComponent<Button>()->Press();
  Frame();
  EXPECT_EQ(k->status(), KeyboardStatus::Done);
  EXPECT_EQ(k->text(), "ok");
}

}  // namespace
}  // namespace Tarvio::Engine
