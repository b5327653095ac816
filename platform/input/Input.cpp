#include "platform/input/Input.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

Input& Input::Of(World& world) {
  return world.GetOrAddSystem<Input>(world);
}

void Input::Push(InputEvent event) {
  queue_.push_back(std::move(event));
}

Vec2 Input::screenSize() const {
  const CameraRegistry& cameras = CameraRegistry::Of(*world_);
  return {static_cast<float>(cameras.screenWidth()), static_cast<float>(cameras.screenHeight())};
}

bool Input::anyKeyDown() const {
  return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; });
}

void Input::Update() {
  int64_t frame = world_->time().frameCount;
  if (frame == updatedFrame_) return;
  updatedFrame_ = frame;

  down_.fill(false);
  up_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  typed_.clear();
  pointerDown_ = pointerUp_ = false;
  pointerEvents_.clear();

  // Swap out first: a handler of a later system may push while we are applying.
  std::vector<InputEvent> events;
  events.swap(queue_);
  for (const InputEvent& e : events) Apply(e);
}

namespace {
// One press or release of button `i` in a held / down-this-frame / up-this-frame triple. Key
// repeat sends more downs for a held button; only the first one is a press.
template <class Bits>
void Press(Bits& held, Bits& down, Bits& up, size_t i, bool isDown) {
  if (isDown && !held[i]) down[i] = true;
  if (!isDown && held[i]) up[i] = true;
  held[i] = isDown;
}
}  // namespace

void Input::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: {
      if (e.key == Key::None || e.key >= Key::Count) return;
      Press(held_, down_, up_, static_cast<size_t>(e.key), e.type == T::KeyDown);
      return;
    }
    case T::PointerDown:
      if (pointerHeld_) return;  // a second finger: one primary pointer only
      pointerHeld_ = pointerDown_ = true;
      pointerPosition_ = e.position;
      pointerEvents_.push_back(e);
      return;
    case T::PointerMove:
      if (e.position == pointerPosition_) return;
      pointerPosition_ = e.position;
      pointerEvents_.push_back(e);
      return;
    case T::PointerUp:
      if (!pointerHeld_) return;
      pointerHeld_ = false;
      pointerUp_ = true;
      pointerPosition_ = e.position;
      pointerEvents_.push_back(e);
      return;
    case T::Text:
      typed_ += e.text;
      return;
    case T::GamepadAxis:
      if (e.axis >= GamepadAxis::Count) return;
      axes_[static_cast<size_t>(e.axis)] = Mathf::Clamp(e.value, -1.0f, 1.0f);
      return;
    case T::GamepadButtonDown:
    case T::GamepadButtonUp: {
      if (e.button >= GamepadButton::Count) return;
      Press(padHeld_, padDown_, padUp_, static_cast<size_t>(e.button),
            e.type == T::GamepadButtonDown);
      return;
    }
    case T::GamepadAdded:
      ++gamepads_;
      return;
    case T::GamepadRemoved:
      if (gamepads_ > 0) --gamepads_;
      if (gamepads_ == 0) {
        // A pulled controller must not leave the player walking or a button held.
        axes_.fill(0);
        for (size_t b = 0; b < kButtons; ++b) Press(padHeld_, padDown_, padUp_, b, false);
      }
      return;
    case T::ScreenResized:
      Camera::SetScreenSize(*world_, static_cast<int>(e.position.x),
                            static_cast<int>(e.position.y));
      return;
  }
}

void InputInjector::SetStick(Vec2 direction) {
  Vec2 d = Vec2::ClampMagnitude(direction, 1.0f);
  input_->Push(InputEvent::Axis(GamepadAxis::LeftX, d.x));
  input_->Push(InputEvent::Axis(GamepadAxis::LeftY, d.y));
}

}  // namespace Tarvio::Engine
