/*
 * Turns what a played session shows into at most one failure text. Broken rules come in two ways:
 * a log sink hears errors and unknown sprites as they are logged, and AfterFrame looks at the game
 * once per call. AfterFrame follows state changes to time each attempt and hands over to
 * CheckPlaying while a level is played. Both ways end in Fail, and the owner polls failed() to
 * learn of it.
 */
#include "app/PlayCheck.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/PlayerUI.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"

namespace Tarvio::App {

namespace {

using States = Game::States;

// The monster stands on the ground at y = 0; a little bounce from a hit or a step is fine.
constexpr float kLowest = -0.5f;
constexpr float kHighest = 2.0f;
// How far past the ground's edge still counts as on the map (the walls are a unit thick).
constexpr float kEdgeSlack = 1.0f;

// Takes three values whatever the format uses: printf ignores surplus arguments, so callers with
// one number pass zeros. Text beyond 127 characters is cut off.
std::string Fmt(const char* format, double a, double b, double c) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

}  // namespace

PlayCheck::PlayCheck(Engine::World& world, PlayCheckConfig config)
    : world_(world), config_(config) {
  // The sink holds this, hence the removal in the destructor.
  sink_ = Engine::Log::AddSink([this](const Engine::LogLine& line) {
    if (line.level == Engine::LogLevel::Error)
      Fail("no error is logged", line.text);
    else if (line.text.find("Unknown sprite") != std::string::npos)
      Fail("every picture exists", line.text);
  });
}

PlayCheck::~PlayCheck() {
  Engine::Log::RemoveSink(sink_);
}

void PlayCheck::Fail(std::string rule, std::string detail) {
  // The first broken rule wins, so later troubles that follow from it cannot hide the cause.
  if (failed()) return;
  failure_ = "check failed: " + rule + ": " + detail;
}

void PlayCheck::AfterFrame() {
  if (failed()) return;
  Game* game = KPBehaviour::GAME.Get();
  if (!game) return;
  const double now = world_.time().time;
  const int state = static_cast<int>(game->state());
  if (state != lastState_) {
    // A rewarded continue goes on with the attempt; anything else into Playing starts one.
    if (game->state() == States::Playing && lastState_ != static_cast<int>(States::Lose)) {
      // Coming from Lose, the old start time stands: an attempt begun at 10 s, lost at 70 s and
      // continued at 80 s still fails after 130 s with a limit of 120. The HP check is skipped
      // then too. With lastState_ at -1, a first look that finds Playing counts as a start.
      attemptStart_ = now;
      Player* player = KPBehaviour::PLAYER.Get();
      Monster* monster = player ? player->currentMonster.Get() : nullptr;
      // A missing monster passes here; CheckPlaying reports it in the same frame.
      if (monster && monster->hp() < 1)
        Fail("a level starts with at least 1 HP", "the monster has " +
                                                       std::to_string(monster->hp()) + " HP");
    }
    lastState_ = state;
  }
  if (game->state() == States::Playing) CheckPlaying();
}

void PlayCheck::CheckPlaying() {
  Game* game = KPBehaviour::GAME.Get();
  const double now = world_.time().time;
  if (now - attemptStart_ > config_.attemptLimit) {
    Fail("a level attempt lasts at most " + std::to_string(static_cast<int>(config_.attemptLimit)) +
             " s",
         Fmt("%.1f s of game time so far", now - attemptStart_, 0, 0));
    return;
  }
  Player* player = KPBehaviour::PLAYER.Get();
  Monster* monster = player ? player->currentMonster.Get() : nullptr;
  if (!monster) {
    Fail("the player's monster is in play", "there is none");
    return;
  }

  // On the ground, inside the live map's ground.
  const Engine::Vec3 at = player->transform().position();
  if (at.y < kLowest || at.y > kHighest) {
    Fail("the monster is on the ground", Fmt("it is at (%.2f, %.2f, %.2f)", at.x, at.y, at.z));
    return;
  }
  Map* map = game->map.Get();
  if (!map) {
    Fail("the monster is on the map", "no map is live");
    return;
  }
  // Just the first child named "Ground" counts, and one without a box collider leaves the position
  // unchecked.
  for (Engine::Transform* child : map->transform().children()) {
    if (child->gameObject().name() != "Ground") continue;
    auto* box = child->gameObject().GetComponent<Engine::BoxCollider>();
    if (!box) break;
    const Engine::Vec3 c = child->position() + box->center();
    const Engine::Vec3 half = box->size() * 0.5f;
    // With a ground centred on x = 0 and 20 wide, half.x is 10: x = 10.8 passes, x = 11.2 fails.
    if (std::fabs(at.x - c.x) > half.x + kEdgeSlack || std::fabs(at.z - c.z) > half.z + kEdgeSlack)
      Fail("the monster is on the map",
           Fmt("it is at (%.2f, %.2f, %.2f), off the ground", at.x, at.y, at.z));
    break;
  }
  if (failed()) return;

  // The HUD shows the monster's own numbers.
  MenuGame* menu = game->menuGame.Get();
  PlayerUI* hud = menu ? menu->playerUI.Get() : nullptr;
  // A HUD or text that isn't there breaks no rule; only a shown text that differs does.
  if (!hud) return;
  // Compared as whole strings, so the spacing must match the HUD's exactly, as in "35 / 80".
  const std::string hp = std::to_string(monster->hp()) + " / " + std::to_string(monster->hpMax());
  if (Engine::TextBase* text = hud->textHP.Get(); text && text->text() != hp) {
    Fail("the HUD's HP is the monster's", "shows \"" + text->text() + "\", the monster has \"" +
                                               hp + "\"");
    return;
  }
  const std::string level = "Lvl. " + std::to_string(monster->level());
  if (Engine::TextBase* text = hud->textXP.Get(); text && text->text() != level)
    Fail("the HUD's level is the monster's",
         "shows \"" + text->text() + "\", the monster is \"" + level + "\"");
}

}  // namespace Tarvio::App
