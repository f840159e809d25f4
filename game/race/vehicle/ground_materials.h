// GroundMaterials: the process-wide table of surfaces the wheels grip on. Each entry names a
// physics material with its forward and sideways tyre stiffness, the slip above which the wheel
// throws its dust, the wheel's damping rate and the dust and rolling sound. Entry 0 is the
// fallback surface. A terrain can pick entries per ground texture through terrainSplatMapIndex.
// The game's table: asphalt, grass, sand, dirt and rock; terrain textures 0 grass, 1 sand, 2 dirt, 3 rock.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/physic_material.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

struct GroundMaterialFrictions {
  engine::PhysicMaterialPtr groundMaterial;
  float forwardStiffness = 1.0f;
  float sidewaysStiffness = 1.0f;
  float slip = 0.25f;
  float damp = 1.0f;
  std::optional<ParticleTemplate> groundParticles;
  ClipPtr groundSound;

  // The entry stands for the material a wheel touches (the same material, or one of the same name).
  bool matches(const engine::PhysicMaterial* material) const;
};

struct GroundMaterials {
  std::vector<GroundMaterialFrictions> frictions;
  bool useTerrainSplatMapForGroundFrictions = false;
  engine::PhysicMaterialPtr terrainPhysicMaterial;
  std::vector<int> terrainSplatMapIndex;

  static GroundMaterials newAsset() { return {}; }
  static GroundMaterials gameAsset();
  static GroundMaterials& instance();

  // The game's surfaces, shared by the table and the scenes that lay them.
  static const engine::PhysicMaterialPtr& asphalt();
  static const engine::PhysicMaterialPtr& grass();
  static const engine::PhysicMaterialPtr& sand();
  static const engine::PhysicMaterialPtr& dirt();
  static const engine::PhysicMaterialPtr& rock();
  static const engine::PhysicMaterialPtr& terrain();
};

}  // namespace game

// Scripts read it as a record of its members.
namespace engine {
template <> struct ValueTraits<game::GroundMaterialFrictions> : RecordTraits<game::GroundMaterialFrictions> {
  using F = game::GroundMaterialFrictions;
  static constexpr auto members = std::tuple{
      recordMember("groundMaterial", &F::groundMaterial), recordMember("forwardStiffness", &F::forwardStiffness),
      recordMember("sidewaysStiffness", &F::sidewaysStiffness), recordMember("slip", &F::slip),
      recordMember("damp", &F::damp), recordMember("groundParticles", &F::groundParticles),
      recordMember("groundSound", &F::groundSound)};
};
}  // namespace engine
