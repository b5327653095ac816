// The on-screen joystick from its three sources: dragging, keys and the gamepad stick.

#include <cmath>

#include "platform/ui/Joystick.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Fixture with one joystick and a separate handle object. The members below are set up after the
// base class, so the world already exists when the input injector binds to it.
class JoystickTest : public UiTest {
 protected:
  JoystickTest() {
    Canvas* canvas = MakeCanvas("C");
    // A 400 × 400 area centred at (300, 300): radius 200 pixels.
    Image* area = MakeImage(canvas->gameObject(), "Joystick",
                            {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {400, 400}});
    stick = area->gameObject().AddComponent<Joystick>();
    // Anchored and pivoted at the centre of the area, so the handle's anchoredPosition reads
    // directly as its offset from the joystick's centre.
    handle = MakeRect(area->gameObject(), "Handle",
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {80, 80}})
                 ->GetComponent<RectTransform>();
    stick->handle(handle);
  }
  static void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
  }

  Joystick* stick;
  RectTransform* handle;
  InputInjector in{world};
};

TEST_F(JoystickTest, DragPointsFromTheCentreAndIsClampedToTheRadius) {
  in.PointerDown({400, 300});  // half the radius to the right
  Frame();
  // The pointer is 100 pixels right of the centre: 100 / 200 gives 0.5, and the handle sits at
  // those same 100 pixels.
  ExpectNear(stick->Direction(), {0.5f, 0});
  ExpectNear(handle->anchoredPosition(), {100, 0});

  // The offset is (0, -600), three radii long. It is cut to one radius, so the handle stops at
  // -200.
  in.PointerMove({300, -300});  // far outside, below: full length straight down
  Frame();
  ExpectNear(stick->Direction(), {0, -1});
  ExpectNear(handle->anchoredPosition(), {0, -200});

  // The offset (300, 300) is about 424 long; scaled to length 1, each component is about 0.707.
  in.PointerMove({600, 600});  // diagonal beyond the rim
  Frame();
  EXPECT_NEAR(stick->Direction().Magnitude(), 1, 1e-5f);
  ExpectNear(stick->Direction(), {std::sqrt(0.5f), std::sqrt(0.5f)});

  in.PointerUp({600, 600});
  Frame();
  ExpectNear(stick->Direction(), {0, 0});
  ExpectNear(handle->anchoredPosition(), {0, 0});
}

TEST_F(JoystickTest, PressOutsideTheAreaDoesNotGrabIt) {
  in.PointerDown({900, 900});
  Frame();
  // The pointer enters the area while still held. A drag at the exact centre would also read zero,
  // so isDragging is what tells a grab from no grab.
  in.PointerMove({300, 300});
  Frame();
  EXPECT_FALSE(stick->isDragging());
  ExpectNear(stick->Direction(), {0, 0});
}

TEST_F(JoystickTest, KeysAndStickAreClampedAndTheLongestSourceWins) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    Vec2 rawStick;  // straight into the axis events, unclamped
    Vec2 want;
  } cases[] = {
      {"W", {Key::W}, {}, {0, 1}},
      {"W and D: diagonal of length 1", {Key::W, Key::D}, {}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
      {"arrows", {Key::Left, Key::Down}, {}, {-std::sqrt(0.5f), -std::sqrt(0.5f)}},
      {"opposite keys cancel", {Key::A, Key::D}, {}, {0, 0}},
      {"stick corner clamped", {}, {1, 1}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
      {"stick inside the dead zone", {}, {0.05f, 0.05f}, {0, 0}},
      {"keys longer than a half stick", {Key::S}, {0.5f, 0}, {0, -1}},
      {"full stick ties keys: the stick wins", {Key::S}, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    for (Key k : c.keys) in.PressKey(k);
    // Both axes are sent for every case, so key-only cases state a centred stick. The corner (1,
    // 1) has length 1.414 and comes back as 0.707 on each axis.
    Input::Of(world).Push(InputEvent::Axis(GamepadAxis::LeftX, c.rawStick.x));
    Input::Of(world).Push(InputEvent::Axis(GamepadAxis::LeftY, c.rawStick.y));
    Frame();
    SCOPED_TRACE(c.what);
    ExpectNear(stick->Direction(), c.want);
    EXPECT_LE(stick->Direction().Magnitude(), 1.0f + 1e-6f);
    // Released keys, a centred stick and one more frame bring the input back to rest, so no case
    // leaks into the next.
    for (Key k : c.keys) in.ReleaseKey(k);
    in.SetStick({});
    Frame();
  }
}

TEST_F(JoystickTest, DragBeatsShorterKeysAndDisabledJoystickReadsZero) {
  in.PressKey(Key::D);
  in.PointerDown({300, 500});  // full length up
  Frame();
  ExpectNear(stick->Direction(), {0, 1});  // equal length: the drag comes first
  // The offset is now (0, 50), and 50 / 200 = 0.25 is shorter than the key's 1.
  in.PointerMove({300, 350});              // a quarter up: the key is longer now
  Frame();
  ExpectNear(stick->Direction(), {1, 0});
  // No frame runs from here on: the zero reading and the dropped drag must both show at once.
  stick->enabled(false);
  ExpectNear(stick->Direction(), {0, 0});
  stick->enabled(true);
  EXPECT_FALSE(stick->isDragging());  // disabling dropped the drag
}

}  // namespace
}  // namespace Tarvio::Engine::testing
