#pragma once
// One entry of the settings window's language page: a flag that switches to its language.

#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace Tarvio::Engine {
class Button;
class Image;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class LangSelector : public Engine::Component {
  TARVIO_COMPONENT(LangSelector)
 public:
  /// Shows the flag of `lang`; a click sets the language, then runs `onChoose` (when set).
  void Init(const std::string& lang, std::function<void()> onChoose);
  const std::string& lang() const { return _lang; }

  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<Engine::Button> bLang;
  Engine::Ref<Engine::Image> icon;

 private:
  std::string _lang;
};

}  // namespace Tarvio::Thornbell
