// Material: how a surface is drawn: a shader kind, a colour, a main texture and named
// properties (textures, floats, colours) the shader reads. Renderers share materials through
// std::shared_ptr; MeshRenderer::material() hands its renderer a copy of its own first.
//
// Render queue: 1000 background, 2000 opaque geometry (the default), 2450 alpha-tested,
// 3000 transparent (drawn after the opaque ones, back to front, without depth writes).
//
// Shader kinds and the properties they read (besides "color" and "mainTexture"):
//   Lit                 "glossiness" 0..1 (0.2), "specular" (0.15)
//   Paint               glossy car paint: "glossiness" (0.85), "specular" (0.9), "reflection" (0.35)
//   Glass               dark tinted glass, transparent: "glossiness" (0.95), "reflection" (0.6)
//   Unlit               colour * texture, no light, no fog when "fog" is 0
//   VertexColorTransparent  colour * vertex colour * texture, alpha blended (skid marks)
//   Particle / ParticleAdditive  billboards: vertex colour * texture, blended or added
//   Terrain             "splatMap" (RGBA weights of layers 0..3), "layer0".."layer3" with
//                       "tile0".."tile3" metres per repeat, "detail" with "detailTile"
//   Sky                 procedural sky: "zenithColor", "horizonColor", "groundColor",
//                       "sunColor", "sunSize" (0.03), "clouds" 0..1, "cloudColor"
//   Mirror              a lit surface that shows "_ReflectionTex" (what a reflection camera drew
//                       for the viewing camera, sampled at the fragment's screen point) by
//                       "reflectivity" 0..1 (0.85), more at grazing angles; "glossiness" (0.6),
//                       "specular" (0.5). Without the texture it is plain lit.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace engine {

enum class ShaderKind { Lit, Paint, Glass, Unlit, VertexColorTransparent, Particle, ParticleAdditive, Terrain, Sky, Mirror };

enum class SkyPreset { ClearDay, Sunset, Overcast };

namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
}  // namespace RenderQueue

class Material {
public:
  explicit Material(ShaderKind shader = ShaderKind::Lit, Color color = Color::white());
  Material(const Material& other) = default;
  Material& operator=(const Material&) = default;

  static std::shared_ptr<Material> lit(Color color);
  static std::shared_ptr<Material> paint(Color color);
  static std::shared_ptr<Material> glass(Color tint = {0.08f, 0.1f, 0.12f, 0.7f});
  static std::shared_ptr<Material> unlit(Color color, std::shared_ptr<Texture> texture = nullptr);
  static std::shared_ptr<Material> skidMarks();
  static std::shared_ptr<Material> particles(bool additive = false);
  static std::shared_ptr<Material> sky(SkyPreset preset);
  static std::shared_ptr<Material> mirror(Color tint = Color::white(), float reflectivity = 0.85f);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  ShaderKind shader() const { return shader_; }
  // Keeps the properties; resets the queue to the kind's default.
  void setShader(ShaderKind shader);

  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void setMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }
  // uv * scale + offset for the main texture.
  Vector2 mainTextureScale() const { return mainScale_; }
  void setMainTextureScale(Vector2 s) { mainScale_ = s; }
  Vector2 mainTextureOffset() const { return mainOffset_; }
  void setMainTextureOffset(Vector2 o) { mainOffset_ = o; }

  // True for the properties the shader kind reads and for any set on this material.
  bool hasProperty(std::string_view name) const;
  // "mainTexture" and "color" reach the main texture and colour.
  void setTexture(std::string_view name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> getTexture(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  // The value set, else the kind's default, else `fallback`.
  float getFloat(std::string_view name, float fallback = 0.0f) const;
  void setColor(std::string_view name, Color value);
  Color getColor(std::string_view name, Color fallback = Color::black()) const;
  const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const { return textures_; }

  int renderQueue() const { return renderQueue_; }
  void setRenderQueue(int queue) { renderQueue_ = queue; }
  bool isTransparent() const { return renderQueue_ >= 2500; }
  // Sets the queue to 3000 (true) or 2000 (false).
  void setTransparent(bool transparent) { renderQueue_ = transparent ? RenderQueue::kTransparent : RenderQueue::kGeometry; }

private:
  std::string name_;
  ShaderKind shader_;
  Color color_;
  std::shared_ptr<Texture> mainTexture_;
  Vector2 mainScale_{1, 1};
  Vector2 mainOffset_{0, 0};
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  int renderQueue_;
};

}  // namespace engine
