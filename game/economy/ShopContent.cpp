/*
 * Searches an object tree for shop entries whose ContentProblem is not empty, logs each with its
 * path and returns the total. Nothing is switched off here: an item stays off sale because its own
 * offered() asks the same question.
 */
#include "game/economy/ShopContent.h"

#include <string>

#include "game/collection/MonsterLegendaryUI.h"
#include "game/economy/ItemBehaviourBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace Tarvio {

namespace {

// "Canvas/MenuHome/ShopUIHome": the object's path below the template's root.
std::string PathBelow(const Engine::GameObject& root, const Engine::GameObject& object) {
  // Built from the object upwards, each parent's name going in front. When the object is the root
  // itself the loop adds nothing, and the root's name is returned.
  std::string path;
  for (const Engine::Transform* t = &object.transform(); t && &t->gameObject() != &root;
       t = t->parent())
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  return path.empty() ? root.name() : path;
}

template <class T>
int Refuse(const Engine::GameObject& root, std::string_view file) {
  int refused = 0;
  for (const T* c : root.GetComponentsInChildren<T>(true)) {
    std::string problem = c->ContentProblem();
    if (problem.empty()) continue;
    Engine::Log::Error(std::string(file) + ": " + PathBelow(root, c->gameObject()) + ": " +
                       std::string(c->TypeName()) + "." + problem + "; not offered");
    ++refused;
  }
  return refused;
}

}  // namespace

int CheckShopContent(const Engine::GameObject& root, std::string_view file) {
  return Refuse<ItemBehaviourBase>(root, file) + Refuse<MonsterInAppUI>(root, file);
}

}  // namespace Tarvio
