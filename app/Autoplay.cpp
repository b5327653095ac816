#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/combat/PopupBonusUI.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/PlayerUI.h"
#include "kit/ads/AdsManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::App {

using Engine::Vec2;
using Engine::Vec3;
using States = Game::States;

namespace {

// A menu is clicked once it has been on screen this long (its tweens and layout have settled),
// and a click that changed nothing is repeated after the same pause.
constexpr double kMenuPause = 0.5;
// The monster always runs; the bot keeps the stick this far out (the walk animation starts
// above 0.2).
constexpr float kStickLength = 0.95f;
// Cast ranges: enemies close to 3 units, the boss stands still behind its zone.
constexpr float kEnemyCastRange = 7.0f;
constexpr float kBossCastRange = 9.0f;
// A level left with Back is left this many seconds into play, before any boss fight.
constexpr double kBackAfter = 2.0;
// A player who put the phone down picks it up again after this long: a strong monster
// outlives the enemies' blows for minutes, and an attempt is meant to end within two.
constexpr double kStandStillFor = 90.0;

Engine::RectTransform* RectOf(Engine::Component* c) {
  return c ? c->gameObject().GetComponent<Engine::RectTransform>() : nullptr;
}

bool Clickable(Engine::Button* b) {
  return b && b->gameObject().activeInHierarchy() && b->interactable();
}

Vec3 Flat(Vec3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

std::string LevelResult::Line() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "level %d %s %.2f s gold %d monster_level %d%s%s", level,
                won ? "win" : (left ? "back" : "lose"), seconds, gold, monsterLevel,
                won ? " by " : "", won ? endedBy.c_str() : "");
  return buf;
}

Autoplay::Autoplay(Engine::World& world, AutoplayConfig config)
    : world_(world), config_(config), input_(world) {}

void Autoplay::GiveUp(std::string why) {
  ReleaseStick();
  reason_ = std::move(why);
  outcome_ = Outcome::GaveUp;
}

void Autoplay::Update() {
  if (outcome_ != Outcome::Running) return;
  Game* game = KPBehaviour::GAME.Get();
  if (!game) return;
  if (OnAd()) return;
  const double now = world_.time().time;
  const int state = static_cast<int>(game->state());
  if (!stateChanges_.active()) {
    stateChanges_ = game->onStateChanged.Subscribe([this](States s) {
      if (s == States::Win || s == States::Lose) endedAs_ = static_cast<int>(s);
    });
  }
  if (state != lastState_) {
    const bool ended =
        state == static_cast<int>(States::Win) || state == static_cast<int>(States::Lose);
    const int endedAs = ended ? state : endedAs_;
    if (lastState_ == static_cast<int>(States::Playing) && endedAs >= 0) {
      // The result counts from here; Gold and level are read when the screen is left, once the
      // drops still on the map have been pulled in.
      ReleaseStick();
      const bool won = endedAs == static_cast<int>(States::Win);
      pending_ = {};
      pending_.level =
          KPBehaviour::DATAMANAGER ? KPBehaviour::DATAMANAGER->GetLevel() - (won ? 1 : 0) : 0;
      pending_.won = won;
      pending_.seconds = now - attemptStart_;
      pending_.endedBy = chestOpened_ ? "chest" : "enemies";
      hasPending_ = true;
      if (!ended) Record();  // the result screen is already gone
    } else if (lastState_ == static_cast<int>(States::Playing) &&
               state == static_cast<int>(States::Home)) {
      // Left with Back: the attempt counts, as neither a win nor a loss.
      ReleaseStick();
      pending_ = {};
      pending_.level = KPBehaviour::DATAMANAGER ? KPBehaviour::DATAMANAGER->GetLevel() : 0;
      pending_.left = true;
      pending_.seconds = now - attemptStart_;
      Record();
    } else if (hasPending_) {
      Record();
    }
    endedAs_ = -1;
    if (state == static_cast<int>(States::Playing) &&
        lastState_ != static_cast<int>(States::Lose)) {
      attemptStart_ = now;
      chestOpened_ = false;
      plan_ = PlanFor(attempts_++);
    }
    if (state == static_cast<int>(States::Home)) {
      // A new map: what was found on the last one is gone with it.
      boss_ = {};
      zone_ = {};
      chest_ = {};
      nextSearchFrame_ = 0;
      home_.Enter();
    }
    lastState_ = state;
    stateSince_ = now;
    if (outcome_ != Outcome::Running) return;
  }
  switch (game->state()) {
    case States::Home:
      // Shopping first, so that the home loop equips what was bought.
      if (now - stateSince_ >= kMenuPause && (shop_.Step() || home_.Step())) break;
      OnMenu(game->menuHome ? RectOf(game->menuHome->bPlay.Get()) : nullptr);
      break;
    case States::Win:
      OnMenu(game->menuWin ? RectOf(game->menuWin->bNext.Get()) : nullptr);
      break;
    case States::Lose:
      OnMenu(LoseChoice());
      break;
    case States::Playing:
      if (now - attemptStart_ > config_.attemptTimeout) {
        GiveUp("level attempt took longer than " + std::to_string(config_.attemptTimeout) +
               " s of game time");
        return;
      }
      if (!OnBonusPopup()) OnPlaying();
      break;
    default:
      break;
  }
}

void Autoplay::Record() {
  hasPending_ = false;
  LevelResult r = pending_;
  if (Game* game = KPBehaviour::GAME.Get()) r.gold = game->Currency();
  if (Player* player = KPBehaviour::PLAYER.Get(); player && player->currentMonster)
    r.monsterLevel = player->currentMonster->level();
  results_.push_back(r);
  std::printf("%s\n", r.Line().c_str());
  std::fflush(stdout);
  if (r.left) return;
  if (r.won) {
    shop_.Arm();
    lossesInARow_ = 0;
    if (++wins_ >= config_.levels) outcome_ = Outcome::Done;
  } else {
    shop_.Arm(false);
    ++lossesInARow_;
    if (lossesInARow_ >= 2) home_.WantBoost();
    if (config_.maxLosses > 0 && lossesInARow_ >= config_.maxLosses)
      GiveUp("lost " + std::to_string(lossesInARow_) + " attempts in a row");
  }
}

void Autoplay::OnMenu(Engine::RectTransform* button) {
  if (dragging_) {
    ReleaseStick();
    return;
  }
  const double now = world_.time().time;
  if (now - stateSince_ < kMenuPause || !button) return;
  const int64_t frame = world_.time().frameCount;
  if (frame - lastClickFrame_ < static_cast<int64_t>(kMenuPause * 60)) return;
  auto* b = button->gameObject().GetComponent<Engine::Button>();
  if (!Clickable(b)) return;
  input_.Click(button->screenRect().center());
  lastClickFrame_ = frame;
}

bool Autoplay::OnAd() {
  auto* ads = Engine::SdkServices::Of(world_).Get<Engine::AdMediationSimulator>();
  if (!ads) return false;
  if (!ads->overlay().fullscreenShowing) {
    // Asked for but not drawn yet, or closed but not yet reported: a click on the screen
    // beneath now would act before the ad's caller has heard how it ended (a boost paid for
    // by the ad would then go to a monster that has left the stand).
    Thornbell::KPManager* hub = Thornbell::KPManager::instance();
    Thornbell::AdsManager* manager = hub ? hub->adsManager() : nullptr;
    if (!manager || !manager->IsFullscreenAdInFlight()) return false;
    ReleaseStick();
    return true;
  }
  ReleaseStick();
  const Engine::AdOverlayState& o = ads->overlay();
  const bool rewarded = o.format == Engine::AdFormat::Rewarded;
  const int64_t frame = world_.time().frameCount;
  // Game time stands while the ad is up, so the pause between clicks counts frames.
  if (o.closeAllowed && (!rewarded || o.rewardEarned) && frame - lastAdClickFrame_ >= 30) {
    ads->HandleClick(o.closeButton.x + 0.5f * o.closeButton.width,
                     o.closeButton.y + 0.5f * o.closeButton.height);
    lastAdClickFrame_ = frame;
  }
  return true;
}

bool Autoplay::OnBonusPopup() {
  Game* game = KPBehaviour::GAME.Get();
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  PopupBonusUI* popup = menu ? menu->popupBonusUI.Get() : nullptr;
  if (!popup || !popup->gameObject().activeInHierarchy()) return false;
  ReleaseStick();
  const double now = world_.time().time;
  const int64_t frame = world_.time().frameCount;
  if (now - stateSince_ < kMenuPause || frame - popupAnsweredFrame_ < 60) return true;
  const int level = KPBehaviour::DATAMANAGER ? KPBehaviour::DATAMANAGER->GetLevel() : 0;
  Engine::Button* pick = nullptr;
  // One offer per popup: a second look at the same level (no ad came) closes it.
  if (level % 3 == 0 && popupAnsweredLevel_ != level) {
    for (const auto& card : popup->listBonus) {
      Engine::GameObject* c = card.Get();
      if (!c || !c->activeInHierarchy()) continue;
      pick = c->GetComponentInChildren<Engine::Button>();
      if (pick) break;
    }
  }
  if (!pick) pick = popup->btnClose.Get();
  if (Clickable(pick)) {
    if (Engine::RectTransform* r = RectOf(pick)) input_.Click(r->screenRect().center());
  }
  popupAnsweredLevel_ = level;
  popupAnsweredFrame_ = frame;
  return true;
}

Engine::RectTransform* Autoplay::LoseChoice() {
  Game* game = KPBehaviour::GAME.Get();
  MenuLose* lose = game ? game->menuLose.Get() : nullptr;
  if (!lose) return nullptr;
  const int level = KPBehaviour::DATAMANAGER ? KPBehaviour::DATAMANAGER->GetLevel() : 0;
  Engine::Button* reward = lose->bReward.Get();
  // One who put the phone down lets the level go; one who fought takes the continue once.
  if (plan_ != Plan::StandStill && revivedLevel_ != level && Clickable(reward)) {
    // Marked once the click goes out, so a revive that shows no ad falls back to Retry.
    if (world_.time().time - stateSince_ >= kMenuPause &&
        world_.time().frameCount - lastClickFrame_ >= static_cast<int64_t>(kMenuPause * 60))
      revivedLevel_ = level;
    return RectOf(reward);
  }
  return RectOf(lose->bRetry.Get());
}

Autoplay::Plan Autoplay::PlanFor(int attempt) const {
  if (config_.style != AutoplayStyle::Mixed) return Plan::Fight;
  if (attempt % 4 == 3) return Plan::StandStill;
  if (attempt % 7 == 5) return Plan::Back;
  return Plan::Fight;
}

void Autoplay::LeaveWithBack() {
  Game* game = KPBehaviour::GAME.Get();
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  Engine::Button* back = menu ? menu->bBack.Get() : nullptr;
  const int64_t frame = world_.time().frameCount;
  if (!Clickable(back) || frame - lastClickFrame_ < static_cast<int64_t>(kMenuPause * 60)) return;
  ReleaseStick();
  input_.Click(RectOf(back)->screenRect().center());
  lastClickFrame_ = frame;
}

void Autoplay::OnPlaying() {
  Player* player = KPBehaviour::PLAYER.Get();
  if (!player || !player->currentMonster) return;
  if (plan_ == Plan::StandStill && world_.time().time - attemptStart_ < kStandStillFor) {
    // A player who put the phone down: the enemies come and the level is lost.
    ReleaseStick();
    return;
  }
  if (plan_ == Plan::Back && world_.time().time - attemptStart_ > kBackAfter) {
    LeaveWithBack();
    return;
  }
  Vec3 target;
  float castRange = kEnemyCastRange;
  if (!PickTarget(target, castRange)) {
    ReleaseStick();
    return;
  }
  Vec3 me = player->transform().position();
  Vec3 to = Flat(target - me);
  float distance = to.Magnitude();
  // Steer relative to the game camera, as a thumb would: the stick's x is the camera's right,
  // its y the camera's forward, both on the ground.
  Vec3 right{1, 0, 0}, forward{0, 0, 1};
  if (Cam* cam = KPBehaviour::CAM.Get(); cam && cam->kpCamera) {
    right = Flat(cam->kpCamera->transform().right());
    forward = Flat(cam->kpCamera->transform().forward());
  }
  // Solve dx·right + dy·forward = to on the ground plane.
  float det = right.x * forward.z - right.z * forward.x;
  Vec2 stick;
  if (std::fabs(det) > 1e-6f) {
    stick = {(to.x * forward.z - to.z * forward.x) / det, (right.x * to.z - right.z * to.x) / det};
  } else {
    stick = {to.x, to.z};
  }
  float len = std::sqrt(stick.x * stick.x + stick.y * stick.y);
  if (distance < 1.0f || len < 1e-6f)
    ReleaseStick();
  else
    Steer(stick * (kStickLength / len));
  if (!config_.passive) Cast(distance, castRange);
}

bool Autoplay::PickTarget(Vec3& target, float& castRange) {
  Game* game = KPBehaviour::GAME.Get();
  Player* player = KPBehaviour::PLAYER.Get();
  Map* map = game ? game->map.Get() : nullptr;
  if (!map || !player) return false;
  const Vec3 me = player->transform().position();
  float best = std::numeric_limits<float>::max();
  bool found = false;
  for (const auto& ref : map->listActualMonsterAI) {
    MonsterAI* enemy = ref.Get();
    if (!enemy || !enemy->gameObject().activeInHierarchy()) continue;
    Vec3 p = enemy->transform().position();
    float d = Flat(p - me).Magnitude();
    if (d < best) {
      best = d;
      target = p;
      found = true;
    }
  }
  if (found) {
    castRange = kEnemyCastRange;
    return true;
  }
  // The boss encounter: its zone, then the boss, then the chest it leaves. The map is searched
  // again only every few frames, or when what was found is gone.
  if (!boss_ && !zone_ && !chest_ && world_.time().frameCount >= nextSearchFrame_) {
    Engine::GameObject& root = map->gameObject();
    chest_ = root.GetComponentInChildren<ChestBoss>();
    zone_ = root.GetComponentInChildren<ZoneBoss>();
    boss_ = root.GetComponentInChildren<MonsterBoss>();
    nextSearchFrame_ = world_.time().frameCount + 15;
  }
  if (ChestBoss* chest = chest_.Get()) {
    if (chest->fxOpen && chest->fxOpen->activeSelf()) chestOpened_ = true;
    if (!chestOpened_) {
      target = chest->transform().position();
      castRange = 0;
      return true;
    }
    return false;
  }
  if (ZoneBoss* zone = zone_.Get()) {
    target = zone->transform().position();
    castRange = 0;
    return true;
  }
  if (MonsterBoss* boss = boss_.Get()) {
    target = boss->transform().position();
    castRange = kBossCastRange;
    return true;
  }
  return false;
}

void Autoplay::Cast(float distance, float castRange) {
  Player* player = KPBehaviour::PLAYER.Get();
  Game* game = KPBehaviour::GAME.Get();
  if (!player || player->OnAttack || distance > castRange || !game || !game->menuGame) return;
  PlayerUI* ui = game->menuGame->playerUI.Get();
  if (!ui) return;
  // The strongest ready spell first, as a player would.
  if (Clickable(ui->btnSpell_Evolve.Get()))
    input_.TapKey(Engine::Key::V);
  else if (Clickable(ui->btnSpell_Blast.Get()))
    input_.TapKey(Engine::Key::C);
  else if (Clickable(ui->btnSpell.Get()))
    input_.TapKey(Engine::Key::X);
}

void Autoplay::Steer(Vec2 direction) {
  Game* game = KPBehaviour::GAME.Get();
  if (!stick_ && game) stick_ = game->gameObject().GetComponentInChildren<Engine::Joystick>();
  Engine::Joystick* stick = stick_.Get();
  Engine::RectTransform* area = RectOf(stick);
  if (!area) return;
  Engine::Rect r = area->screenRect();
  float radius = 0.5f * std::fmin(r.width, r.height) * stick->handleRange();
  Vec2 at = r.center() + direction * radius;
  if (!dragging_) {
    input_.PointerDown(r.center());
    dragging_ = true;
  }
  input_.PointerMove(at);
  dragAt_ = at;
}

void Autoplay::ReleaseStick() {
  if (!dragging_) return;
  input_.PointerUp(dragAt_);
  dragging_ = false;
}

}  // namespace Tarvio::App
