#pragma once
// The egg controls under the home stand: which action buttons the shown monster offers, the
// links to the shop or to the eggs, the egg browser and the count of following eggs.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class Monster;
class CharacterSelectionUI;

class EggSelectionUI : public KPBehaviour {
  TARVIO_COMPONENT(EggSelectionUI)
 public:
  /// Collection indexes of the eggs, in collection order.
  std::vector<int> eggPos;
  /// Position in eggPos of the egg the browser showed last; -1 before the first.
  int currentEggIndex = -1;
  /// Shown when the player has no egg, has eggs none of which can hatch, can hatch one.
  Engine::Ref<Engine::GameObject> linkToShop;
  Engine::Ref<Engine::GameObject> linkToEggs;
  Engine::Ref<Engine::GameObject> linkToEggsEvolve;
  Engine::Ref<Engine::Button> buyEggButton;
  Engine::Ref<Engine::Button> eggButton;
  Engine::Ref<Engine::Button> eggButtonUnequip;
  Engine::Ref<Engine::Button> trainButton;
  Engine::Ref<Engine::Button> buyMonsterButton;
  Engine::Ref<Engine::Button> playButton;
  Engine::Ref<Engine::TextBase> eggCounter;
  /// The selection screen these controls belong to.
  Engine::Ref<CharacterSelectionUI> characterSelectionUI;

  void ScanEggs();
  /// Shows exactly the action buttons that fit `shown`.
  void CheckEggs(Monster* shown);
  void EquipEggToPlayer();
  void UnequipEggToPlayer();
  /// The egg browser: puts the next egg on the stand.
  void ShowUnequipEgg();
  void UpdateEggCounter();

  /// Whether an egg of the last scan can hatch now.
  bool anyReady() const { return anyReady_; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool anyReady_ = false;
  Engine::Subscription buyEggSubscription_;
};

/// A follower slot of the player: closes on the player whenever it is farther than
/// followDistance.
class Follower : public KPBehaviour {
  TARVIO_COMPONENT(Follower)
 public:
  Engine::Ref<Engine::Transform> target;
  float followDistance = 1.5f;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace Tarvio
