#pragma once
// A label that translates itself: its key is the text the label has in its template, shown in
// the current language when the element is created and again after every language change.
// It sits on the object of a plain UI text or, when there is none, of a rich-text label.
//
//   {"type": "Text", "text": "home_play"}, {"type": "I18nElement"}

#include <string>

#include "kit/core/BaseManager.h"

namespace Tarvio::Engine {
class Text;
class TextLabel;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class I18nElement : public BaseManager {
  TARVIO_COMPONENT(I18nElement)
 public:
  /// Writes the translation of the key into the label.
  void UpdateText();

  const std::string& key() const { return _key; }
  /// Gives the label another key and shows its translation (for labels whose text the code
  /// chooses, such as a state shown in words).
  void SetKey(std::string key);

  bool usingRichText = false;

  void OnCreate() override;
  void OnDestroyNotQuitting() override;

 private:
  std::string _key;
  Engine::Ref<Engine::Text> _text;
  Engine::Ref<Engine::TextLabel> _textRich;
  bool registered_ = false;
  bool keyGiven_ = false;
};

}  // namespace Tarvio::Thornbell
