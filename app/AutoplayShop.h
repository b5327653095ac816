#pragma once
// The bot's shopping at Home after a win: it uses a potion on a badly hurt monster (buying one
// first when none is in stock), and buys the cheapest egg it can afford while it holds fewer
// than two. Every action is a click on the screen a person would use; each purchase prints one
// line ("buy egg Emberpup 1500 gold 2310").

#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/input/Input.h"

namespace Tarvio {
class ItemBehaviourBase;
class Monster;
}  // namespace Tarvio

namespace Tarvio::Engine {
class Button;
class World;
}  // namespace Tarvio::Engine

namespace Tarvio::App {

class ShopBot {
 public:
  ShopBot(Engine::World& world, Engine::InputInjector& input) : world_(world), input_(input) {}

  /// A level just ended: the next visit Home goes shopping once. After a win it also buys
  /// eggs; after a loss it only heals (a monster back at 1 HP needs a potion to fight on).
  void Arm(bool eggs = true);
  /// At Home, once the menu has settled: makes the next shopping click when one is due. True
  /// while the round is not over, so that the caller holds back Play.
  bool Step();

 private:
  bool Click(Engine::Button* b);
  /// Prints the purchase or use the last click made, once the game shows it.
  void Confirm();

  Engine::World& world_;
  Engine::InputInjector& input_;
  bool armed_ = false;
  bool eggs_ = true;
  int64_t nextClickFrame_ = 0;
  int clicks_ = 0;
  // What the last click should have done, checked on the next step.
  enum class Pending { None, BuyPotion, UsePotion, BuyEgg } pending_ = Pending::None;
  Engine::Ref<ItemBehaviourBase> pendingItem_;
  Engine::Ref<Monster> pendingEgg_;
  int pendingBefore_ = 0;
  int pendingPrice_ = 0;
};

}  // namespace Tarvio::App
