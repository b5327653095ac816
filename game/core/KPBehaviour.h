#pragma once
// Base of every game component: the six shared objects of the game (state machine, save data,
// map loader, the kit's hub, player, camera rig) as static references that the first component
// created fills in by searching the scene, and the reset broadcast raised on every return home.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/OnScreenKeyboard.h"
#include "platform/math/Math.h"

namespace Tarvio {

namespace Thornbell {
class KPManager;
}
class Game;
class DataManager;
class ResourcesManager;
class Player;
class Cam;

class KPBehaviour : public Engine::Component {
 public:
  // Handles: each reads null once its object is gone, and a later component looks it up again.
  static inline Engine::Ref<Game> GAME;
  static inline Engine::Ref<DataManager> DATAMANAGER;
  static inline Engine::Ref<ResourcesManager> RESOURCESMANAGER;
  static inline Engine::Ref<Thornbell::KPManager> KPMANAGER;
  static inline Engine::Ref<Player> PLAYER;
  static inline Engine::Ref<Cam> CAM;
  /// Raised on every entry into Home; every live game component hears it, in creation order.
  static inline Engine::Event<> onReset;

  Game* game() const;
  DataManager* dataManager() const;
  ResourcesManager* resourcesManager() const;
  Thornbell::KPManager* kpManager() const;
  Player* player() const;
  Cam* cam() const;

  /// Runs `lambda` once after `delay` seconds: real seconds when `unscaleTIme`, else game
  /// seconds (which stand still at time scale 0). Dropped when this component is destroyed or
  /// deactivated first.
  Engine::RoutineHandle InvokeCallback(float delay, std::function<void()> lambda,
                                       bool unscaleTIme = false);
  /// Opens the on-screen keyboard with these options and keeps it; a routine checks it once per
  /// frame until it closes and then calls `action` with the text, only when the player confirmed.
  /// A keyboard opened before is replaced (its action is never called).
  void OpenKeyboard(std::function<void(const std::string&)> action, std::string text = "",
                    Engine::TouchScreenKeyboardType keyboardType =
                        Engine::TouchScreenKeyboardType::Default,
                    bool autocorrection = true, bool multiline = false, bool secure = false,
                    bool alert = false, std::string textPlaceholder = "", int characterLimit = 0);
  /// The keyboard OpenKeyboard opened, while it is open.
  Engine::TouchScreenKeyboard* keyboard() const;

  /// Screen size against the 1248 × 2688 reference layout.
  float ScreenScaleW() const;
  float ScreenScaleH() const;

  // Subclasses that override these call the base version first.
  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  /// Destroyed while the app keeps running (not on the way out).
  virtual void OnDestroyNotQuitting() {}
  /// Heard through onReset.
  virtual void OnReset() {}

  /// `ref`'s object, or null with the miss reported (see ReportMissing).
  template <class T>
  static T* Require(const Engine::Ref<T>& ref, std::string_view what, std::string_view effect) {
    T* p = ref.Get();
    if (!p) ReportMissing(what, effect);
    return p;
  }

 /// Plays a sound effect through the hub's sound service (reported once when there is none).
  /// `delta` is the repeat window: the same name and key again within it is dropped.
  static void PlayEffect(std::string_view name, float volume, float pitch, float delta = 0.03f,
                         std::string_view key = "");
  /// `name` followed by a number drawn from 1 to `variants` ("Punch2"), at a pitch drawn in
  /// 0.8..1.2 (number first, then pitch), key "": how the game plays effects with numbered takes.
  static void PlayEffectVariant(std::string_view name, int variants, float volume,
                                float delta = 0.03f);
  /// Pitch drawn uniformly in [min, max] from the world's random source.
  static float RandomPitch(float min = 0.8f, float max = 1.2f);
  /// The parent of things created during a level (drops, effects, spell copies): the live map,
  /// or null (the top of the scene) when there is none.
  static Engine::Transform* LiveMapTransform();
  /// Flat effects (puffs, rings) lie on the ground: turned -90° about x.
  static Engine::Quat FlatOnGround() { return Engine::Quat::Euler(-90, 0, 0); }

 protected:
  /// Logs "<what> is missing: <effect> skipped" the first time `what` is missed in this world.
  static void ReportMissing(std::string_view what, std::string_view effect);

  bool isQuitting = false;

 private:
  static void FindSharedReferences(Engine::World& world);

  Engine::Subscription resetSubscription_;
  std::shared_ptr<Engine::TouchScreenKeyboard> _keyboard;
  std::function<void(const std::string&)> _keyboardAction;
  Engine::RoutineHandle keyboardRoutine_;
};

}  // namespace Tarvio
