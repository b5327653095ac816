#pragma once
// The home screen's monster view: one monster of the collection on the stand of the current
// map, browsed with left and right arrows over the selectable monsters, with its name, level,
// hit points, evolution stars and progress, and the staged evolution. The chosen monster is
// saved as a collection index.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class Monster;
class EggSelectionUI;

class CharacterSelectionUI : public KPBehaviour {
  TARVIO_COMPONENT(CharacterSelectionUI)
 public:
  /// Raised after another monster was put on the stand.
  static inline Engine::Event<> onSwitchMonster;

  /// The instance now on the stand (or evolving); null before the first switch.
  Engine::Ref<Monster> currentMonster;
  Engine::Ref<EggSelectionUI> eggSelectionUI;
  Engine::Ref<Engine::TextBase> monsterName;
  Engine::Ref<Engine::TextBase> monsterLvl;
  Engine::Ref<Engine::TextBase> monsterHp;
  Engine::Ref<Engine::RectTransform> panelLevel;
  Engine::Ref<Engine::Slider> sliderHp;
  /// Star objects for monsters with two and three skins; each one's first child is its fill.
  std::vector<Engine::Ref<Engine::GameObject>> stars1Evolve;
  std::vector<Engine::Ref<Engine::GameObject>> stars2Evolve;
  Engine::Ref<Engine::Image> imgLockedMonster;
  Engine::Ref<Engine::Slider> sliderEvolve;
  Engine::Ref<Engine::TextBase> monsterEvolve;
  /// Button objects, shown and hidden by scaling between 0 and 1.
  Engine::Ref<Engine::GameObject> evolveButton;
  Engine::Ref<Engine::GameObject> boostXp;
  Engine::Ref<Engine::GameObject> evolvePanel;
  Engine::Ref<Engine::Image> blackScreen;
  /// The staging object; its first child holds the evolving monster.
  Engine::Ref<Engine::GameObject> mapEvolve;
  std::vector<Engine::Ref<Engine::GameObject>> hideWhenEvolve;
  Engine::Ref<Engine::GameObject> parentMonsterName;
  /// Collection indexes of the selectable monsters, in collection order.
  std::vector<int> monstersPos;
  /// Position of the shown monster in monstersPos.
  int currentMonsterIndex = 0;
  /// Prompts to buy potions, shown while the shown monster's HP is low.
  std::vector<Engine::Ref<Engine::GameObject>> potionsItemsToShop;
  /// The stand: the object named "TemplateMonster" inside the current map.
  Engine::Ref<Engine::Transform> _transformTemplateMonster;
  /// An evolution animation is running.
  bool isEvolve = false;
  Engine::Vec3 saveScaleToEvolve{1, 1, 1};
  /// The browsing buttons: previous, next, back to the monster the player plays.
  Engine::Ref<Engine::Button> bLeft;
  Engine::Ref<Engine::Button> bRight;
  Engine::Ref<Engine::Button> bMyMonster;

  /// The selection screen of the live home menu, or null.
  static CharacterSelectionUI* Current();

  virtual void Init();
  virtual void LoadMonsterOnTemplateMap();
  virtual void LeftSwitch();
  virtual void GoToLastMonsterPlayable();
  virtual void UpdateSliderHP(int value, bool instant);
  virtual void RightSwitch();
  /// Puts the collection template at `index` on the stand; -1 does nothing.
  virtual void SwitchMonster(int index);
  virtual void PlayCurrentMonster();
  virtual void UpdateUIMonster();
  virtual void CallEvolve();
  virtual void CallBoostXP();

  void ScanMonsters();
  void UpdateItems();
  void EvolveStars();
  void EvolveXP();
  void ChangeUIToEvolve();
  void BlackScreen();

  /// The collection index of the monster on the stand; -1 when none is shown.
  int shownIndex() const { return shownIndex_; }
  /// Whether the Evolve button is the one shown (at full scale or growing to it).
  bool evolveOffered() const;
  /// The player's monster and the following eggs that are copies of `source` take its record,
  /// so that none of them saves an older one over it.
  void ReloadCopiesOf(const Monster& source);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Engine::Routine EvolveSequence(int index);
  /// Position of the saved selection in monstersPos, falling back to the first playable
  /// monster (then the first one) when it is absent; -1 for an empty list.
  int SelectedPosition() const;
  /// After a rescan: currentMonsterIndex designates the shown monster again.
  void RelocateShown();
  void Browse(int step);
  void SetScale(Engine::GameObject* o, float s);
  void GrowButton(Engine::GameObject* wanted);

  int shownIndex_ = -1;
  Engine::Ref<Engine::GameObject> wantedButton_;
  Engine::Subscription evolveSubscription_;
  Engine::Subscription buyEggSubscription_;
};

/// The first-launch panel of the home menu: the starter buttons, each with its collection index
/// (a StarterButton on the button).
class SelectFirstMonster : public KPBehaviour {
  TARVIO_COMPONENT(SelectFirstMonster)
 public:
  /// Saves `index` as the selection and unlocks that monster at its first stage after the egg.
  /// Only the first call counts: a second tap while the panel shrinks picks nothing more.
  void ChoseMonster(int index);
  void HideSelectFirst(bool instant);

  void OnStart() override;
};

/// A starter button of the first-launch panel and the collection index it picks.
class StarterButton : public KPBehaviour {
  TARVIO_COMPONENT(StarterButton)
 public:
  int index = 0;

  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Tarvio
