/*
 * Collects typed text for the game and, on desktop, draws the overlay it is typed into. Opening
 * creates a shared entry that the backend fills from each frame's input while the caller polls it.
 * Closing only changes the entry's status; the overlay is taken down when OnFrameBegin next finds
 * it inactive, or when another keyboard is opened. Opening text, typing and line breaks all pass
 * through one filter, so the limit and the character rules hold for each of them.
 */
#include "platform/input/OnScreenKeyboard.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Tarvio::Engine {

namespace {

// Reads the length of a UTF-8 sequence from the high bits of its first byte: 0xC3 >> 5 is 0x6, so
// two bytes. The bytes after it are not looked at, which is why Type clamps the result to what is
// left.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte: taken alone, then dropped below
}

// Counts the bytes that do not continue a sequence, one per code point: "é" is C3 A9 and counts as
// one.
size_t CountCharacters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Number pads type digits and the signs of a number; every other kind takes any text.
bool Accepts(TouchScreenKeyboardType type, std::string_view ch) {
  switch (type) {
    case TouchScreenKeyboardType::NumberPad:
      return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
    case TouchScreenKeyboardType::DecimalPad:
      return ch.size() == 1 && ((ch[0] >= '0' && ch[0] <= '9') || ch[0] == '.' || ch[0] == '-');
    case TouchScreenKeyboardType::PhonePad:
      return ch.size() == 1 && std::string_view("0123456789+*#").find(ch[0]) != std::string::npos;
    default:
      return true;
  }
}

GameObject* MakeRect(World& world, GameObject& parent, const char* name, Vec2 anchorMin,
                 Vec2 anchorMax, Vec2 position, Vec2 size) {
  GameObject* go = world.CreateObject(name, &parent.transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin(anchorMin);
  rt->anchorMax(anchorMax);
  rt->anchoredPosition(position);
  rt->sizeDelta(size);
  return go;
}

Text* Label(World& world, GameObject& parent, const char* name, Color color) {
  GameObject* go = MakeRect(world, parent, name, {0, 0}, {1, 1}, {0, 0}, {-60, 0});
  auto* t = go->AddComponent<Text>();
  t->color(color);
  t->fontSize(64);
  t->raycastTarget(false);
  t->alignment(TextAnchor::MiddleLeft);
  return t;
}

}  // namespace

// ---- TouchScreenKeyboard ----

TouchScreenKeyboard::TouchScreenKeyboard(KeyboardOptions options) : options_(std::move(options)) {
  if (options_.characterLimit < 0) options_.characterLimit = 0;
  // The opening text obeys the same rules as typed text.
  std::string initial = std::move(options_.text);
  options_.text.clear();
  // Type works here because status_ starts as Visible and the options are already stored: with a
  // limit of 3, "hello" opens as "hel", and options_.text then keeps that shortened text.
  Type(initial);
  options_.text = text_;
}

std::string TouchScreenKeyboard::shownText() const {
  if (!options_.secure) return text_;
  return std::string(CountCharacters(text_), '*');
}

// Takes one sequence at a time and appends it whole or skips it, so "1a2" on a NumberPad adds
// "12"; only a full limit ends the loop early. A closed keyboard takes nothing, which keeps its
// result fixed.
void TouchScreenKeyboard::Type(std::string_view utf8) {
  if (!active()) return;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    std::string_view ch = utf8.substr(i, len);
    i += len;
    bool continuation = (static_cast<unsigned char>(ch[0]) & 0xC0) == 0x80;
    if (continuation) continue;
    if (!options_.multiline && (ch == "\n" || ch == "\r")) continue;
    if (static_cast<unsigned char>(ch[0]) < 0x20 && ch != "\n") continue;  // control characters
    if (!Accepts(options_.type, ch)) continue;
    if (options_.characterLimit > 0 &&
        CountCharacters(text_) >= static_cast<size_t>(options_.characterLimit))
      break;
    text_.append(ch);
  }
}

void TouchScreenKeyboard::Backspace() {
  if (!active() || text_.empty()) return;
  // Walks back over continuation bytes to the lead byte, so the whole character goes: for 61 C3
  // A9, cut moves from 2 to 1 and "a" remains.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
}

// The first close wins: a later call cannot change Done into Canceled, and passing Visible does
// not reopen the entry.
void TouchScreenKeyboard::Close(KeyboardStatus status) {
  if (active() && status != KeyboardStatus::Visible) status_ = status;
}

// ---- the desktop overlay ----

void OverlayKeyboardBackend::Show(World& world, const std::shared_ptr<TouchScreenKeyboard>& k) {
  // Must come first: it destroys the overlay root_ still points to and resets keyboard_, which
  // would undo the assignment below.
  Hide(world);
  keyboard_ = k;
  GameObject* root = world.CreateObject("OnScreenKeyboard");
  root->AddComponent<RectTransform>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->referenceResolution({1248, 2688});
  scaler->matchWidthOrHeight(0.5f);
  root->AddComponent<Canvas>()->sortingOrder(kSortingOrder);
  root_ = root;

  // The dimmed screen takes every click, so nothing below reacts while the keyboard is up.
  GameObject* dim = MakeRect(world, *root, "Dim", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  dim->AddComponent<Image>()->color({0, 0, 0, 0.6f});

  GameObject* panel = MakeRect(world, *dim, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {1100, 420});
  auto* panelImage = panel->AddComponent<Image>();
  panelImage->sprite("Sprites/RoundedRect");
  panelImage->color({0.16f, 0.17f, 0.22f, 0.98f});

  GameObject* field = MakeRect(world, *panel, "Field", {0.5f, 1}, {0.5f, 1}, {0, -110}, {1020, 140});
  auto* fieldImage = field->AddComponent<Image>();
  fieldImage->sprite("Sprites/RoundedRect");
  fieldImage->color({0.95f, 0.95f, 0.97f, 1});
  fieldImage->raycastTarget(false);
  placeholder_ = Label(world, *field, "Placeholder", {0.45f, 0.45f, 0.5f, 1});
  shown_ = Label(world, *field, "Text", {0.05f, 0.05f, 0.08f, 1});

  auto makeButton = [&](const char* name, float x, Color color, const char* icon,
                        KeyboardStatus closeWith) {
    GameObject* b = MakeRect(world, *panel, name, {0.5f, 0}, {0.5f, 0}, {x, 100}, {300, 130});
    auto* image = b->AddComponent<Image>();
    image->sprite("Sprites/RoundedRect");
    image->color(color);
    auto* button = b->AddComponent<Button>();
    button->targetGraphic(image);
    GameObject* i = MakeRect(world, *b, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, 90});
    auto* iconImage = i->AddComponent<Image>();
    iconImage->sprite(icon);
    iconImage->raycastTarget(false);
    // The listener holds the entry weakly, so a button does not keep a finished entry alive. A
    // click only sets the status, which leaves the overlay standing until OnFrameBegin, outside
    // the button's own callback.
    std::weak_ptr<TouchScreenKeyboard> weak = k;
    button->onClick().AddListener([weak, closeWith] {
      if (auto kb = weak.lock()) kb->Close(closeWith);
    });
  };
  makeButton("bCancel", -200, {0.75f, 0.28f, 0.25f, 1}, "Sprites/Cross", KeyboardStatus::Canceled);
  makeButton("bOk", 200, {0.28f, 0.68f, 0.33f, 1}, "Sprites/Check", KeyboardStatus::Done);
  Refresh(*k);
}

void OverlayKeyboardBackend::Update(World& world, TouchScreenKeyboard& keyboard) {
  Input& input = Input::Of(world);
  input.Update();  // this frame's typing, whatever the order of the systems
  // Typing is applied before the keys, whatever their order within the frame: "ab" with Backspace
  // leaves "a", and text that arrives with Return is still part of the result.
  keyboard.Type(input.inputString());
  if (input.GetKeyDown(Key::Backspace)) keyboard.Backspace();
  if (input.GetKeyDown(Key::Return)) {
    if (keyboard.options().multiline)
      keyboard.Type("\n");
    else
      keyboard.Close(KeyboardStatus::Done);
  }
  if (input.GetKeyDown(Key::Escape)) keyboard.Close(KeyboardStatus::Canceled);
  Refresh(keyboard);
}

void OverlayKeyboardBackend::Refresh(TouchScreenKeyboard& keyboard) {
  if (Text* t = shown_.Get()) t->text(keyboard.shownText());
  if (Text* p = placeholder_.Get()) {
    p->text(keyboard.options().textPlaceholder);
    p->gameObject().SetActive(keyboard.text().empty());
  }
}

GameObject* OverlayKeyboardBackend::root() const {
  return root_.Get();
}

void OverlayKeyboardBackend::Hide(World& world) {
  if (GameObject* root = root_.Get()) world.Destroy(root);
  root_ = nullptr;
  shown_ = nullptr;
  placeholder_ = nullptr;
  keyboard_.reset();
}

// ---- OnScreenKeyboard ----

OnScreenKeyboard& OnScreenKeyboard::Of(World& world) {
  return world.GetOrAddSystem<OnScreenKeyboard>(world);
}

OnScreenKeyboard::OnScreenKeyboard(World& world, std::unique_ptr<KeyboardBackend> backend)
    : world_(&world),
      backend_(backend ? std::move(backend) : std::make_unique<OverlayKeyboardBackend>()) {}

OnScreenKeyboard::~OnScreenKeyboard() = default;

std::shared_ptr<TouchScreenKeyboard> OnScreenKeyboard::Open(KeyboardOptions options) {
  // An entry that a button has already closed can still be here; Close then leaves its Done or
  // Canceled alone, and only a visible one becomes LostFocus.
  if (current_) {
    current_->Close(KeyboardStatus::LostFocus);
    backend_->Hide(*world_);
  }
  current_ = std::make_shared<TouchScreenKeyboard>(std::move(options));
  backend_->Show(*world_, current_);
  return current_;
}

TouchScreenKeyboard* OnScreenKeyboard::current() const {
  return current_ && current_->active() ? current_.get() : nullptr;
}

void OnScreenKeyboard::OnFrameBegin(World& world) {
  if (!current_) return;
  // Update may close the entry, so the status is tested again below and the overlay goes in the
  // same frame. The caller's shared pointer keeps the text and status readable after the reset.
  if (current_->active()) backend_->Update(world, *current_);
  // A keyboard closed by a click last frame or by a key now goes away.
  if (!current_->active()) {
    backend_->Hide(world);
    current_.reset();
  }
}

}  // namespace Tarvio::Engine
