/*
 * Builds the fixed table of driving surfaces, giving each a shared physics material, its tyre
 * values, a dust template and a sound. The material accessors come first in the flow: the table
 * stores the very pointers they return, so a scene that lays the same pointer on its ground is
 * recognised by matches() without comparing names. instance() runs gameAsset() once and keeps the
 * result for the whole process.
 */
#include "game/race/vehicle/ground_materials.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/procedural_textures.h"

namespace game {

// A null on either side never matches. The pointer is tested first, and the name then accepts a
// separate material object that carries the same name.
bool GroundMaterialFrictions::matches(const engine::PhysicMaterial* material) const {
  if (!groundMaterial || !material) return false;
  return groundMaterial.get() == material || groundMaterial->name == material->name;
}

namespace {

engine::PhysicMaterialPtr makeMaterial(const char* name, float friction) {
  auto m = std::make_shared<engine::PhysicMaterial>();
  m->name = name;
  m->dynamicFriction = m->staticFriction = friction;
  return m;
}

// Builds a looping dust cloud that differs between surfaces only in name, colour and rate. The
// softDot texture is a static, made on the first call and shared by the later ones.
ParticleTemplate dust(const char* name, engine::Color colour, float rate) {
  engine::ParticleSettings s;
  s.duration = 1;
  s.loop = true;
  s.playOnAwake = true;
  s.startLifetime = {0.8f, 1.6f};
  s.startSpeed = {0.5f, 1.5f};
  s.startSize = {0.5f, 1.1f};
  s.startColor = colour;
  s.gravityModifier = -0.05f;
  s.rateOverTime = rate;
  s.coneAngle = 35;
  // At the table's highest rate, 45 a second for sand, and the longest life of 1.6 s, about 72
  // particles are alive, so the cap of 120 leaves room.
  s.maxParticles = 120;
  s.colorOverLifetime = {{0, {1, 1, 1, 0.8f}}, {1, {1, 1, 1, 0}}};
  s.sizeOverLifetime = engine::AnimationCurve::linear(0, 0.6f, 1, 1.6f);
  s.groundFade = 0.5f;  // no cut where the cloud meets the road
  auto material = engine::Material::particles(false);
  static const auto dot = engine::ProceduralTextures::softDot();
  material->setMainTexture(dot);
  return {s, material, name};
}

}  // namespace

// The material is created on the first call and the same pointer is returned ever after, which
// keeps pointer comparison in matches() valid.
const engine::PhysicMaterialPtr& GroundMaterials::asphalt() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Asphalt", 1.0f);
  return m;
}
const engine::PhysicMaterialPtr& GroundMaterials::grass() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Grass", 0.6f);
  return m;
}
const engine::PhysicMaterialPtr& GroundMaterials::sand() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Sand", 0.5f);
  return m;
}
const engine::PhysicMaterialPtr& GroundMaterials::dirt() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Dirt", 0.7f);
  return m;
}
const engine::PhysicMaterialPtr& GroundMaterials::rock() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Rock", 0.8f);
  return m;
}
// No table entry carries this material, so matches() finds none for it; gameAsset() sets it as
// terrainPhysicMaterial instead.
const engine::PhysicMaterialPtr& GroundMaterials::terrain() {
  static const engine::PhysicMaterialPtr m = makeMaterial("Terrain", 0.6f);
  return m;
}

GroundMaterials GroundMaterials::gameAsset() {
  GroundMaterials g;
  const auto skid = engine::builtinClip("skid");
  // The values run in member order: forward stiffness 2.2, sideways 1.4, slip 0.3, damp 0.25.
  // Entries are addressed by position, so asphalt must stay first as the fallback.
  g.frictions.push_back({asphalt(), 2.2f, 1.4f, 0.3f, 0.25f, dust("Asphalt Dust", {0.75f, 0.75f, 0.75f, 0.6f}, 30),
                         skid});
  g.frictions.push_back({grass(), 1.1f, 0.9f, 0.2f, 1.5f, dust("Grass Dust", {0.45f, 0.4f, 0.25f, 0.7f}, 35), skid});
  g.frictions.push_back({sand(), 0.85f, 0.7f, 0.15f, 3.0f, dust("Sand Dust", {0.85f, 0.75f, 0.55f, 0.8f}, 45), skid});
  g.frictions.push_back({dirt(), 1.4f, 1.05f, 0.2f, 2.0f, dust("Dirt Dust", {0.55f, 0.45f, 0.32f, 0.8f}, 40), skid});
  g.frictions.push_back({rock(), 1.7f, 1.15f, 0.3f, 1.0f, dust("Rock Dust", {0.6f, 0.6f, 0.58f, 0.6f}, 25), skid});
  // The terrain's textures: 0 grass, 1 sand, 2 dirt, 3 rock.
  g.useTerrainSplatMapForGroundFrictions = true;
  g.terrainPhysicMaterial = terrain();
  // Position is the terrain texture and value is the entry: texture 0 (grass) gives entry 1,
  // texture 3 (rock) gives entry 4. Reordering the pushes above means changing this list too.
  g.terrainSplatMapIndex = {1, 2, 3, 4};
  return g;
}

// The reference is mutable, so a change made through it is seen by every later reader.
GroundMaterials& GroundMaterials::instance() {
  static GroundMaterials asset = gameAsset();
  return asset;
}

VELKARO_REGISTER(GroundMaterials) {
  engine::assetsByName<const engine::PhysicMaterial>() = [](std::string_view name) -> engine::PhysicMaterialPtr {
    using G = GroundMaterials;
    for (const engine::PhysicMaterialPtr* m : {&G::asphalt(), &G::grass(), &G::sand(), &G::terrain()})
      if ((*m)->name == name) return *m;
    return nullptr;
  };
  r.value("frictions", &GroundMaterials::frictions);
  r.value("useTerrainSplatMapForGroundFrictions", &GroundMaterials::useTerrainSplatMapForGroundFrictions);
  r.value("terrainPhysicMaterial", &GroundMaterials::terrainPhysicMaterial);
  r.value("terrainSplatMapIndex", &GroundMaterials::terrainSplatMapIndex);
}

}  // namespace game
