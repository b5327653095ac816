/*
 * Drives the in-level screen's Back button, boss health bar and level-up visual. OnStart wires the
 * Back click, which goes home through an interstitial and saves the monster and its following egg,
 * and OnUpdate turns keys into that same click. OpenBossUI shows the bar, sets it without a slide
 * and hides Back; OnReset reverses the hiding and showing. Missing scene references are skipped or
 * reported, so one absent part does not stop the rest.
 */
#include "game/core/MenuGame.h"

#include <charconv>
#include <cmath>
#include <string>

#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/combat/PopupBonusUI.h"
#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/PlayerUI.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

constexpr float kBossSlideSeconds = 0.25f;

/// Shortest text that reads back as `v`; whole numbers without a decimal point.
std::string FloatText(float v) {
  // Whole values below 1e9 take the integer path, where the cast cannot overflow: 250.0f gives
  // "250", while 12.5f falls through to to_chars and gives "12.5".
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f)
    return std::to_string(static_cast<long long>(v));
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

void MenuGame::VisitFields(Engine::FieldVisitor& v) {
  v("bBack", bBack);
  v("playerUI", playerUI);
  v("popupBonusUI", popupBonusUI);
  v("levelUpTemplate", levelUpTemplate);
  v("UIBoss", UIBoss);
  v("sliderHPBoss", sliderHPBoss);
}

void MenuGame::OnStart() {
  if (Engine::Button* back = bBack.Get()) {
    back->onClick().AddListener([] {
      AdOffers::ShowInterstitial([] {
        if (Game* g = Require(GAME, "Game", "leaving the level")) g->state(Game::States::Home);
      });
      // With an ad on screen this saves while it shows; without one the state is already Home.
      Game* g = GAME.Get();
      if (!g || g->state() == Game::States::None) return;
      if (Player* p = Require(PLAYER, "Player", "saving the monster")) {
        p->SaveCurrentMonster();
        p->SaveCurrentFollowingEgg();
      }
    });
  }
}

void MenuGame::OnReset() {
  if (Engine::GameObject* boss = UIBoss.Get()) boss->SetActive(false);
  if (Engine::Button* back = bBack.Get()) back->gameObject().SetActive(true);
}

void MenuGame::OpenBossUI() {
  if (Engine::GameObject* boss = UIBoss.Get()) boss->SetActive(true);
  Game* g = Require(GAME, "Game", "the boss bar");
  // The boss is reached through the current map, so a null game, map or boss ends in the report
  // below, with the bar already visible.
  Map* map = g ? g->map.Get() : nullptr;
  if (MonsterBoss* boss = map ? map->monsterBoss.Get() : nullptr)
    UpdateSliderBoss(boss, true);
  else
    ReportMissing("Map.monsterBoss", "the boss bar");
  // A boss fight cannot be left.
  if (Engine::Button* back = bBack.Get()) back->gameObject().SetActive(false);
}

void MenuGame::UpdateSliderBoss(MonsterBoss* boss, bool instant) {
  if (!boss) return;
  Engine::Log::Info("Up bare " + FloatText(boss->hpMax()));
  Engine::Slider* slider = Require(sliderHPBoss, "MenuGame.sliderHPBoss", "the boss bar");
  if (!slider) return;
  // A slide still running from an earlier hit would keep writing its own values over the ones set
  // here, so it is stopped first.
  Engine::Tweens::KillTweensOf(*slider);
  slider->maxValue(boss->hpMax());
  if (instant)
    slider->value(boss->hp());
  else
    Engine::Tweens::ValueTo(*slider, boss->hp(), kBossSlideSeconds);
}

void MenuGame::LevelUp() {
  PlayEffect("LevelUp", 1.0f, 1.0f);
  Engine::GameObject* visual =
      Require(levelUpTemplate, "MenuGame.levelUpTemplate", "the level-up visual");
  Player* p = Require(PLAYER, "Player", "the level-up visual");
  // The template and the player are both needed; a missing map only means the visual gets no
  // parent.
  if (!visual || !p) return;
  Game* g = GAME.Get();
  Map* map = g ? g->map.Get() : nullptr;
  // Lies flat on the ground under the player; it goes with the map.
  Engine::Instantiate(*visual, p->transform().position() + Engine::Vec3{0, 1, 0},
                      FlatOnGround(), map ? &map->transform() : nullptr);
}

void MenuGame::OnUpdate() {
  Engine::Input& input = Engine::Input::Of(world());
  if (!input.GetKeyDown(Engine::Key::Escape) &&
      !input.GetGamepadButtonDown(Engine::GamepadButton::B) &&
      !input.GetGamepadButtonDown(Engine::GamepadButton::Back))
    return;
  Engine::Button* back = bBack.Get();
  // OpenBossUI hides the button, so this test also keeps the keys from leaving a boss fight.
  if (back && back->gameObject().activeInHierarchy()) back->Press();
}

}  // namespace Tarvio
