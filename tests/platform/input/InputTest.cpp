// Input state across frames, and the SDL backend against the injector: the same person's
// actions through either path give the same state, frame by frame.

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScreenArea.h"
#include "platform/input/SdlInput.h"

namespace Tarvio::Engine::testing {
namespace {

struct KeyState {
  bool down, held, up;
  bool operator==(const KeyState&) const = default;
};
KeyState StateOf(const Input& in, Key k) {
  return {in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k)};
}

TEST(InputTest, KeysAreDownHeldAndUpForWholeFrames) {
  World world;
  Input& input = Input::Of(world);
  InputInjector in(input);
  struct Frame {
    std::function<void()> before;
    KeyState x;
  } frames[] = {
      {[&] { in.PressKey(Key::X); }, {true, true, false}},     {[] {}, {false, true, false}},
      {[&] { in.PressKey(Key::X); }, {false, true, false}},  // key repeat is no new press
      {[&] { in.ReleaseKey(Key::X); }, {false, false, true}},  {[] {}, {false, false, false}},
      {[&] { in.TapKey(Key::X); }, {true, false, true}},  // both inside one frame
      {[&] { in.ReleaseKey(Key::X); }, {false, false, false}},
  };
  int n = 0;
  for (Frame& f : frames) {
    f.before();
    world.Step(1.0 / 60);
    EXPECT_EQ(StateOf(input, Key::X), f.x) << "frame " << n++;
    EXPECT_FALSE(input.GetKey(Key::C));
  }
}

TEST(InputTest, EventsPushedDuringAFrameWaitForTheNext) {
  World world;
  Input& input = Input::Of(world);
  world.Step(1.0 / 60);
  InputInjector(input).PressKey(Key::Space);
  input.Update();  // a second update in the same frame changes nothing
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  world.Step(1.0 / 60);
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
}

TEST(InputTest, PulledGamepadReleasesItsStickAndButtons) {
  World world;
  Input& input = Input::Of(world);
  InputInjector in(input);
  input.Push(InputEvent::Of(InputEvent::Type::GamepadAdded));
  in.SetStick({0, 1});
  in.SetGamepadButton(GamepadButton::A, true);
  world.Step(1.0 / 60);
  ASSERT_TRUE(input.gamepadConnected());
  ASSERT_TRUE(input.GetGamepadButton(GamepadButton::A));
  input.Push(InputEvent::Of(InputEvent::Type::GamepadRemoved));
  world.Step(1.0 / 60);
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_EQ(input.gamepadLeftStick(), (Vec2{0, 0}));
  EXPECT_FALSE(input.GetGamepadButton(GamepadButton::A));
  EXPECT_TRUE(input.GetGamepadButtonUp(GamepadButton::A));
}

// ---- the SDL path --------------------------------------------------------------------------

// An event of `type` with the fields `fill` sets; everything else zero, as SDL leaves it.
template <class F>
SDL_Event Sdl(Uint32 type, F fill) {
  SDL_Event e{};
  e.type = type;
  fill(e);
  return e;
}
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym) {
  return Sdl(type, [&](SDL_Event& e) { e.key.keysym.sym = sym; });
}
SDL_Event MouseButton(Uint32 type, int x, int y) {
  return Sdl(type, [&](SDL_Event& e) {
    e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
  });
}
SDL_Event MouseMotion(int x, int y) {
  return Sdl(SDL_MOUSEMOTION, [&](SDL_Event& e) { e.motion.x = x, e.motion.y = y; });
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  return Sdl(type,
             [&](SDL_Event& e) { e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y; });
}
SDL_Event ControllerAxis(Uint8 axis, Sint16 value) {
  return Sdl(SDL_CONTROLLERAXISMOTION,
             [&](SDL_Event& e) { e.caxis.axis = axis, e.caxis.value = value; });
}
SDL_Event ControllerButton(Uint32 type, Uint8 button) {
  return Sdl(type, [&](SDL_Event& e) { e.cbutton.button = button; });
}
SDL_Event Typed(const char* text) {
  return Sdl(SDL_TEXTINPUT,
             [&](SDL_Event& e) { SDL_strlcpy(e.text.text, text, sizeof(e.text.text)); });
}

struct Snapshot {
  std::vector<bool> keys;  // down, held, up of every key
  bool pDown, pHeld, pUp;
  Vec2 pointer;
  std::string typed;
  Vec2 stick;
  std::vector<bool> buttons;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const Input& in) {
  Snapshot s{{},
             in.GetPointerDown(),
             in.GetPointer(),
             in.GetPointerUp(),
             in.pointerPosition(),
             in.inputString(),
             in.gamepadLeftStick(),
             {}};
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    Key key = static_cast<Key>(k);
    s.keys.insert(s.keys.end(), {in.GetKeyDown(key), in.GetKey(key), in.GetKeyUp(key)});
  }
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
    s.buttons.push_back(in.GetGamepadButton(static_cast<GamepadButton>(b)));
  return s;
}

TEST(InputTest, SdlEventsAndInjectionGiveTheSameState) {
  World sdlWorld, injectedWorld;
  Camera::SetScreenSize(sdlWorld, 720, 1280);
  Camera::SetScreenSize(injectedWorld, 720, 1280);
  Input& viaSdl = Input::Of(sdlWorld);
  Input& viaInjector = Input::Of(injectedWorld);
  InputInjector in(viaInjector);

  struct Frame {
    std::vector<SDL_Event> sdl;
    std::function<void()> inject;
  } frames[] = {
      {{KeyEvent(SDL_KEYDOWN, SDLK_w), KeyEvent(SDL_KEYDOWN, SDLK_RIGHT)},
       [&] { in.PressKey(Key::W), in.PressKey(Key::Right); }},
      // Window pixels have y down: (100, 280) is 1000 pixels above the bottom of 1280.
      {{MouseButton(SDL_MOUSEBUTTONDOWN, 100, 280), Typed("h\xC3\xA9")},
       [&] {
         in.PointerDown({100, 1000}), in.Type("h\xC3\xA9");
       }},
      {{MouseMotion(150, 1280), KeyEvent(SDL_KEYUP, SDLK_w)},
       [&] {
         in.PointerMove({150, 0}), in.ReleaseKey(Key::W);
       }},
      {{MouseButton(SDL_MOUSEBUTTONUP, 150, 1280)},
       [&] {
         in.PointerUp({150, 0});
       }},
      // A finger at a quarter across and a quarter down; a second finger is ignored.
      {{Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f)},
       [&] {
         in.PointerDown({180, 960});
       }},
      {{Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), Finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
       [&] {
         in.PointerUp({360, 640});
       }},
      // Stick pushed fully up (SDL's y points down) and button A.
      {{ControllerAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768),
        ControllerButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)},
       [&] {
         in.SetStick({0, 1}), in.SetGamepadButton(GamepadButton::A, true);
       }},
      {{ControllerAxis(SDL_CONTROLLER_AXIS_LEFTY, 0), KeyEvent(SDL_KEYDOWN, SDLK_F13),
        ControllerButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)},
       [&] {
         in.SetStick({0, 0}), in.SetGamepadButton(GamepadButton::A, false);
       }},
      {{KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), KeyEvent(SDL_KEYDOWN, SDLK_RETURN),
        KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE), KeyEvent(SDL_KEYDOWN, SDLK_SPACE)},
       [&] {
         for (Key k : {Key::Escape, Key::Return, Key::Backspace, Key::Space}) in.PressKey(k);
       }},
  };
  int n = 0;
  for (Frame& f : frames) {
    for (const SDL_Event& e : f.sdl) SdlInput::Translate(&e, viaSdl);
    f.inject();
    sdlWorld.Step(1.0 / 60);
    injectedWorld.Step(1.0 / 60);
    EXPECT_TRUE(Take(viaSdl) == Take(viaInjector)) << "frame " << n;
    ++n;
  }
  EXPECT_TRUE(viaSdl.GetKey(Key::Escape));
  EXPECT_EQ(viaSdl.pointerPosition(), (Vec2{360, 640}));
}

TEST(InputTest, UnknownSdlEventsPushNothing) {
  World world;
  Input& input = Input::Of(world);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event right = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  right.button.button = SDL_BUTTON_RIGHT;
  SDL_Event fromTouch = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  fromTouch.button.which = SDL_TOUCH_MOUSEID;  // the finger events carry touches already
  EXPECT_EQ(SdlInput::Translate(&quit, input), 0);
  EXPECT_EQ(SdlInput::Translate(&right, input), 0);
  EXPECT_EQ(SdlInput::Translate(&fromTouch, input), 0);
  EXPECT_EQ(SdlInput::Translate(nullptr, input), 0);
}

TEST(InputTest, GamepadSubsystemStartsWithoutADisplay) {
  EXPECT_TRUE(SdlInput::InitGamepads());
  EXPECT_TRUE(SdlInput::InitGamepads());  // a second start is harmless
  SdlInput::ShutdownGamepads();
}

TEST(InputTest, WindowResizeSetsTheScreenSize) {
  World world;
  Input& input = Input::Of(world);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 1080;
  e.window.data2 = 1920;
  SdlInput::Translate(&e, input);
  world.Step(1.0 / 60);
  EXPECT_EQ(input.screenSize(), (Vec2{1080, 1920}));
}

TEST(InputTest, ALetterboxedWindowMapsPointersIntoTheGameAndIgnoresPressesOnTheBars) {
  World world;
  Input& input = Input::Of(world);
  // A 1920 x 1080 window showing the game in a 501 x 1080 column at x 709, as the renderer
  // sets it.
  input.screenArea(ScreenArea::Fit(1920, 1080, 1248.0f / 2688.0f));
  Camera::SetScreenSize(world, 501, 1080);
  using T = InputEvent::Type;
  struct Frame {
    std::vector<SDL_Event> sdl;
    std::vector<std::pair<T, Vec2>> seen;
  } frames[] = {
      // A click on the left bar and its release: nothing.
      {{MouseButton(SDL_MOUSEBUTTONDOWN, 100, 540), MouseButton(SDL_MOUSEBUTTONUP, 100, 540)}, {}},
      // A press in the middle, dragged out over the right bar: the drag goes on, released there.
      {{MouseButton(SDL_MOUSEBUTTONDOWN, 960, 540), MouseMotion(1500, 200)},
       {{T::PointerDown, {251, 540}}, {T::PointerMove, {791, 880}}}},
      {{MouseButton(SDL_MOUSEBUTTONUP, 1500, 200)}, {{T::PointerUp, {791, 880}}}},
      // A finger on the right bar is no pointer; a second finger in the game is.
      {{Finger(SDL_FINGERDOWN, 4, 0.9f, 0.5f), Finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f)},
       {{T::PointerDown, {251, 810}}}},
      {{Finger(SDL_FINGERUP, 4, 0.9f, 0.5f), Finger(SDL_FINGERUP, 5, 0.5f, 0.5f)},
       {{T::PointerUp, {251, 540}}}},
  };
  int n = 0;
  for (Frame& f : frames) {
    for (const SDL_Event& e : f.sdl) SdlInput::Translate(&e, input);
    world.Step(1.0 / 60);
    std::vector<std::pair<T, Vec2>> seen;
    for (const InputEvent& e : input.pointerEvents()) seen.emplace_back(e.type, e.position);
    EXPECT_EQ(seen, f.seen) << "frame " << n++;
  }
  // The renderer sizes the screen to the game's column; a window resize leaves it to it.
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 1600;
  resize.window.data2 = 900;
  EXPECT_EQ(SdlInput::Translate(&resize, input), 0);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
