/*
 * Carries a drop from its spawn to its reward. A pickup hops in OnStart, and IfOnGround ends the
 * spin and enables its collider. PlayerAttraction's trigger starts an AttractionRoutine for each
 * contact, which drags the object close and calls GetPickUp through the IPickUp interface. There
 * BeginCollect blocks a second payment, the amount passes through an active bonus and is paid out,
 * and EndCollect hides the object until it is destroyed. Heal stands apart from this path and acts
 * directly on contact.
 */
#include "game/combat/Pickups.h"

#include <cmath>

#include "game/combat/Bonus.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/PlayerUI.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

using Engine::Quat;
using Engine::Vec3;

namespace {

constexpr float kHopHeight = 1.0f;
constexpr float kHopSeconds = 0.45f;
constexpr float kSpinDegreesPerSecond = 480.0f;
constexpr float kDestroyAfterCollect = 1.5f;
constexpr float kCollectDistance = 1.0f;
// The pull speed is a share of the remaining gap per second and grows by an eighth each step,
// doubling about every six. The start is hardly visible: it takes 60 steps for 0.001 to reach
// about 1.17.
constexpr float kPullStartSpeed = 0.001f;
constexpr float kPullGrowth = 1.125f;
constexpr float kPullWait = 0.01f;

void SpawnEffect(const Engine::Ref<Engine::GameObject>& effect, Vec3 position,
                 Engine::Transform* parent) {
  if (Engine::GameObject* fx = effect.Get())
    Engine::Instantiate(*fx, position, KPBehaviour::FlatOnGround(), parent);
}

}  // namespace

// ---- shared hop, spin and landing ----

void PickUpBase::VisitFields(Engine::FieldVisitor& v) {
  v("amount", amount);
  v("visual", visual);
  v("collider", collider);
  v("JumpOnStart", JumpOnStart);
  v("OnGround", OnGround);
}

void PickUpBase::OnStart() {
  if (!JumpOnStart) {
    IfOnGround();
    return;
  }
  Engine::Random& random = Engine::Random::Current();
  float ux = random.insideUnitSphere().x;
  float uz = random.insideUnitSphere().z;
  // Both axes are scaled by the same whole number: from x 10, a ux of 0.5 and an r of 4 land at x
  // 12, while an r of 0 hops in place.
  float r = static_cast<float>(random.Range(0, 5));
  Vec3 p = transform().position();
  Vec3 landing{p.x + ux * r, LandingHeight(), p.z + uz * r};
  // The tween may finish after the pickup is destroyed; the Ref then gives null and the callback
  // does nothing.
  Engine::Ref<PickUpBase> self(this);
  Engine::Tweens::JumpTo(transform(), landing, kHopHeight, 1, kHopSeconds)
      .SetEase(Engine::Ease::Linear)
      .OnComplete([self] {
        if (PickUpBase* pickup = self.Get()) pickup->IfOnGround();
      });
  if (Engine::GameObject* model = visual.Get()) model->transform().rotation(random.rotationUniform());
}

// Spins only until landing: at 480 degrees per second, a hop of 0.45 s turns the model by about
// 216 degrees.
void PickUpBase::OnUpdate() {
  if (OnGround) return;
  if (Engine::GameObject* model = visual.Get())
    model->transform().Rotate(Vec3::Up(), kSpinDegreesPerSecond * world().time().deltaTime,
                              Engine::Space::Self);
}

// Swaps the tumbled rotation for an upright one with a random heading. Where the prefab has its
// collider off, turning it on here keeps a hopping pickup out of the attraction until it lands.
void PickUpBase::IfOnGround() {
  OnGround = true;
  if (Engine::GameObject* model = visual.Get())
    model->transform().rotation(Quat::Euler({0, Engine::Random::Current().Range(0.0f, 360.0f), 0}));
  if (Engine::Collider* c = collider.Get()) c->enabled(true);
}

bool PickUpBase::BeginCollect() {
  if (collected_) return false;
  collected_ = true;
  return true;
}

void PickUpBase::EndCollect() {
  gameObject().SetActive(false);
  Engine::Destroy(&gameObject(), kDestroyAfterCollect);
}

// ---- coin ----

void Currency::VisitFields(Engine::FieldVisitor& v) {
  PickUpBase::VisitFields(v);
  v("prefabFXCoin", prefabFXCoin);
}

float Currency::LandingHeight() const {
  Player* p = PLAYER.Get();
  return p ? p->transform().position().y : transform().position().y;
}

void Currency::GetPickUp() {
  if (!BeginCollect()) return;
  PlayEffect("Coin", 1.0f, RandomPitch(0.8f, 1.2f));
  SpawnEffect(prefabFXCoin, transform().position(), KPBehaviour::LiveMapTransform());
  // The bonus changes only this local value, not the pickup's amount; the player's currency and
  // the level's tally then receive the same final figure.
  int gold = amount;
  if (Player* p = PLAYER.Get())
    if (PlayerBonus* bonus = p->playerBonus())
      if (GoldMultiplier* m = bonus->goldMultiplier.Get(); m && m->isActive)
        gold = m->GetGoldWithMultiplier(amount);
  if (Game* g = Require(GAME, "Game", "the Gold of a coin")) {
    g->AddCurrency(gold);
    Game::AddGain(g->levelGold, gold);
  }
  EndCollect();
}

// ---- XP spirit ----

void SpiritPEX::VisitFields(Engine::FieldVisitor& v) {
  PickUpBase::VisitFields(v);
  v("prefabFXPEX", prefabFXPEX);
}

float SpiritPEX::LandingHeight() const {
  return transform().position().y;
}

void SpiritPEX::GetPickUp() {
  if (!BeginCollect()) return;
  PlayEffect("GainXp", 1.0f, RandomPitch(0.8f, 1.2f));
  SpawnEffect(prefabFXPEX, transform().position() + Vec3{0, 0.5f, 0}, KPBehaviour::LiveMapTransform());
  if (Player* p = Require(PLAYER, "Player", "the XP of a spirit")) {
    int xp = amount;
    if (PlayerBonus* bonus = p->playerBonus())
      if (PexMultiplier* m = bonus->pexMultiplier.Get(); m && m->isActive)
        xp = m->GetPexWithMultiplier(amount);
    if (Monster* monster = p->currentMonster.Get()) monster->SetXP(xp);
    if (Game* g = GAME.Get()) Game::AddGain(g->levelXp, xp);
    // Each following egg is handed the full figure, not a share: a spirit worth 50 passes 50 to
    // the monster and 50 to each egg.
    for (auto& egg : p->listFollowingEgg)
      if (Monster* follower = egg.Get()) follower->SetXPEgg(xp);
  }
  EndCollect();
}

// ---- attraction ----

void PlayerAttraction::VisitFields(Engine::FieldVisitor& v) {
  v("baseRadius", baseRadius);
  v("winRadius", winRadius);
}

void PlayerAttraction::OnCreate() {
  KPBehaviour::OnCreate();
  _sphereCollider = gameObject().GetComponent<Engine::SphereCollider>();
  if (!_sphereCollider) ReportMissing("PlayerAttraction's SphereCollider", "the attraction radius");
  if (Game* g = Require(GAME, "Game", "the attraction radius by state"))
    stateSubscription_ = g->onStateChanged.Subscribe([this](Game::States s) { OnStateChanged(s); });
}

void PlayerAttraction::OnDestroy() {
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

// Home sets the base radius and Win the wide one, which reaches drops still lying far away. Other
// states change nothing, so the wide radius lasts until Home.
void PlayerAttraction::OnStateChanged(Game::States state) {
  Engine::SphereCollider* sphere = _sphereCollider.Get();
  if (!sphere) return;
  if (state == Game::States::Home) sphere->radius(baseRadius);
  if (state == Game::States::Win) sphere->radius(winRadius);
}

void PlayerAttraction::OnTriggerEnter(Engine::Collider& other) {
  if (!other.gameObject().CompareTag("PickUp")) return;
  StartRoutine(AttractionRoutine(&other.transform()));
}

// The target is held as a Ref and read again after each wait, since the object may vanish in
// between. The gap is measured anew each step, so the pull follows a moving player.
Engine::Routine PlayerAttraction::AttractionRoutine(Engine::Ref<Engine::Transform> target) {
  float speed = kPullStartSpeed;
  for (;;) {
    Engine::Transform* pickup = target.Get();
    if (!pickup) break;
    Vec3 gap = transform().position() - pickup->position();
    if (gap.Magnitude() <= kCollectDistance) break;
    pickup->position(pickup->position() + gap * (speed * world().time().deltaTime));
    speed *= kPullGrowth;
    co_await Engine::WaitForSeconds{kPullWait};
  }
  // Gone meanwhile (the map was rebuilt): no reward.
  if (Engine::Transform* pickup = target.Get())
    if (auto* p = pickup->gameObject().GetComponentInParent<IPickUp>(true)) p->GetPickUp();
}

// ---- heal ----

void Heal::VisitFields(Engine::FieldVisitor& v) {
  v("prefabHeal", prefabHeal);
}

void Heal::OnTriggerEnter(Engine::Collider& other) {
  if (used_ || !other.gameObject().CompareTag("Player")) return;
  Player* p = Require(PLAYER, "Player", "a heal");
  Monster* monster = p ? p->currentMonster.Get() : nullptr;
  if (!monster) return;
  // Set only once a monster is known, so a contact without one does not use up the heal.
  used_ = true;
  PlayEffect("Heal", 1.0f, RandomPitch(0.8f, 1.2f));
  monster->hp(monster->hpMax());
  SpawnEffect(prefabHeal, transform().position(), nullptr);
  Game* g = GAME.Get();
  MenuGame* menu = g ? g->menuGame.Get() : nullptr;
  if (PlayerUI* ui = menu ? menu->playerUI.Get() : nullptr)
    ui->UpdateSliderHP(monster->hp(), false);
  else
    ReportMissing("Game.menuGame.playerUI", "the health bar after a heal");
  Engine::Destroy(&gameObject());
}

}  // namespace Tarvio
