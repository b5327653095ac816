/*
 * Gives game components their shared objects, the reset broadcast and common helpers. OnCreate
 * looks up the shared references and subscribes to onReset; OnDestroy ends that subscription, so
 * overrides must call both base versions. The references are static and can read null, which is
 * why callers go through Require or check first. Delayed calls and the keyboard watch run as
 * routines on the component itself.
 */
#include "game/core/KPBehaviour.h"

#include "game/core/Map.h"
#include "kit/core/KPManager.h"
#include "kit/sound/SoundManager.h"
#include "platform/core/Random.h"

#include <set>
#include <string>

#include "game/combat/Cam.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "kit/core/KPManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

namespace Tarvio {

using Engine::GameObject;

namespace {

// The std::less<> comparator lets ReportMissing look up a string_view without building a string.
std::set<std::string, std::less<>>& ReportedMissing() {
  static std::set<std::string, std::less<>> reported;
  return reported;
}

template <class T>
void FillFrom(GameObject& root, Engine::Ref<T>& ref) {
  // A reference that still has its object is kept; one whose object is gone reads null and is
  // searched for again.
  if (!ref) ref = root.GetComponentInChildren<T>(true);
}

// The lambda is taken by value so that it lives in the coroutine's frame through the wait.
Engine::Routine CallAfter(float delay, std::function<void()> lambda, bool unscaled) {
  if (unscaled)
    co_await Engine::WaitForRealSeconds{delay};
  else
    co_await Engine::WaitForSeconds{delay};
  if (lambda) lambda();
}

}  // namespace

Game* KPBehaviour::game() const {
  return GAME.Get();
}
DataManager* KPBehaviour::dataManager() const {
  return DATAMANAGER.Get();
}
ResourcesManager* KPBehaviour::resourcesManager() const {
  return RESOURCESMANAGER.Get();
}
Thornbell::KPManager* KPBehaviour::kpManager() const {
  return KPMANAGER.Get();
}
Player* KPBehaviour::player() const {
  return PLAYER.Get();
}
Cam* KPBehaviour::cam() const {
  return CAM.Get();
}

void KPBehaviour::FindSharedReferences(Engine::World& world) {
  // KPMANAGER is left out because OnCreate takes it from the hub's own instance, not from a
  // search.
  auto allSet = [] { return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM; };
  // Once all five are found, each further component costs only this check; while one is missing,
  // every creation walks the roots again.
  if (allSet()) return;
  for (GameObject* root : world.roots()) {
    FillFrom(*root, GAME);
    FillFrom(*root, DATAMANAGER);
    FillFrom(*root, RESOURCESMANAGER);
    FillFrom(*root, PLAYER);
    FillFrom(*root, CAM);
    if (allSet()) return;
  }
}

void KPBehaviour::ReportMissing(std::string_view what, std::string_view effect) {
  auto& reported = ReportedMissing();
  // Only `what` is the key: if "Player" was already reported for one effect, a later miss of
  // "Player" for another effect stays silent.
  if (reported.count(what)) return;
  reported.emplace(what);
  Engine::Log::Error(std::string(what) + " is missing: " + std::string(effect) + " skipped");
}

void KPBehaviour::OnCreate() {
  // Statics outlive a world, so the reset also empties the broadcast and the list of reported
  // misses.
  Engine::StaticReset::Register(&GAME, [] {
    GAME = nullptr;
    DATAMANAGER = nullptr;
    RESOURCESMANAGER = nullptr;
    KPMANAGER = nullptr;
    PLAYER = nullptr;
    CAM = nullptr;
    onReset.Clear();
    ReportedMissing().clear();
  });
  KPMANAGER = Thornbell::KPManager::instance();
  FindSharedReferences(world());
  // The callback holds a raw `this`, so the subscription must not outlive the component.
  resetSubscription_ = onReset.Subscribe([this] { OnReset(); });
}

void KPBehaviour::OnDestroy() {
  // The quit flag is kept per component and set by OnApplicationQuit, so an override of that
  // method must call the base.
  if (!isQuitting) OnDestroyNotQuitting();
  resetSubscription_.Reset();
}

void KPBehaviour::OnApplicationQuit() {
  isQuitting = true;
}

Engine::RoutineHandle KPBehaviour::InvokeCallback(float delay, std::function<void()> lambda,
                                                  bool unscaleTIme) {
  return StartRoutine(CallAfter(delay, std::move(lambda), unscaleTIme));
}

void KPBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, std::string text,
                               Engine::TouchScreenKeyboardType keyboardType, bool autocorrection,
                               bool multiline, bool secure, bool alert, std::string textPlaceholder,
                               int characterLimit) {
  // The old routine reads the keyboard through `self`, so left running it would watch the new
  // keyboard alongside the new routine.
  if (keyboardRoutine_) StopRoutine(keyboardRoutine_);
  _keyboardAction = std::move(action);
  _keyboard = Engine::OnScreenKeyboard::Of(world()).Open(
      {.text = std::move(text),
       .type = keyboardType,
       .autocorrection = autocorrection,
       .multiline = multiline,
       .secure = secure,
       .alert = alert,
       .textPlaceholder = std::move(textPlaceholder),
       .characterLimit = characterLimit});
  if (!_keyboard) return;
  // `self` is a parameter, not a capture: parameters are copied into the coroutine's frame, while
  // captures would die with this temporary lambda at the first wait.
  keyboardRoutine_ = StartRoutine([](KPBehaviour* self) -> Engine::Routine {
    while (self->_keyboard && self->_keyboard->active()) co_await Engine::NextFrame{};
    // Keyboard and action are moved out before the call, so the members are already empty while
    // the action runs, and a cancelled entry leaves nothing behind.
    std::shared_ptr<Engine::TouchScreenKeyboard> done = std::move(self->_keyboard);
    auto act = std::move(self->_keyboardAction);
    if (done && done->status() == Engine::KeyboardStatus::Done && act) act(done->text());
  }(this));
}

// The pointer is not owned by the caller, and it reads null as soon as the keyboard closes, even
// before the routine has noticed.
Engine::TouchScreenKeyboard* KPBehaviour::keyboard() const {
  return _keyboard && _keyboard->active() ? _keyboard.get() : nullptr;
}

// The casts keep the fraction: a screen 624 wide gives 0.5 against 1248.
float KPBehaviour::ScreenScaleW() const {
  return static_cast<float>(Engine::CameraRegistry::Of(world()).screenWidth()) /
         static_cast<float>(Engine::Camera::kReferenceWidth);
}

float KPBehaviour::ScreenScaleH() const {
  return static_cast<float>(Engine::CameraRegistry::Of(world()).screenHeight()) /
         static_cast<float>(Engine::Camera::kReferenceHeight);
}

void KPBehaviour::PlayEffect(std::string_view name, float volume, float pitch, float delta,
                             std::string_view key) {
  Thornbell::KPManager* hub = Require(KPMANAGER, "KPManager", "a sound effect");
  if (!hub) return;
  if (Thornbell::SoundManager* sound = hub->soundManager())
    sound->PlayEffect(name, volume, pitch, key, delta);
  else
    ReportMissing("KPManager.soundManager", "a sound effect");
}

void KPBehaviour::PlayEffectVariant(std::string_view name, int variants, float volume,
                                    float delta) {
  // The upper bound is exclusive, hence the + 1: 3 variants draw from Range(1, 4), giving 1, 2 or
  // 3. Drawing it in its own statement fixes the order before the pitch.
  int n = Engine::Random::Current().Range(1, variants + 1);
  PlayEffect(std::string(name) + std::to_string(n), volume, RandomPitch(0.8f, 1.2f), delta);
}

float KPBehaviour::RandomPitch(float min, float max) {
  return Engine::Random::Current().Range(min, max);
}

Engine::Transform* KPBehaviour::LiveMapTransform() {
  Game* game = GAME.Get();
  Map* live = game ? game->map.Get() : nullptr;
  return live ? &live->transform() : nullptr;
}

}  // namespace Tarvio
