/*
 * Holds a line of UTF-8 text, edits it from the frame's typed input while focused, and keeps a
 * label and a placeholder in step with it. Text changes go through Set, which cuts to the
 * character limit, stores, refreshes the visuals and then notifies if asked. Focus is recorded
 * both here and in UiSystem, so activating and deactivating update the two together. The helpers
 * at the top count and cut whole characters rather than bytes.
 */
#include "platform/ui/InputField.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine {

namespace {

// Length of the UTF-8 sequence starting with byte `b` (1 for stray continuation bytes, so bad
// text still advances).
size_t SequenceLength(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

size_t CountCharacters(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

// The first `limit` characters of `s`.
std::string CutTo(const std::string& s, size_t limit) {
  size_t i = 0, n = 0;
  while (i < s.size() && n < limit) {
    i += SequenceLength(static_cast<unsigned char>(s[i]));
    ++n;
  }
  // A sequence broken off at the end of the text can carry i past the size, hence the cap.
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace

void InputField::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v("text", text_);
  v("characterLimit", characterLimit_);
  v("contentType", contentType_);
  v("textComponent", textComponent_);
  v("placeholder", placeholder_);
}

void InputField::OnCreate() {
  // VisitFields exposes the limit without the setter's check, so a negative value is turned into 0
  // (no limit) here.
  if (characterLimit_ < 0) characterLimit_ = 0;
  // Applies the limit to the initial text and fills the label without raising an event.
  Set(text_, false);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::characterLimit(int n) {
  characterLimit_ = n < 0 ? 0 : n;
  Set(text_, true);
}

void InputField::textComponent(TextBase* t) {
  textComponent_ = Ref<TextBase>(t);
  Refresh();
}

void InputField::Set(std::string t, bool notify) {
  if (characterLimit_ > 0 && CountCharacters(t) > static_cast<size_t>(characterLimit_))
    t = CutTo(t, static_cast<size_t>(characterLimit_));
  bool changed = t != text_;
  text_ = std::move(t);
  Refresh();
  if (changed && notify) onValueChanged_.Invoke(text_);
}

void InputField::Refresh() {
  if (TextBase* label = textComponent_.Get()) label->text(text_);
  if (Graphic* p = placeholder_.Get()) p->enabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  UiSystem::Of(world()).Focus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before calling out, so a nested call from a listener returns at the guard and
  // onEndEdit is not raised twice for one edit.
  focused_ = false;
  UiSystem::Of(world()).Unfocus(this);
  onEndEdit_.Invoke(text_);
}

bool InputField::Accepts(char32_t c, const std::string& before) const {
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType_) {
    case ContentType::Standard:
      return true;
    case ContentType::IntegerNumber:
      // A minus is accepted only as the first character: "-5" can be typed, "5-" cannot.
      return (c >= '0' && c <= '9') || (c == '-' && before.empty());
    case ContentType::DecimalNumber:
      return (c >= '0' && c <= '9') || (c == '-' && before.empty()) ||
             (c == '.' && before.find('.') == std::string::npos);
  }
  return false;
}

void InputField::ProcessTyping(const Input& input) {
  if (!focused_) return;
  // Edits a copy, so a frame with several typed characters raises at most one onValueChanged.
  std::string next = text_;
  const std::string& typed = input.inputString();
  for (size_t i = 0; i < typed.size();) {
    size_t len = std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
    char32_t lead = static_cast<unsigned char>(typed[i]);
    // Counted again for each character, so the limit also covers what this frame has added: limit
    // 3, text "ab" and typed "cd" give "abc".
    bool fits =
        characterLimit_ == 0 || CountCharacters(next) < static_cast<size_t>(characterLimit_);
    // Number kinds take ASCII only; any other character is plain text.
    bool ok = len > 1 ? contentType_ == ContentType::Standard : Accepts(lead, next);
    if (fits && ok) next.append(typed, i, len);
    i += len;
  }
  if (input.GetKeyDown(Key::Backspace) && !next.empty()) {
    // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte, so a two-byte
    // character such as C3 A9 goes as a whole.
    size_t cut = next.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
    next.erase(cut);
  }
  Set(std::move(next), true);
  // Focus is tested again because an onValueChanged listener run by Set may already have ended the
  // edit.
  if (input.GetKeyDown(Key::Return) && focused_) {
    onSubmit_.Invoke(text_);
    DeactivateInputField();
  }
}

}  // namespace Tarvio::Engine
