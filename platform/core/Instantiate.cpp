// Copying object trees: every object, transform and component of the original is copied with the
// current value of each listed field; references into the copied tree are remapped into the copy.

#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

class Instantiator {
 public:
  static GameObject* Copy(World& world, const GameObject& original, Transform* parent) {
    parent = World::UsableParent(parent, "Instantiate", original.name());
    bool toTemplate = parent && parent->gameObject().isTemplate();
    // Kept between copies so that a copy allocates little beyond the objects it makes; a copy
    // started from inside another (a component constructor that instantiates) gets its own.
    Scratch& shared = SharedScratch();
    Scratch local;
    Scratch& scratch = shared.busy ? local : shared;
    scratch.busy = true;
    scratch.sources.clear();
    scratch.components.clear();
    GameObject* root = CopyTree(world, const_cast<GameObject&>(original), toTemplate, scratch);

    struct Remap final : RefRemap {
      Object* Map(Object* source) const override {
        return source->cloneOf_ ? source->cloneOf_ : source;
      }
    } remap;
    // Second pass: fields, now that every copy exists to be pointed at.
    detail::FieldAddressRecorder rec;
    for (auto [sc, dc] : scratch.components) {
      rec.Clear();
      sc->VisitFields(rec);
      detail::FieldCopier copier(rec, remap);
      dc->VisitFields(copier);
      if (const char* at = copier.Mismatch())
        Log::Error("Instantiate: " + std::string(sc->TypeName()) + " on '" +
                   sc->gameObject().name() + "' lists different fields on the copy (at '" + at +
                   "'); the rest were not copied");
    }
    for (Object* src : scratch.sources) src->cloneOf_ = nullptr;
    scratch.busy = false;

    if (parent) {
      root->transform_.parent_ = parent;
      parent->children_.push_back(&root->transform_);
    } else {
      world.AttachRoot(*root);
    }
    return root;
  }

 private:
  struct Scratch {
    std::vector<Object*> sources;                               // every copied object
    std::vector<std::pair<Component*, Component*>> components;  // source → copy
    bool busy = false;
  };

 public:
  static Scratch& SharedScratch() {
    thread_local Scratch shared;
    return shared;
  }

 private:

  static GameObject* CopyTree(World& world, GameObject& src, bool toTemplate, Scratch& scratch) {
    GameObject* dst = world.NewObject(src.name_, toTemplate);
    dst->tag_ = src.tag_;
    dst->active_ = src.active_;
    Transform& st = src.transform_;
    Transform& dt = dst->transform_;
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    src.cloneOf_ = dst;
    st.cloneOf_ = &dt;
    scratch.sources.push_back(&src);
    scratch.sources.push_back(&st);
    dst->components_.reserve(src.components_.size());
    for (auto& c : src.components_) {
      if (c->destroyed_) continue;
      Component* copy = c->NewSameType();
      assert(typeid(*copy) == typeid(*c) && "a component type lacks its TARVIO_COMPONENT line");
      copy->gameObject_ = dst;
      copy->enabled_ = c->enabled_;
      dst->components_.emplace_back(copy);
      c->cloneOf_ = copy;
      scratch.sources.push_back(c.get());
      scratch.components.emplace_back(c.get(), copy);
    }
    dt.children_.reserve(st.children_.size());
    for (Transform* child : st.children_) {
      if (child->gameObject().destroyed_) continue;
      GameObject* cc = CopyTree(world, child->gameObject(), toTemplate, scratch);
      cc->transform_.parent_ = &dt;
      dt.children_.push_back(&cc->transform_);
    }
    return dst;
  }
};

GameObject* World::Instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                               Transform* parent) {
  if (original.destroyed()) {
    Log::Error("Instantiate: the original object was destroyed");
    return nullptr;
  }
  GameObject* root = Instantiator::Copy(*this, original, parent);
  root->transform_.position(position);
  root->transform_.rotation(rotation);
  if (!root->template_) RefreshActivation(*root);
  return root;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  if (original.destroyed()) {
    Log::Error("Instantiate: the original object was destroyed");
    return nullptr;
  }
  GameObject* root = Instantiator::Copy(*this, original, parent);
  if (!root->template_) RefreshActivation(*root);
  return root;
}

// The first use of a thread-local with a destructor takes the dynamic loader's lock, which a
// library being loaded on another thread holds for milliseconds: a world's thread pays it when
// the world is made, before the program starts loading libraries in the background.
void WarmUpInstantiate() {
  (void)Instantiator::SharedScratch();
}

}  // namespace Tarvio::Engine
