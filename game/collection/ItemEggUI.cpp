#include "game/collection/ItemEggUI.h"

#include <string>

#include "game/combat/Monster.h"
#include "game/core/Game.h"
#include "platform/core/World.h"

namespace Tarvio {

void ItemEggUI::SetEgg(Monster& monster) {
  if (Engine::Image* icon = iconEgg.Get()) icon->sprite(monster.iconEgg);
  if (Engine::TextBase* name = textName.Get()) {
    const Engine::GameObject* skin =
        monster.skinEvolution.empty() ? nullptr : monster.skinEvolution[0].Get();
    const Monster* first = skin ? skin->GetComponentInChildren<Monster>(true) : nullptr;
    name->text(first ? first->monsterName : monster.monsterName);
  }
  if (Engine::TextBase* count = textCount.Get()) count->text(std::to_string(price));
  monsterRef = &monster;
}

bool ItemEggUI::BuyEgg() {
  Game* game = Require(GAME, "Game", "buying an egg");
  Monster* monster = monsterRef.Get();
  // The template's fields may be older than the store: the record is read first, so that only
  // the unlock flag changes, and a monster already owned (a second click on a row on its way
  // out) is never charged again.
  if (monster) monster->LoadRecord();
  if (monster && monster->isUnlocked) return false;
  if (!game || !monster || price < 0 || game->Currency() < price) {
    PlayEffect("SelectBack", 1.0f, 1.0f);
    return false;
  }
  PlayEffect("Cash", 1.0f, 1.0f);
  PlayEffect("SelectOk", 1.0f, RandomPitch(0.8f, 1.2f));
  game->Currency(game->Currency() - price);
  monster->isUnlocked = true;
  monster->SaveMonster();
  onBuyEgg.Invoke();
  Engine::Destroy(&gameObject());
  return true;
}

void ItemEggUI::VisitFields(Engine::FieldVisitor& v) {
  v("iconEgg", iconEgg);
  v("textName", textName);
  v("textCount", textCount);
  v("price", price);
  v("monsterRef", monsterRef);
}

}  // namespace Tarvio
