/*
 * Counts the level's Gold and XP up on screen. OnEnable starts both figures at 0, and OnUpdate
 * moves them toward the totals held by Game and rewrites the texts. Unscaled time keeps the count
 * running when game time stands still.
 */
#include "game/core/LevelGains.h"

#include <algorithm>
#include <string>

#include "game/core/Game.h"
#include "platform/core/World.h"

namespace Tarvio {

void LevelGains::VisitFields(Engine::FieldVisitor& v) {
  v("textGold", textGold);
  v("textXp", textXp);
  v("countSeconds", countSeconds);
}

void LevelGains::OnEnable() {
  gold_ = 0;
  xp_ = 0;
  Write();
}

void LevelGains::OnUpdate() {
  Game* game = GAME.Get();
  if (!game) return;
  // Each figure moves toward its target at a pace that gets there in countSeconds.
  const double dt = world().time().unscaledDeltaTime;
  auto step = [&](double& shown, int target) {
    // A target of 80 over 0.8 s gives 100 per second, so a 0.02 s frame adds 2. The rate is
    // recomputed each frame and speeds up when the target grows; the 0.05 floor avoids a division
    // by zero.
    double rate = std::max(1.0, static_cast<double>(target) / std::max(0.05f, countSeconds));
    shown = std::min<double>(target, shown + rate * dt);
    if (shown < 0) shown = target;
  };
  step(gold_, game->levelGold);
  step(xp_, game->levelXp);
  Write();
}

void LevelGains::Write() {
  if (Engine::TextBase* t = textGold.Get()) t->text("+" + std::to_string(shownGold()));
  if (Engine::TextBase* t = textXp.Get()) t->text("+" + std::to_string(shownXp()) + " XP");
}

}  // namespace Tarvio
