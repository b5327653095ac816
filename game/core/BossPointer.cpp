/*
 * Each late update decides afresh whether the arrow shows. The boss zone is projected to screen
 * pixels and tested against the screen inset by the margins; outside it, the arrow is put where
 * the line from the screen's centre to the zone meets that inset. Whatever is missing on the way,
 * or a state other than Playing, ends in Hide.
 */
#include "game/core/BossPointer.h"

#include <algorithm>
#include <cmath>

#include "game/combat/MonsterBoss.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Tarvio {

void BossPointer::VisitFields(Engine::FieldVisitor& v) {
  v("arrow", arrow);
  v("margin", margin);
  v("marginTop", marginTop);
}

bool BossPointer::showing() const {
  Engine::Image* a = arrow.Get();
  return a && a->gameObject().activeSelf();
}

void BossPointer::Hide() {
  if (Engine::Image* a = arrow.Get(); a && a->gameObject().activeSelf())
    a->gameObject().SetActive(false);
}

void BossPointer::OnLateUpdate() {
  Game* game = GAME.Get();
  Engine::Image* image = arrow.Get();
  Map* map = game ? game->map.Get() : nullptr;
  if (!image || !map || game->state() != Game::States::Playing) return Hide();
  if (zoneMap_ != map) {
    // A new level: its zone, found once. The zone goes when the fight starts.
    zone_ = map->gameObject().GetComponentInChildren<ZoneBoss>();
    // Remembered even when no zone was found, so a map without one is searched only once.
    zoneMap_ = map;
  }
  ZoneBoss* zone = zone_.Get();
  Engine::Camera* camera = Engine::Camera::main(world());
  Engine::Canvas* canvas = image->gameObject().GetComponentInParent<Engine::Canvas>();
  if (!zone || !camera || !canvas) return Hide();

  const Engine::Vec2 screen = canvas->screenSize();
  // Pixels per canvas unit, kept above zero because the position is divided by it below.
  const float scale = std::max(canvas->scaleFactor(), 1e-4f);
  Engine::Vec3 at = camera->WorldToScreenPoint(zone->transform().position());
  Engine::Vec2 centre{screen.x * 0.5f, screen.y * 0.5f};
  Engine::Vec2 d{at.x - centre.x, at.y - centre.y};
  if (at.z < 0) d = d * -1.0f;  // behind the camera: the projection mirrors it
  const float left = margin * scale, top = marginTop * scale;
  const bool onScreen = at.z > 0 && at.x >= left && at.x <= screen.x - left && at.y >= left &&
                        at.y <= screen.y - top;
  if (onScreen || (std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f)) return Hide();

  // Along the direction from the centre to the first edge of the inset screen.
  const float halfW = std::max(centre.x - left, 1.0f);
  const float up = std::max(screen.y - top - centre.y, 1.0f), down = std::max(centre.y - left, 1.0f);
  // The smaller factor is the edge met first. With a 1080x1920 screen, scale 1 and the default
  // margins, halfW is 430 and up is 500; d = (860, 200) gives tx 0.5 and ty 2.5, so p is (430,
  // 100) with the right arrow.
  const float tx = std::fabs(d.x) > 1e-6f ? halfW / std::fabs(d.x) : 1e9f;
  const float ty = std::fabs(d.y) > 1e-6f ? (d.y > 0 ? up : down) / std::fabs(d.y) : 1e9f;
  const float t = std::min(tx, ty);
  const Engine::Vec2 p = d * t;
  const char* sprite = tx < ty ? (d.x > 0 ? "Sprites/ArrowRight" : "Sprites/ArrowLeft")
                               : (d.y > 0 ? "Sprites/ArrowUp" : "Sprites/ArrowDown");
  if (image->sprite() != sprite) image->sprite(sprite);
  if (auto* rect = image->gameObject().GetComponent<Engine::RectTransform>())
    rect->anchoredPosition({p.x / scale, p.y / scale});
  if (!image->gameObject().activeSelf()) image->gameObject().SetActive(true);
}

}  // namespace Tarvio
