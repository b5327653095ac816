/*
 * Names component fields for a visitor, reads and writes material properties by shader name, and
 * keeps a world's enabled renderers and texts in slot lists. Enabling a component appends it to
 * its world's list; disabling takes it out through the index stored in the component, so neither
 * searches. The lists keep one invariant: a listed item's renderSlot_ is its index in items, an
 * unlisted one's is −1, and holes counts the null entries.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
constexpr std::string_view kColor = "_Color";
constexpr std::string_view kMainTex = "_MainTex";
// Gaps below this many are never worth a compaction pass.
constexpr size_t kMinHolesToCompact = 64;
}  // namespace

template <class T>
void RenderList::Slots<T>::Add(T* item) {
  // A repeated Add is ignored, so an item never holds two slots.
  if (item->renderSlot_ >= 0) return;
  item->renderSlot_ = static_cast<int>(items.size());
  items.push_back(item);
}

template <class T>
void RenderList::Slots<T>::Remove(T* item) {
  const int slot = item->renderSlot_;
  // An item that isn't at its recorded slot is left alone, so a repeated Remove can't count a hole
  // twice.
  if (slot < 0 || static_cast<size_t>(slot) >= items.size() || items[slot] != item) return;
  items[slot] = nullptr;
  item->renderSlot_ = -1;
  if (static_cast<size_t>(slot) + 1 == items.size()) {
    items.pop_back();  // the newest goes first in the common spawn-and-expire case
    // Gaps just below the removed tail go too, so the last entry of a non-empty list is live.
    while (!items.empty() && !items.back() && holes > 0) {
      items.pop_back();
      --holes;
    }
    return;
  }
  // Both limits must be met: with 100 slots the 64th hole compacts, with 200 the 100th.
  if (++holes < kMinHolesToCompact || holes * 2 < items.size()) return;
  size_t w = 0;
  for (T* e : items) {
    if (!e) continue;
    // Without the new index, a later Remove would fail its slot check and leave the pointer
    // listed.
    e->renderSlot_ = static_cast<int>(w);
    items[w++] = e;
  }
  items.resize(w);
  holes = 0;
}

void Material::VisitFields(FieldVisitor& v) {
  v("color", color);
  v("mainTextureOffset", mainTextureOffset);
  v("texture", texture);
  v("shading", shading);
  v("emission", emission);
  v("textureScale", textureScale);
}

bool Material::SetColor(std::string_view property, Color value) {
  if (property != kColor) return false;
  color = value;
  return true;
}

bool Material::GetColor(std::string_view property, Color& out) const {
  if (property != kColor) return false;
  out = color;
  return true;
}

bool Material::SetTextureOffset(std::string_view property, Vec2 value) {
  if (property != kMainTex) return false;
  mainTextureOffset = value;
  return true;
}

bool Material::GetTextureOffset(std::string_view property, Vec2& out) const {
  if (property != kMainTex) return false;
  out = mainTextureOffset;
  return true;
}

bool Material::SetTextureScale(std::string_view property, Vec2 value) {
  if (property != kMainTex) return false;
  textureScale = value;
  return true;
}

bool Material::GetTextureScale(std::string_view property, Vec2& out) const {
  if (property != kMainTex) return false;
  out = textureScale;
  return true;
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
  v("mesh", mesh);
  v("size", size);
  v("center", center);
  v("materials", materials);
  v("castShadows", castShadows);
}

void MeshRenderer::OnEnable() {
  RenderList::Of(world()).meshes_.Add(this);
}

void MeshRenderer::OnDisable() {
  RenderList::Of(world()).meshes_.Remove(this);
}

void TextMesh::VisitFields(FieldVisitor& v) {
  v("text", text);
  v("color", color);
  v("characterSize", characterSize);
  v("alignment", alignment);
}

void TextMesh::OnEnable() {
  RenderList::Of(world()).texts_.Add(this);
}

void TextMesh::OnDisable() {
  RenderList::Of(world()).texts_.Remove(this);
}

RenderList& RenderList::Of(World& world) {
  return world.GetOrAddSystem<RenderList>();
}

}  // namespace Tarvio::Engine
