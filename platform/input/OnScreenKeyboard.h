#pragma once
// The on-screen keyboard: the game asks for text with a set of options and polls the keyboard it
// gets back until it is no longer active; its status then tells whether the player confirmed.
//
//   auto k = OnScreenKeyboard::Of(world).Open({.secure = true, .characterLimit = 16});
//   ... each frame: if (!k->active() && k->status() == KeyboardStatus::Done) Use(k->text());
//
// A phone build hands the options to the system keyboard through a KeyboardBackend. The desktop
// backend (the default) is an overlay drawn over the game on its own canvas: it takes the text
// typed through SDL's text input, Backspace removes a character, Return or its check button
// confirms, Escape or its cross button cancels. Secure input is shown as one '*' per character,
// the character limit counts characters (not bytes), and a multiline keyboard takes Return as a
// line break (only the check button confirms). Opening a keyboard while another is open closes
// the first one with LostFocus.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"

namespace Tarvio::Engine {

class World;
class GameObject;
class Text;

enum class TouchScreenKeyboardType : uint8_t {
  Default = 0,
  ASCIICapable = 1,
  NumbersAndPunctuation = 2,
  URL = 3,
  NumberPad = 4,
  PhonePad = 5,
  NamePhonePad = 6,
  EmailAddress = 7,
  Social = 8,
  Search = 9,
  DecimalPad = 10,
};

enum class KeyboardStatus : uint8_t { Visible, Done, Canceled, LostFocus };

struct KeyboardOptions {
  std::string text{};  // the text it opens with
  TouchScreenKeyboardType type = TouchScreenKeyboardType::Default;
  bool autocorrection = true;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
  std::string textPlaceholder{};
  int characterLimit = 0;  // 0: no limit
};

/// One opened keyboard. The backend that opened it changes it; the game only reads it.
class TouchScreenKeyboard {
 public:
  explicit TouchScreenKeyboard(KeyboardOptions options);

  bool active() const { return status_ == KeyboardStatus::Visible; }
  KeyboardStatus status() const { return status_; }
  const std::string& text() const { return text_; }
  const KeyboardOptions& options() const { return options_; }
  /// What a person sees of the text: '*' per character for secure input.
  std::string shownText() const;

  // ---- the backend's side ----
  /// Appends typed UTF-8 text, keeping the character limit (and, for number pads, digits only).
  void Type(std::string_view utf8);
  /// Removes the last character.
  void Backspace();
  void Close(KeyboardStatus status);

 private:
  KeyboardOptions options_;
  std::string text_;
  KeyboardStatus status_ = KeyboardStatus::Visible;
};

/// Shows and hides the keyboard on a platform.
class KeyboardBackend {
 public:
  virtual ~KeyboardBackend() = default;
  virtual void Show(World& world, const std::shared_ptr<TouchScreenKeyboard>& keyboard) = 0;
  /// Called once per frame while a keyboard is visible.
  virtual void Update(World& world, TouchScreenKeyboard& keyboard) = 0;
  virtual void Hide(World& world) = 0;
};

/// The desktop overlay: a dimmed screen, a panel with the text (or its placeholder) and two
/// buttons, on a canvas above every other; typing comes from Input.
class OverlayKeyboardBackend final : public KeyboardBackend {
 public:
  /// Canvas order of the overlay: above the game's canvases and the kit's windows.
  static constexpr int kSortingOrder = 30000;

  void Show(World& world, const std::shared_ptr<TouchScreenKeyboard>& keyboard) override;
  void Update(World& world, TouchScreenKeyboard& keyboard) override;
  void Hide(World& world) override;

  /// The overlay's root while shown (for tests and the window layer), else null.
  GameObject* root() const;

 private:
  void Refresh(TouchScreenKeyboard& keyboard);

  Ref<GameObject> root_;
  Ref<Text> shown_;        // shows the entry
  Ref<Text> placeholder_;  // shown while the entry is empty
  std::weak_ptr<TouchScreenKeyboard> keyboard_;
};

class OnScreenKeyboard final : public WorldSystem {
 public:
  /// The world's keyboard, added on first use with the desktop overlay.
  static OnScreenKeyboard& Of(World& world);
  explicit OnScreenKeyboard(World& world, std::unique_ptr<KeyboardBackend> backend = nullptr);
  ~OnScreenKeyboard() override;

  /// Opens a keyboard (closing an open one with LostFocus).
  std::shared_ptr<TouchScreenKeyboard> Open(KeyboardOptions options);
  /// The open keyboard, or null.
  TouchScreenKeyboard* current() const;
  KeyboardBackend& backend() { return *backend_; }

  void OnFrameBegin(World& world) override;

 private:
  World* world_;
  std::unique_ptr<KeyboardBackend> backend_;
  std::shared_ptr<TouchScreenKeyboard> current_;
};

}  // namespace Tarvio::Engine
