// Copying object trees: every object, transform and component of the original is copied with the
// current value of each listed field; references into the copied tree are remapped into the copy.

#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

class Instantiator {
 public:
  static GameObject* Copy(World& world, const GameObject& original, Transform* parent) {
    bool toTemplate = parent && parent->gameObject().isTemplate();
    std::vector<std::pair<Object*, Object*>> touched;  // source → copy, for clearing scratch
    touched.reserve(16);
    GameObject* root = CopyTree(world, const_cast<GameObject&>(original), toTemplate, touched);

    struct Remap final : RefRemap {
      Object* Map(Object* source) const override {
        return source->cloneOf_ ? source->cloneOf_ : source;
      }
    } remap;
    // Second pass: fields, now that every copy exists to be pointed at.
    for (auto& [src, dst] : touched) {
      auto* sc = dynamic_cast<Component*>(src);
      if (!sc) continue;
      auto* dc = static_cast<Component*>(dst);
      detail::FieldAddressRecorder rec;
      sc->VisitFields(rec);
      detail::FieldCopier copier(rec.addresses, remap);
      dc->VisitFields(copier);
    }
    for (auto& [src, dst] : touched) src->cloneOf_ = nullptr;

    if (parent) {
      root->transform_.parent_ = parent;
      parent->children_.push_back(&root->transform_);
    } else {
      world.AttachRoot(*root);
    }
    return root;
  }

 private:
  static GameObject* CopyTree(World& world, GameObject& src, bool toTemplate,
                              std::vector<std::pair<Object*, Object*>>& touched) {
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
    touched.emplace_back(&src, dst);
    touched.emplace_back(&st, &dt);
    dst->components_.reserve(src.components_.size());
    for (auto& c : src.components_) {
      if (c->destroyed_) continue;
      Component* copy = c->NewSameType();
      assert(typeid(*copy) == typeid(*c) && "a component type lacks its TARVIO_COMPONENT line");
      copy->gameObject_ = dst;
      copy->enabled_ = c->enabled_;
      dst->components_.emplace_back(copy);
      c->cloneOf_ = copy;
      touched.emplace_back(c.get(), copy);
    }
    dt.children_.reserve(st.children_.size());
    for (Transform* child : st.children_) {
      if (child->gameObject().destroyed_) continue;
      GameObject* cc = CopyTree(world, child->gameObject(), toTemplate, touched);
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

}  // namespace Tarvio::Engine
