/*
 * Turns SDL events into InputEvents and pushes them onto an Input's queue, so nothing is applied
 * to the input state here. Translate takes one event per call and returns 1 if it pushed
 * something, 0 if it dropped the event. Between calls, one state shared by the whole process
 * remembers the finger acting as the pointer, a mouse press that began on a bar, and the open
 * controllers. Controllers are opened only while SDL's controller subsystem runs, so InitGamepads
 * comes before their events and ShutdownGamepads after them.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/input/Input.h"

namespace Tarvio::Engine::SdlInput {

namespace {

struct State {
  std::optional<SDL_FingerID> primaryFinger;
  // The mouse button went down on a bar beside the game's screen: its release is dropped too.
  bool pressOnBar = false;
  // Owns the open handles, keyed by instance id; each is closed on its removal event or in
  // ShutdownGamepads.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  bool startedSubsystem = false;
};

State& Shared() {
  static State state;
  return state;
}

Key KeyFor(SDL_Keycode sym) {
  // SDL numbers letters, digits and F1 to F12 in sequence, so the offset from the first one
  // carries over: SDLK_c is 2 past SDLK_a and gives Key::C. Key must therefore keep these three
  // runs unbroken and in the same order.
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;  // Android's back key
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    default:
      return Key::None;
  }
}

// SDL places its guide button between Back and Start, so a plain cast would shift the later
// buttons. Buttons without a counterpart here give nullopt, and Translate drops them.
std::optional<GamepadButton> ButtonFor(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return GamepadButton::DpadRight;
    default:
      return std::nullopt;
  }
}

// The triggers have no GamepadAxis, so their motion gives nullopt and is dropped.
std::optional<GamepadAxis> AxisFor(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return GamepadAxis::RightY;
    default:
      return std::nullopt;
  }
}

// SDL's axes run -32768..32767 with y pointing down; ours run -1..1 with y up.
float AxisValue(Sint16 raw, bool flip) {
  // The negative half of the range is one step longer, so each half has its own divisor: 32767
  // gives 1 and -32768 gives -1. With flip, a stick pushed fully up (raw -32768) becomes 1.
  float v = raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
  return flip ? -v : v;
}

// SDL windows put the origin top-left; the screen space of the UI and cameras is bottom-left,
// and starts where the game's screen starts in the window.
Vec2 FromWindow(const Input& input, float x, float y) {
  const ScreenArea& area = input.screenArea();
  if (area.known()) return area.FromWindow(x, y);
  return {x, input.screenSize().y - y};
}

// A press on a bar beside the game's screen hits nothing.
bool OnBar(const Input& input, float x, float y) {
  const ScreenArea& area = input.screenArea();
  return area.known() && !area.Contains(x, y);
}

}  // namespace

int Translate(const void* sdlEvent, Input& input) {
  if (!sdlEvent) return 0;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  State& s = Shared();
  using T = InputEvent::Type;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = KeyFor(e.key.keysym.sym);
      if (k == Key::None) return 0;
      // SDL repeats SDL_KEYDOWN while a key is held, and the repeats are pushed as well; telling
      // them from a first press is left to the code that applies the events.
      input.Push(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
      return 1;
    }
    case SDL_TEXTINPUT:
      if (e.text.text[0] == '\0') return 0;
      input.Push(InputEvent::Typed(e.text.text));
      return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as mouse events; the finger events below already carry them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return 0;
      const float wx = static_cast<float>(e.button.x), wy = static_cast<float>(e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // The press decides for the whole click. One that starts on a bar has its release dropped
        // even over the screen, so no PointerUp comes without a PointerDown; one that starts on
        // the screen sends its PointerUp even over a bar, so the pointer is not left held.
        s.pressOnBar = OnBar(input, wx, wy);
        if (s.pressOnBar) StaticReset::Register(&s.pressOnBar, [&s] { s.pressOnBar = false; });
      }
      if (s.pressOnBar) {
        if (e.type == SDL_MOUSEBUTTONUP) s.pressOnBar = false;
        return 0;
      }
      Vec2 p = FromWindow(input, wx, wy);
      input.Push(
          InputEvent::Pointer(e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp, p));
      return 1;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return 0;
      input.Push(InputEvent::Pointer(
          T::PointerMove,
          FromWindow(input, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
      return 1;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Fingers come normalised to the window.
      const ScreenArea& area = input.screenArea();
      // The scale is the whole window, bars included, because FromWindow takes the bar off
      // afterwards: in a 1920 wide window, 0.5 becomes 960, and 251 once a screen starting at 709
      // is subtracted.
      Vec2 window = area.known() ? Vec2{static_cast<float>(area.windowWidth),
                                        static_cast<float>(area.windowHeight)}
                                 : input.screenSize();
      const float wx = e.tfinger.x * window.x, wy = e.tfinger.y * window.y;
      // Only a finger that lands on the screen while no other is tracked becomes the pointer. A
      // second finger fails the id test below, and one that was already resting there does not
      // take over when the first lifts, since that needs a new SDL_FINGERDOWN.
      if (e.type == SDL_FINGERDOWN && !s.primaryFinger && !OnBar(input, wx, wy)) {
        s.primaryFinger = e.tfinger.fingerId;
        // A finger left down by one world must not hold the pointer of the next.
        StaticReset::Register(&s.primaryFinger, [&s] { s.primaryFinger.reset(); });
      }
      if (!s.primaryFinger || *s.primaryFinger != e.tfinger.fingerId) return 0;
      Vec2 p = FromWindow(input, wx, wy);
      T type = e.type == SDL_FINGERDOWN ? T::PointerDown
               : e.type == SDL_FINGERUP ? T::PointerUp
                                        : T::PointerMove;
      if (type == T::PointerUp) s.primaryFinger.reset();
      input.Push(InputEvent::Pointer(type, p));
      return 1;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto axis = AxisFor(e.caxis.axis);
      if (!axis) return 0;
      bool flip = *axis == GamepadAxis::LeftY || *axis == GamepadAxis::RightY;
      input.Push(InputEvent::Axis(*axis, AxisValue(e.caxis.value, flip)));
      return 1;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto b = ButtonFor(e.cbutton.button);
      if (!b) return 0;
      input.Push(InputEvent::Button(*b, e.type == SDL_CONTROLLERBUTTONDOWN));
      return 1;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event `which` is the device index; the controller is then known by its
      // instance id.
      if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
          if (s.controllers.count(id)) {
            SDL_GameControllerClose(c);  // already counted: drop the extra reference
            return 0;
          }
          s.controllers[id] = c;
        } else {
          Log::Warning(std::string("Gamepad could not be opened: ") + SDL_GetError());
        }
      }
      input.Push(InputEvent::Of(T::GamepadAdded));
      return 1;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      // Here `which` is the instance id, the key the map uses, and not a device index as in the
      // added event.
      auto it = s.controllers.find(e.cdevice.which);
      if (it != s.controllers.end()) {
        SDL_GameControllerClose(it->second);
        s.controllers.erase(it);
      }
      // Pushed even without a stored handle, just as GamepadAdded is pushed for a device that
      // could not be opened, so the two stay paired.
      input.Push(InputEvent::Of(T::GamepadRemoved));
      return 1;
    }
    case SDL_WINDOWEVENT:
      // With a known screen area the renderer sizes the screen (the game's part of the window).
      if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED || input.screenArea().known()) return 0;
      input.Push(InputEvent::Resized(
          {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)}));
      return 1;
    default:
      return 0;
  }
}

bool InitGamepads() {
  State& s = Shared();
  // A subsystem that already runs may belong to other code, so startedSubsystem stays as it is and
  // ShutdownGamepads stops only what was started here.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Gamepads unavailable: ") + SDL_GetError());
    return false;
  }
  s.startedSubsystem = true;
  return true;
}

void ShutdownGamepads() {
  State& s = Shared();
  // The handles must be closed while the subsystem still runs. No GamepadRemoved is pushed, so an
  // Input that was told of these gamepads does not learn from this call that they are gone.
  for (auto& [id, c] : s.controllers) SDL_GameControllerClose(c);
  s.controllers.clear();
  if (s.startedSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.startedSubsystem = false;
}

}  // namespace Tarvio::Engine::SdlInput
