#pragma once
// Keyboard, pointer, typed text and gamepad state of one world, refreshed once per frame in
// OnFrameBegin from a queue of input events. Everything that produces input (the SDL backend, the
// injector that tests and the autoplay bot use) pushes the same InputEvent values into that
// queue, so "down this frame" means the same thing whatever the source, and stays stable for
// the whole frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up, as the UI
// and the camera use them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/input/ScreenArea.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class World;

enum class Key : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Delete,
  Up,
  Down,
  Left,
  Right,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

enum class GamepadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  LeftStick,
  RightStick,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, Count };

/// One thing that happened to an input device, in the units the state keeps.
struct InputEvent {
  enum class Type : uint8_t {
    KeyDown,
    KeyUp,
    PointerDown,  // position: where the press landed
    PointerMove,
    PointerUp,
    Text,         // text: UTF-8 typed characters
    GamepadAxis,  // axis, value in -1..1 (stick y up)
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadAdded,
    GamepadRemoved,
    ScreenResized,  // position: the new size in pixels (sets the cameras' screen size)
  };
  Type type = Type::KeyDown;
  Key key = Key::None;
  GamepadButton button = GamepadButton::A;
  GamepadAxis axis = GamepadAxis::LeftX;
  float value = 0;
  Vec2 position;
  std::string text;

  static InputEvent Of(Type t) {
    InputEvent e;
    e.type = t;
    return e;
  }
  static InputEvent KeyDown(Key k) { return WithKey(Type::KeyDown, k); }
  static InputEvent KeyUp(Key k) { return WithKey(Type::KeyUp, k); }
  static InputEvent Pointer(Type t, Vec2 p) {
    InputEvent e = Of(t);
    e.position = p;
    return e;
  }
  static InputEvent Typed(std::string s) {
    InputEvent e = Of(Type::Text);
    e.text = std::move(s);
    return e;
  }
  static InputEvent Axis(GamepadAxis a, float v) {
    InputEvent e = Of(Type::GamepadAxis);
    e.axis = a;
    e.value = v;
    return e;
  }
  static InputEvent Button(GamepadButton b, bool down) {
    InputEvent e = Of(down ? Type::GamepadButtonDown : Type::GamepadButtonUp);
    e.button = b;
    return e;
  }
  static InputEvent Resized(Vec2 size) { return Pointer(Type::ScreenResized, size); }

 private:
  static InputEvent WithKey(Type t, Key k) {
    InputEvent e = Of(t);
    e.key = k;
    return e;
  }
};

class Input final : public WorldSystem {
 public:
  explicit Input(World& world) : world_(&world) {}
  /// The world's input, added on first use.
  static Input& Of(World& world);

  /// Queues an event; it takes effect at the start of the next frame (or of this one, when the
  /// frame has not begun its input update yet).
  void Push(InputEvent event);
  /// Applies the queued events and starts a new "this frame". Runs once per frame from
  /// OnFrameBegin; a second call in the same frame does nothing, so systems that need fresh
  /// input can call it first whatever the system order.
  void Update();

  // ---- keys ----
  bool GetKey(Key k) const { return Bit(held_, k); }
  bool GetKeyDown(Key k) const { return Bit(down_, k); }
  bool GetKeyUp(Key k) const { return Bit(up_, k); }
  bool anyKeyDown() const;
  /// UTF-8 text typed this frame, in order.
  const std::string& inputString() const { return typed_; }

  // ---- primary pointer (mouse button or first finger) ----
  bool GetPointer() const { return pointerHeld_; }
  bool GetPointerDown() const { return pointerDown_; }
  bool GetPointerUp() const { return pointerUp_; }
  /// Where the pointer is now (the last position seen), in screen pixels.
  Vec2 pointerPosition() const { return pointerPosition_; }
  /// Every pointer event of this frame, in order: a press and release inside one frame are both
  /// kept, with their own positions.
  const std::vector<InputEvent>& pointerEvents() const { return pointerEvents_; }

  // ---- gamepad ----
  bool gamepadConnected() const { return gamepads_ > 0; }
  /// Left stick, each axis in -1..1, y up; raw, without a dead zone.
  Vec2 gamepadLeftStick() const { return {axes_[0], axes_[1]}; }
  float GetGamepadAxis(GamepadAxis a) const { return axes_[static_cast<size_t>(a)]; }
  bool GetGamepadButton(GamepadButton b) const { return BitB(padHeld_, b); }
  bool GetGamepadButtonDown(GamepadButton b) const { return BitB(padDown_, b); }
  bool GetGamepadButtonUp(GamepadButton b) const { return BitB(padUp_, b); }

  // ---- screen ----
  /// Screen size in pixels: the cameras' screen (Camera::SetScreenSize), which the window sets
  /// and which headless stays at the 1248 × 2688 reference.
  Vec2 screenSize() const;
  /// Where the game's screen lies in the window, which the window's pointer events are mapped
  /// through (set by the renderer; unknown without a window, when window pixels are screen
  /// pixels with y flipped).
  const ScreenArea& screenArea() const { return screenArea_; }
  void screenArea(const ScreenArea& area) { screenArea_ = area; }

  void OnFrameBegin(World&) override { Update(); }

 private:
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  static constexpr size_t kButtons = static_cast<size_t>(GamepadButton::Count);
  using KeyBits = std::array<bool, kKeys>;
  using ButtonBits = std::array<bool, kButtons>;
  static bool Bit(const KeyBits& b, Key k) { return b[static_cast<size_t>(k)]; }
  static bool BitB(const ButtonBits& b, GamepadButton k) { return b[static_cast<size_t>(k)]; }
  void Apply(const InputEvent& e);

  World* world_;
  std::vector<InputEvent> queue_;
  int64_t updatedFrame_ = -1;

  KeyBits held_{}, down_{}, up_{};
  std::string typed_;
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  Vec2 pointerPosition_;
  std::vector<InputEvent> pointerEvents_;
  int gamepads_ = 0;
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes_{};
  ButtonBits padHeld_{}, padDown_{}, padUp_{};
  ScreenArea screenArea_;
};

/// Presses and releases keys, moves the stick and clicks or drags at screen points through the
/// same queue a person's input takes. For tests and the autoplay bot.
class InputInjector {
 public:
  explicit InputInjector(Input& input) : input_(&input) {}
  explicit InputInjector(World& world) : input_(&Input::Of(world)) {}

  void PressKey(Key k) { input_->Push(InputEvent::KeyDown(k)); }
  void ReleaseKey(Key k) { input_->Push(InputEvent::KeyUp(k)); }
  /// Press and release in the same frame: GetKeyDown and GetKeyUp are both true for it.
  void TapKey(Key k) {
    PressKey(k);
    ReleaseKey(k);
  }
  void Type(std::string utf8) { input_->Push(InputEvent::Typed(std::move(utf8))); }

  void PointerDown(Vec2 screen) { Pointer(InputEvent::Type::PointerDown, screen); }
  void PointerMove(Vec2 screen) { Pointer(InputEvent::Type::PointerMove, screen); }
  void PointerUp(Vec2 screen) { Pointer(InputEvent::Type::PointerUp, screen); }
  /// Press and release at one point within one frame.
  void Click(Vec2 screen) {
    PointerDown(screen);
    PointerUp(screen);
  }

  /// Sets the left stick (clamped to the unit disc), as a gamepad's axis events would.
  void SetStick(Vec2 direction);
  void SetGamepadButton(GamepadButton b, bool down) { input_->Push(InputEvent::Button(b, down)); }

 private:
  void Pointer(InputEvent::Type t, Vec2 p) { input_->Push(InputEvent::Pointer(t, p)); }
  Input* input_;
};

}  // namespace Tarvio::Engine
