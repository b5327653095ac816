#include "kit/i18n/I18nElement.h"

#include "kit/core/KPManager.h"
#include "kit/i18n/I18nManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace Tarvio::Thornbell {

void I18nElement::OnCreate() {
  // A key given by the game before the element was created wins over the template's text.
  if (auto* text = gameObject().GetComponent<Engine::Text>()) {
    _text = text;
    if (!keyGiven_) _key = text->text();
  } else if (auto* rich = gameObject().GetComponent<Engine::TextLabel>()) {
    _textRich = rich;
    usingRichText = true;
    if (!keyGiven_) _key = rich->text();
  } else {
    Engine::Log::Error("Text component not found for translation");
    return;
  }
  if (!_key.empty()) UpdateText();  // an empty label waits for the key the game gives it
  if (KPManager* hub = kpManager())
    if (I18nManager* i18n = hub->i18nManager()) {
      i18n->AddElement(this);
      registered_ = true;
    }
}

void I18nElement::UpdateText() {
  KPManager* hub = kpManager();
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  if (!i18n) return;
  std::string shown = i18n->GetString(_key, &gameObject());
  if (usingRichText) {
    if (Engine::TextLabel* rich = _textRich.Get()) rich->text(std::move(shown));
  } else if (Engine::Text* text = _text.Get()) {
    text->text(std::move(shown));
  }
}

void I18nElement::SetKey(std::string key) {
  _key = std::move(key);
  keyGiven_ = true;
  if (!_text.Get() && !_textRich.Get()) {
    // Not created yet: write into the label now, OnCreate registers it later.
    if (auto* text = gameObject().GetComponent<Engine::Text>())
      _text = text;
    else if (auto* rich = gameObject().GetComponent<Engine::TextLabel>()) {
      _textRich = rich;
      usingRichText = true;
    }
  }
  UpdateText();
}

void I18nElement::OnDestroyNotQuitting() {
  if (!registered_) return;
  if (KPManager* hub = kpManager())
    if (I18nManager* i18n = hub->i18nManager()) i18n->DelElement(this);
  registered_ = false;
}

}  // namespace Tarvio::Thornbell
