#pragma once
// A line of text the player types into. A click focuses it; while focused it takes the text
// typed this frame (Input::inputString), Backspace removes the last character, and Return
// submits: onSubmit then onEndEdit, and the focus goes. A click elsewhere ends the edit
// (onEndEdit). characterLimit counts characters (not bytes); 0 is no limit, and text set by the
// game is cut to the limit too. onValueChanged runs on every real change of the text.

#include <cstdint>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Tarvio::Engine {

class Input;

class InputField : public Selectable {
  TARVIO_COMPONENT(InputField)
 public:
  enum class ContentType : uint8_t { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };

  const std::string& text() const { return text_; }
  void text(std::string t) { Set(std::move(t), true); }
  void SetTextWithoutNotify(std::string t) { Set(std::move(t), false); }
  int characterLimit() const { return characterLimit_; }
  void characterLimit(int n);
  /// Number kinds refuse typed characters that cannot be part of a number.
  ContentType contentType() const { return contentType_; }
  void contentType(ContentType c) { contentType_ = c; }
  /// The label that shows the text (it is kept in step with text()).
  TextBase* textComponent() const { return textComponent_.Get(); }
  void textComponent(TextBase* t);
  /// Shown while the text is empty.
  Graphic* placeholder() const { return placeholder_.Get(); }
  void placeholder(Graphic* g) { placeholder_ = Ref<Graphic>(g); }

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  /// Ends the edit: onEndEdit with the text, when it was focused.
  void DeactivateInputField();

  UiEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
  UiEvent<const std::string&>& onEndEdit() { return onEndEdit_; }
  UiEvent<const std::string&>& onSubmit() { return onSubmit_; }

  /// Applies this frame's typing when focused; UiSystem calls it once per frame.
  void ProcessTyping(const Input& input);

  void OnPointerClick(const PointerEventData&) override { ActivateInputField(); }

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnDisable() override;

 private:
  void Set(std::string t, bool notify);
  void Refresh();
  bool Accepts(char32_t c, const std::string& before) const;

  std::string text_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  Ref<TextBase> textComponent_;
  Ref<Graphic> placeholder_;
  bool focused_ = false;
  UiEvent<const std::string&> onValueChanged_;
  UiEvent<const std::string&> onEndEdit_;
  UiEvent<const std::string&> onSubmit_;
};

}  // namespace Tarvio::Engine
