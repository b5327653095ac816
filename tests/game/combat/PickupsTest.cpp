// Coins, XP spirits and heals on a small code-built world: the hop and landing, the pull of the
// attraction sphere, the rewards with and without bonuses, and the radius by game state.

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/game/core/MapTestWorld.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;

class PickupsTest : public LevelWorldTest {
 protected:
  void Start() {
    RegisterMap(0, 1);  // one enemy, so the level is not won by itself
    BuildCore(1);
    Frames(2);  // Home puts the player on the map's start
    player->transform().position({0, 2, 0});
    hero->xpBase = 1000000;  // no level-up from the pickups below
    hero->SetXPMax();
    fx = world->CreateTemplate("FX");
  }

  /// A pickup of kind T: "PickUp"-tagged root with a collider that starts off, and a visual.
  template <class T>
  T* Drop(Vec3 at, int amount, bool jump = false) {
    GameObject* go = world->CreateObject(std::string(T::kTypeName));
    go->SetActive(false);
    go->tag("PickUp");
    go->transform().position(at);
    auto* c = go->AddComponent<Engine::SphereCollider>();
    c->enabled(false);
    T* p = go->AddComponent<T>();
    p->amount = amount;
    p->JumpOnStart = jump;
    p->collider = c;
    p->visual = world->CreateObject("Visual", &go->transform());
    if constexpr (std::is_same_v<T, Currency>)
      p->prefabFXCoin = fx;
    else
      p->prefabFXPEX = fx;
    go->SetActive(true);
    return p;
  }
  /// Copies of the collection effect in the live map.
  int EffectsInMap() {
    int n = 0;
    for (Engine::Transform* t : LiveMap()->transform().children()) n += t->gameObject().name() == "FX";
    return n;
  }
  Monster* MakeEgg(const std::string& id) {
    GameObject* go = world->CreateObject(id);
    Monster* egg = go->AddComponent<Monster>();
    egg->uniqueId = id;
    egg->xpBase = 1000000;
    egg->SetXPMax();
    player->listFollowingEgg.emplace_back(egg);
    return egg;
  }

  GameObject* fx = nullptr;
};

TEST_F(PickupsTest, ACoinHopsToARandomSpotAtThePlayersHeightAndLands) {
  Start();
  // Two seeds per kind; the draw of the hop distance r is read from a copy of the source.
  int sawZero = 0;
  for (uint64_t seed = 1; seed < 200 && sawZero < 2; ++seed) {
    world->random().Seed(seed);
    Engine::Random copy = world->random();
    float ux = copy.insideUnitSphere().x;
    float uz = copy.insideUnitSphere().z;
    int r = copy.Range(0, 5);
    if (r != 0 && seed > 3) continue;  // seeds 1-3 as they come, then look for r = 0
    sawZero += r == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + " r " + std::to_string(r));
    for (bool coin : {true, false}) {
      world->random().Seed(seed);
      Vec3 from{3, 5, 7};
      PickUpBase* p = coin ? static_cast<PickUpBase*>(Drop<Currency>(from, 1, true))
                           : static_cast<PickUpBase*>(Drop<SpiritPEX>(from, 1, true));
      Frames(1);
      EXPECT_FALSE(p->OnGround);
      EXPECT_FALSE(p->collider->enabled()) << "not catchable in the air";
      Frames(30);  // 0.5 s > 0.45 s
      EXPECT_TRUE(p->OnGround);
      EXPECT_TRUE(p->collider->enabled());
      Vec3 at = p->transform().position();
      EXPECT_NEAR(at.x, from.x + ux * static_cast<float>(r), 1e-3f);
      EXPECT_NEAR(at.z, from.z + uz * static_cast<float>(r), 1e-3f);
      EXPECT_NEAR(at.y, coin ? 2.0f : 5.0f, 1e-4f) << (coin ? "coin" : "spirit");
      Vec3 tilt = p->visual->transform().up();
      EXPECT_NEAR(tilt.y, 1.0f, 1e-4f) << "landed upright, only its yaw random";
      Engine::Destroy(&p->gameObject());
    }
  }
  EXPECT_EQ(sawZero, 2);
}

TEST_F(PickupsTest, CoinsPayGoldTimesAnActiveBonusOncePerCoin) {
  Start();
  int before = game->Currency();
  Drop<Currency>({1, 0, 1}, 5)->GetPickUp();
  EXPECT_EQ(game->Currency(), before + 5);

  gold->multiplier = 2;
  gold->isActive = true;
  Engine::Ref<Currency> coin(Drop<Currency>({1, 0, 1}, 5));
  coin->GetPickUp();
  coin->GetPickUp();  // a second pull of the same coin
  EXPECT_EQ(game->Currency(), before + 15);
  EXPECT_FALSE(coin->gameObject().activeSelf());
  EXPECT_EQ(EffectsInMap(), 2);
  Frames(1);
  EXPECT_TRUE(coin) << "kept 1.5 s";
  Frames(90);
  EXPECT_FALSE(coin) << "destroyed after 1.5 s";

  // Near the largest balance a coin saturates instead of wrapping to a negative one.
  game->Currency(INT32_MAX - 3);
  gold->isActive = false;
  Drop<Currency>({1, 0, 1}, 5)->GetPickUp();
  EXPECT_EQ(game->Currency(), INT32_MAX);
}

TEST_F(PickupsTest, SpiritsFeedTheMonsterAndEveryEggTimesTheXpBonus) {
  Start();
  Monster* egg1 = MakeEgg("egg1");
  Monster* egg2 = MakeEgg("egg2");
  Drop<SpiritPEX>({0, 0, 0}, 30)->GetPickUp();
  EXPECT_EQ(hero->xp, 30);
  EXPECT_EQ(egg1->xp, 30);
  EXPECT_EQ(egg2->xp, 30);

  pex->multiplier = 3;
  pex->isActive = true;
  SpiritPEX* spirit = Drop<SpiritPEX>({0, 0, 0}, 30);
  spirit->GetPickUp();
  EXPECT_EQ(hero->xp, 120);
  EXPECT_EQ(egg1->xp, 120);
  EXPECT_EQ(egg2->xp, 120);
  ASSERT_EQ(EffectsInMap(), 2);
  for (Engine::Transform* t : LiveMap()->transform().children())
    if (t->gameObject().name() == "FX") {
      EXPECT_NEAR(t->position().y, 0.5f, 1e-4f);
      EXPECT_NEAR(t->forward().y, 1.0f, 1e-4f) << "laid flat: -90 degrees about x";
    }
}

TEST_F(PickupsTest, TheSpherePullsLandedPickupsInAndCollectsThemWithinOneUnit) {
  Start();
  int before = game->Currency();
  Currency* close = Drop<Currency>({0.5f, 2, 0}, 1);   // within 1 unit already
  Engine::Ref<Currency> near(Drop<Currency>({3.5f, 2, 0}, 10));  // inside the 4.5 sphere
  Currency* far = Drop<Currency>({20, 2, 0}, 100);     // outside it
  world->RunFrames(1, 1.0 / 60.0);
  EXPECT_FALSE(close->gameObject().activeSelf()) << "collected in the frame it was caught";
  EXPECT_TRUE(near->gameObject().activeSelf());
  float gap = Vec3::Distance(near->transform().position(), attraction->transform().position());
  EXPECT_LT(gap, 3.5f);
  Frames(240);
  EXPECT_FALSE(near) << "collected, and gone 1.5 s later";
  EXPECT_EQ(game->Currency(), before + 11);
  EXPECT_TRUE(far->gameObject().activeSelf()) << "never inside the sphere";
}

TEST_F(PickupsTest, WinningWidensTheSphereToPullEverythingAndHomeNarrowsIt) {
  Start();
  auto* sphere = attraction->_sphereCollider.Get();
  ASSERT_NE(sphere, nullptr);
  Engine::Ref<SpiritPEX> far(Drop<SpiritPEX>({30, 2, 20}, 7));  // 36 units away
  Currency* beyond = Drop<Currency>({50, 2, 0}, 1);  // beyond 45
  game->state(States::Playing);
  Frames(10);
  EXPECT_TRUE(far->gameObject().activeSelf());
  game->Win();
  EXPECT_FLOAT_EQ(sphere->radius(), 45.0f);
  Frames(300);
  EXPECT_FALSE(far) << "pulled in, collected and gone";
  EXPECT_EQ(hero->xp, 7);
  EXPECT_TRUE(beyond->gameObject().activeSelf());
  game->state(States::Home);
  EXPECT_FLOAT_EQ(sphere->radius(), 4.5f);
}

TEST_F(PickupsTest, APickupGoneWhileBeingPulledPaysNothing) {
  Start();
  int before = game->Currency();
  Currency* coin = Drop<Currency>({4, 2, 0}, 50);
  Frames(5);
  ASSERT_TRUE(coin->gameObject().activeSelf());
  Engine::Destroy(&coin->gameObject());
  Frames(300);
  EXPECT_EQ(game->Currency(), before);
}

TEST_F(PickupsTest, AHealFillsThePlayersMonsterOnlyForThePlayer) {
  Start();
  hero->hpBase = 80;  // at level 1
  hero->SetHPMax();
  ASSERT_EQ(hero->hpMax(), 80);
  hero->hp(10);
  GameObject* heal = world->CreateObject("Heal");
  heal->SetActive(false);
  heal->transform().position({0, 2, 12});
  heal->AddComponent<Engine::SphereCollider>()->isTrigger(true);
  heal->AddComponent<Heal>()->prefabHeal = fx;
  heal->SetActive(true);
  Engine::Ref<GameObject> healRef(heal);

  GameObject* stranger = world->CreateObject("Stranger");
  stranger->tag("Monster");
  stranger->AddComponent<Engine::Rigidbody>()->isKinematic(true);
  stranger->AddComponent<Engine::SphereCollider>();
  stranger->transform().position({0, 2, 12});
  Frames(3);
  EXPECT_EQ(hero->hp(), 10);
  EXPECT_TRUE(healRef);

  hero->transform().position({0, 2, 12});
  Frames(3);
  EXPECT_EQ(hero->hp(), 80);
  EXPECT_FALSE(healRef) << "used up";
  GameObject* effect = world->Find("FX");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform().parent(), nullptr) << "at the top of the scene";
}

}  // namespace
}  // namespace Tarvio::testing
