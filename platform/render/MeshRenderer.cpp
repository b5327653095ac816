#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
constexpr std::string_view kColor = "_Color";
constexpr std::string_view kMainTex = "_MainTex";

template <class T>
void Add(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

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
  Add(RenderList::Of(world()).meshes_, this);
}

void MeshRenderer::OnDisable() {
  std::erase(RenderList::Of(world()).meshes_, this);
}

void TextMesh::VisitFields(FieldVisitor& v) {
  v("text", text);
  v("color", color);
  v("characterSize", characterSize);
  v("alignment", alignment);
}

void TextMesh::OnEnable() {
  Add(RenderList::Of(world()).texts_, this);
}

void TextMesh::OnDisable() {
  std::erase(RenderList::Of(world()).texts_, this);
}

RenderList& RenderList::Of(World& world) {
  return world.GetOrAddSystem<RenderList>();
}

}  // namespace Tarvio::Engine
