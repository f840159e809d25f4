/*
 * Stores a material's shader kind, colour, textures and named values, and fills gaps from a table
 * of defaults per kind. The constructor and setShader() take the render queue from that table,
 * getFloat() falls back on its numbers, and hasProperty() uses it to tell which names a kind
 * knows. Setters accept names the kind does not know and store them too. The factories build on
 * these setters, so their results can be changed afterwards like any other material.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

struct FloatDefault {
  std::string_view name;
  float value;
};
// Kinds with fewer entries leave the remaining slots with empty names, and the lookups skip those
// so that an empty query never matches one.
struct KindInfo {
  int queue;
  std::array<FloatDefault, 4> floats;
  std::array<std::string_view, 6> others;  // textures and colours it reads
};

// The tables are function statics, built on the first call and alive until exit, so the returned
// reference can be kept. A new ShaderKind needs a case here, or it silently gets the lit defaults
// and queue.
const KindInfo& info(ShaderKind kind) {
  static const KindInfo lit{RenderQueue::kGeometry, {{{"glossiness", 0.2f}, {"specular", 0.15f}}}, {}};
  static const KindInfo paint{
      RenderQueue::kGeometry, {{{"glossiness", 0.85f}, {"specular", 0.9f}, {"reflection", 0.35f}}}, {}};
  static const KindInfo glass{
      RenderQueue::kTransparent, {{{"glossiness", 0.95f}, {"specular", 1.0f}, {"reflection", 0.6f}}}, {}};
  static const KindInfo unlit{RenderQueue::kGeometry, {{{"fog", 1.0f}}}, {}};
  static const KindInfo vertexColor{RenderQueue::kTransparent, {}, {}};
  static const KindInfo particle{RenderQueue::kTransparent, {}, {}};
  static const KindInfo terrain{RenderQueue::kGeometry,
                                {{{"tile0", 8.0f}, {"tile1", 8.0f}, {"tile2", 8.0f}, {"tile3", 8.0f}}},
                                {"splatMap", "layer0", "layer1", "layer2", "layer3", "detail"}};
  static const KindInfo sky{RenderQueue::kBackground,
                            {{{"sunSize", 0.03f}, {"clouds", 0.0f}}},
                            {"zenithColor", "horizonColor", "groundColor", "sunColor", "cloudColor"}};
  static const KindInfo mirror{
      RenderQueue::kGeometry, {{{"reflectivity", 0.85f}, {"glossiness", 0.6f}, {"specular", 0.5f}}}, {"_ReflectionTex"}};
  switch (kind) {
    case ShaderKind::Lit: return lit;
    case ShaderKind::Paint: return paint;
    case ShaderKind::Glass: return glass;
    case ShaderKind::Unlit: return unlit;
    case ShaderKind::VertexColorTransparent: return vertexColor;
    case ShaderKind::Particle:
    case ShaderKind::ParticleAdditive: return particle;
    case ShaderKind::Terrain: return terrain;
    case ShaderKind::Sky: return sky;
    case ShaderKind::Mirror: return mirror;
  }
  return lit;
}

}  // namespace

Material::Material(ShaderKind shader, Color color) : shader_(shader), color_(color), renderQueue_(info(shader).queue) {}

// The queue is replaced by the new kind's, so a different one has to be set after this call. Named
// values stay and still override the new kind's defaults.
void Material::setShader(ShaderKind shader) {
  shader_ = shader;
  renderQueue_ = info(shader).queue;
}

std::shared_ptr<Material> Material::lit(Color color) { return std::make_shared<Material>(ShaderKind::Lit, color); }
std::shared_ptr<Material> Material::paint(Color color) { return std::make_shared<Material>(ShaderKind::Paint, color); }
std::shared_ptr<Material> Material::glass(Color tint) { return std::make_shared<Material>(ShaderKind::Glass, tint); }

std::shared_ptr<Material> Material::unlit(Color color, std::shared_ptr<Texture> texture) {
  auto m = std::make_shared<Material>(ShaderKind::Unlit, color);
  m->setMainTexture(std::move(texture));
  return m;
}

std::shared_ptr<Material> Material::skidMarks() {
  auto m = std::make_shared<Material>(ShaderKind::VertexColorTransparent, Color{0.08f, 0.08f, 0.08f, 0.75f});
  m->setName("Skid marks");
  return m;
}

std::shared_ptr<Material> Material::particles(bool additive) {
  auto m = std::make_shared<Material>(additive ? ShaderKind::ParticleAdditive : ShaderKind::Particle);
  m->setName(additive ? "Particles (additive)" : "Particles");
  return m;
}

std::shared_ptr<Material> Material::mirror(Color tint, float reflectivity) {
  auto m = std::make_shared<Material>(ShaderKind::Mirror, tint);
  m->setName("Mirror");
  // Stored on the material itself, so it wins over the kind's default of 0.85.
  m->setFloat("reflectivity", reflectivity);
  return m;
}

// Each preset sets every colour because colours have no defaults in the table: one left out would
// depend on the fallback its reader passes.
std::shared_ptr<Material> Material::sky(SkyPreset preset) {
  auto m = std::make_shared<Material>(ShaderKind::Sky);
  switch (preset) {
    case SkyPreset::ClearDay:
      m->setName("Sky (clear day)");
      m->setColor("zenithColor", Color::from255(62, 118, 201));
      m->setColor("horizonColor", Color::from255(186, 213, 235));
      m->setColor("groundColor", Color::from255(112, 118, 112));
      m->setColor("sunColor", Color::from255(255, 246, 220));
      m->setColor("cloudColor", Color::from255(250, 250, 252));
      m->setFloat("sunSize", 0.03f);
      m->setFloat("clouds", 0.25f);
      break;
    case SkyPreset::Sunset:
      m->setName("Sky (sunset)");
      m->setColor("zenithColor", Color::from255(48, 58, 120));
      m->setColor("horizonColor", Color::from255(246, 160, 96));
      m->setColor("groundColor", Color::from255(86, 66, 62));
      m->setColor("sunColor", Color::from255(255, 200, 120));
      m->setColor("cloudColor", Color::from255(236, 140, 120));
      m->setFloat("sunSize", 0.05f);
      m->setFloat("clouds", 0.35f);
      break;
    case SkyPreset::Overcast:
      m->setName("Sky (overcast)");
      m->setColor("zenithColor", Color::from255(140, 146, 156));
      m->setColor("horizonColor", Color::from255(190, 194, 198));
      m->setColor("groundColor", Color::from255(104, 106, 104));
      m->setColor("sunColor", Color::from255(220, 222, 226));
      m->setColor("cloudColor", Color::from255(170, 174, 180));
      // Zero has to be stored explicitly, as leaving it out would bring back the kind's 0.03.
      m->setFloat("sunSize", 0.0f);
      m->setFloat("clouds", 0.9f);
      break;
  }
  return m;
}

// True for a name the material stores or its kind lists, even if no value was set: a terrain has
// "layer0" before any texture is assigned, while getTexture() still returns null for it.
bool Material::hasProperty(std::string_view name) const {
  if (name == "color" || name == "mainTexture") return true;
  if (textures_.count(name) || floats_.count(name) || colors_.count(name)) return true;
  const KindInfo& k = info(shader_);
  return std::any_of(k.floats.begin(), k.floats.end(), [&](const FloatDefault& f) { return !f.name.empty() && f.name == name; }) ||
         std::any_of(k.others.begin(), k.others.end(), [&](std::string_view o) { return !o.empty() && o == name; });
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  // The main texture has its own member, so the name must be caught here and in getTexture()
  // alike, or the two would look in different places.
  if (name == "mainTexture") {
    mainTexture_ = std::move(texture);
    return;
  }
  auto it = textures_.find(name);
  // The key string is built only for a new name; later updates reuse the entry.
  if (it == textures_.end()) textures_.emplace(std::string(name), std::move(texture));
  else it->second = std::move(texture);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view name) const {
  if (name == "mainTexture") return mainTexture_;
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

void Material::setFloat(std::string_view name, float value) {
  auto it = floats_.find(name);
  if (it == floats_.end()) floats_.emplace(std::string(name), value);
  else it->second = value;
}

// Looks at the material's own value first, then the kind's default, then the fallback. A fresh lit
// material asked for "glossiness" with a fallback of 0.5 returns 0.2; asked for "clouds" it
// returns 0.5.
float Material::getFloat(std::string_view name, float fallback) const {
  if (auto it = floats_.find(name); it != floats_.end()) return it->second;
  for (const FloatDefault& f : info(shader_).floats)
    if (!f.name.empty() && f.name == name) return f.value;
  return fallback;
}

void Material::setColor(std::string_view name, Color value) {
  if (name == "color") {
    color_ = value;
    return;
  }
  auto it = colors_.find(name);
  if (it == colors_.end()) colors_.emplace(std::string(name), value);
  else it->second = value;
}

// Unlike getFloat() there is no default per kind, so an unset "zenithColor" yields the caller's
// fallback even though hasProperty() reports it on a sky.
Color Material::getColor(std::string_view name, Color fallback) const {
  if (name == "color") return color_;
  auto it = colors_.find(name);
  return it == colors_.end() ? fallback : it->second;
}

}  // namespace engine
