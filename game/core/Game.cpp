#include "game/core/Game.h"

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/ResourcesManager.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencyTextBehaviour.h"
#include "kit/core/KPManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Tarvio {

namespace {
constexpr int kGoldFloor = 500;
// The repeat window of the result sound and haptic: a second play inside it is dropped.
constexpr float kRepeatWindow = 0.03f;
}  // namespace

std::string_view Game::StateName(States s) {
  switch (s) {
    case States::None:
      return "None";
    case States::Home:
      return "Home";
    case States::Playing:
      return "Playing";
    case States::Lose:
      return "Lose";
    case States::Win:
      return "Win";
    case States::Bonus:
      return "Bonus";
  }
  return "?";
}

void Game::VisitFields(Engine::FieldVisitor& v) {
  v("menuGame", menuGame);
  v("menuHome", menuHome);
  v("menuLose", menuLose);
  v("menuWin", menuWin);
  v("currencyManager", currencyManager);
}

void Game::OnCreate() {
  KPBehaviour::OnCreate();
  monsterCollection = gameObject().GetComponent<MonsterCollection>();
  // Applied at every launch: nobody starts a session with less than the floor.
  if (currencyManager) {
    if (Currency() <= kGoldFloor) Currency(kGoldFloor);
  } else {
    ReportMissing("Game.currencyManager", "the Gold floor");
  }
  if (CurrencyTextBehaviour::updateCurrencyText.subscriberCount() > 0)
    CurrencyTextBehaviour::updateCurrencyText.Invoke();
}

void Game::OnStart() {
  state(States::Home);
}

int Game::Currency() const {
  CurrencyManager* m = currencyManager.Get();
  return m ? m->GetCurrency(CurrencyManager::CurrencyType::Gold) : 0;
}

void Game::Currency(int value) {
  if (CurrencyManager* m = Require(currencyManager, "Game.currencyManager", "a Gold change"))
    m->SetCurrency(CurrencyManager::CurrencyType::Gold, value);
}

void Game::AddGain(int& gain, int amount) {
  gain = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(gain) + amount, 0, INT32_MAX));
}

void Game::AddCurrency(int amount) {
  if (CurrencyManager* m = Require(currencyManager, "Game.currencyManager", "a Gold change"))
    m->AddCurrency(CurrencyManager::CurrencyType::Gold, amount);
}

void Game::state(States value) {
  if (value == state_) return;
  if (value == States::Playing && mapFailed_ && !map.Get()) {
    // The map template is missing or broken (its fault is in the log): a level without a map
    // would drop the player into the void, so stay at Home.
    Engine::Log::Error("[Game] No map for level " +
                       std::to_string(DATAMANAGER ? DATAMANAGER->GetLevel() : 0) +
                       ": the level is not entered");
    if (state_ != States::Home) state(States::Home);
    return;
  }
  States from = state_;
  state_ = value;
  Engine::Log::Info("[Game] State " + std::string(StateName(from)) + " -> " +
                    std::string(StateName(value)));
  onStateChanged.Invoke(value);

  Thornbell::KPManager* hub = KPMANAGER.Get();
  // The joystick steers only in play; on the menus it would sit over their buttons.
  for (Engine::Joystick* stick : gameObject().GetComponentsInChildren<Engine::Joystick>(true))
    stick->gameObject().SetActive(value == States::Playing);
  switch (value) {
    case States::Home:
      if (from == States::Lose) RevivePlayer();
      // Left with Back: the level ends without a result, so the next Play counts as a start.
      if (from == States::Playing && hub) hub->OnGameLeft();
      HideAllMenus();
      ShowMenu(menuHome.Get(), "Game.menuHome");
      if (Cam* rig = Require(CAM, "Cam", "the home camera")) rig->SwitchCamHome();
      onReset.Invoke();
      break;
    case States::Playing:
      if (from != States::Lose) levelGold = levelXp = 0;
      if (Require(KPMANAGER, "KPManager", "the level start report")) {
        if (DataManager* data = Require(DATAMANAGER, "DataManager", "the level start report"))
          hub->OnGameStarted(data->GetLevel());
      }
      HideAllMenus();
      ShowMenu(menuGame.Get(), "Game.menuGame");
      if (Cam* rig = Require(CAM, "Cam", "the player camera")) rig->SwitchCamPlayer();
      // The HUD shows the monster as it enters the level (after a restart, a loss or a
      // rewarded continue), not what it last showed.
      if (Player* p = PLAYER.Get()) {
        if (Monster* m = p->currentMonster.Get()) m->UpdateBar();
        // An attack cut short by the end of the last attempt (Back, a loss) never reached its
        // hit, which is what frees the spells: the attempt starts free to cast.
        p->OnAttack = false;
      }
      break;
    case States::Lose:
      SavePlayer();
      PlayEffect("Lose");
      if (Require(KPMANAGER, "KPManager", "the level end report")) hub->OnGameFinished(false);
      HideAllMenus();
      ShowMenu(menuLose.Get(), "Game.menuLose");
      break;
    case States::Win:
      SavePlayer();
      PlayEffect("Win");
      if (ResourcesManager* maps = Require(RESOURCESMANAGER, "ResourcesManager", "the map reset"))
        maps->mapLast(nullptr);
      if (Require(KPMANAGER, "KPManager", "the level end report")) hub->OnGameFinished(true);
      if (DataManager* data = Require(DATAMANAGER, "DataManager", "the level advance"))
        data->NextLevel();
      HideAllMenus();
      ShowMenu(menuWin.Get(), "Game.menuWin");
      break;
    case States::None:
    case States::Bonus:
      break;
  }
}

void Game::Win() {
  if (state_ != States::Playing) return;
  state(States::Win);
  HeavyImpact();
  // Falls inside the sound's repeat window, so one "Win" is heard.
  PlayEffect("Win");
}

void Game::Lose() {
  if (state_ != States::Playing) return;
  state(States::Lose);
  HeavyImpact();
  PlayEffect("Lose");
}

void Game::SavePlayer() {
  Player* p = Require(PLAYER, "Player", "saving the player's monster");
  if (!p) return;
  p->SaveCurrentMonster();
  p->SaveCurrentFollowingEgg();
}

void Game::HideAllMenus() {
  for (AMenu* menu : {static_cast<AMenu*>(menuHome.Get()), static_cast<AMenu*>(menuGame.Get()),
                      static_cast<AMenu*>(menuLose.Get()), static_cast<AMenu*>(menuWin.Get())})
    if (menu) menu->Hide();
}

void Game::ShowMenu(AMenu* menu, std::string_view what) {
  if (menu)
    menu->Display();
  else
    ReportMissing(what, "showing the menu");
}

void Game::PlayEffect(std::string_view effect) {
  Thornbell::KPManager* hub = Require(KPMANAGER, "KPManager", "the result sound");
  if (!hub) return;
  if (Thornbell::SoundManager* sound = hub->soundManager())
    sound->PlayEffect(effect, 1.0f, std::string_view(), kRepeatWindow);
  else
    ReportMissing("KPManager.soundManager", "the result sound");
}

void Game::HeavyImpact() {
  Thornbell::KPManager* hub = Require(KPMANAGER, "KPManager", "the result haptic");
  if (!hub) return;
  if (Thornbell::VibrationManager* haptics = hub->vibrationManager())
    haptics->HeavyImpact(kRepeatWindow, "");
  else
    ReportMissing("KPManager.vibrationManager", "the result haptic");
}

}  // namespace Tarvio

namespace Tarvio {

void Game::OnReset() {
  // The old map goes at the end of this frame, taking its drops and effects with it.
  if (Map* live = map.Get()) Engine::Destroy(&live->gameObject());
  map = nullptr;
  mapFailed_ = false;
  ResourcesManager* maps = Require(RESOURCESMANAGER, "ResourcesManager", "building the map");
  if (!maps) return;
  Engine::GameObject* mapTemplate = maps->GetMap();
  mapFailed_ = true;  // until the copy below has its Map
  if (!mapTemplate) {
    Engine::Log::Error("[Game] No map template for level " +
                       std::to_string(DATAMANAGER ? DATAMANAGER->GetLevel() : 0) +
                       ": the level cannot be built");
    return;
  }
  Engine::GameObject* instance = Engine::Instantiate(*mapTemplate, &transform());
  if (!instance) {
    Engine::Log::Error("[Game] The map template " + mapTemplate->name() + " could not be copied");
    return;
  }
  map = instance->GetComponent<Map>();
  if (!map) Engine::Log::Error("[Game] The map template " + mapTemplate->name() + " has no Map");
  mapFailed_ = !map;
  PlacePlayerAtStart();
  // The stand of the new map shows the chosen monster.
  if (CharacterSelectionUI* selection = CharacterSelectionUI::Current()) selection->Init();
}

}  // namespace Tarvio

namespace Tarvio {

void Game::PlacePlayerAtStart() {
  Player* player = Require(PLAYER, "Player", "placing the player on the map");
  if (!player) return;
  // Wherever the last level ended (a long boss map's chest lies beyond the end of the next
  // map), the monster starts this one on the home stand.
  Map* live = map.Get();
  player->PlaceAt(live ? live->StartPosition() : transform().position());
}

void Game::RevivePlayer() {
  // A monster that died comes back with 1 hit point, in the session as after a restart.
  Player* player = PLAYER.Get();
  Monster* monster = player ? player->currentMonster.Get() : nullptr;
  // One that never read its record (hidden at home before it started) has nothing to revive.
  if (!monster || !monster->recordLoaded() || monster->hp() > 0) return;
  monster->hp(1);
  monster->SaveMonster();
}

}  // namespace Tarvio
