/*
 * Turns a generated map's plain data into a tree of scene objects under one root: terrain, road
 * cells, scenery cells, far hills and edge walls. Each drawn cell passes through a helper that
 * drops its empty sub-meshes and reports which ones it kept, and the road cells pick their
 * materials from that report. Materials and terrain textures are made on the first build and
 * shared by later ones. The result gives the caller the root, the terrain and a list of walkable
 * objects, filled along the way.
 */
#include "game/world/map_objects.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/nav/nav_mark.h"
#include "engine/physics/collider.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/terrain_renderer.h"
#include "game/race/vehicle/ground_materials.h"

namespace game {

using namespace engine;

namespace {

// Red and white blocks along v, a darker lip at the outer edge.
std::shared_ptr<Texture> kerbTexture() {
  const int n = 64;
  std::vector<std::uint8_t> px(std::size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Rows 0 to 31 are red and 32 to 63 white, so one repeat of the texture holds one block of
      // each colour.
      const bool red = y < n / 2;
      // Columns 57 to 63 are dimmed: the red channel of a red block drops from 200 to 160 there.
      const float lip = x > n - 8 ? 0.8f : 1.0f;
      std::uint8_t* p = &px[(std::size_t(y) * n + std::size_t(x)) * 4];
      p[0] = std::uint8_t((red ? 200 : 235) * lip), p[1] = std::uint8_t((red ? 38 : 235) * lip),
      p[2] = std::uint8_t((red ? 32 : 230) * lip), p[3] = 255;
    }
  auto t = std::make_shared<Texture>(n, n, std::move(px));
  t->setName("Kerb");
  return t;
}

// The road array is indexed by RoadMaterial, the same order as a road cell's sub-meshes, so a
// sub-mesh index picks its material directly.
struct MapMaterials {
  std::shared_ptr<Material> road[kRoadMaterials];
  std::shared_ptr<Material> scenery, horizon;
  MapMaterials() {
    auto lit = [](std::shared_ptr<Texture> texture, float gloss, Color colour = Color::white()) {
      auto m = Material::lit(colour);
      m->setMainTexture(std::move(texture));
      m->setFloat("glossiness", gloss);
      return m;
    };
    // These names describe textures, not road materials: the dirt road below wears the sand
    // texture, and the dirt texture goes to the shoulder.
    static const auto asphalt = ProceduralTextures::asphalt(), dirt = ProceduralTextures::dirt(256, 12),
                      gravel = ProceduralTextures::sand(256, 13);
    road[kRoadAsphalt] = lit(asphalt, 0.3f);
    road[kRoadDirt] = lit(gravel, 0.05f, {0.66f, 0.62f, 0.56f, 1});
    road[kRoadKerb] = lit(kerbTexture(), 0.3f);
    road[kRoadShoulder] = lit(dirt, 0.05f, {0.75f, 0.72f, 0.66f, 1});
    road[kRoadAsphalt]->setName("Road (asphalt)");
    road[kRoadDirt]->setName("Road (dirt)");
    road[kRoadKerb]->setName("Kerb");
    road[kRoadShoulder]->setName("Road shoulder");
    // No texture and a white base, because the scenery's colours come from its vertices.
    scenery = Material::lit(Color::white());
    scenery->setName("Scenery");
    scenery->setFloat("glossiness", 0.1f);
    scenery->setFloat("specular", 0.04f);
    horizon = Material::lit(Color::white());
    horizon->setName("Far hills");
    horizon->setFloat("specular", 0.0f);
  }
};

// The mesh of `data`, keeping only its non-empty sub-meshes; `used` gets their indices.
std::shared_ptr<Mesh> toMesh(const MeshData& data, const std::string& name, std::vector<int>& used) {
  auto mesh = std::make_shared<Mesh>();
  mesh->setName(name);
  mesh->setVertices(data.vertices);
  mesh->setNormals(data.normals);
  mesh->setUv(data.uv);
  if (!data.colors.empty()) mesh->setColors(data.colors);
  used.clear();
  // Packs the kept sub-meshes together: with only asphalt (0) and shoulder (3) filled, `used`
  // becomes {0, 3}, and the mesh's sub-mesh 1 takes its triangles from sub-mesh 3 of the data.
  for (std::size_t i = 0; i < data.subMeshes.size(); ++i)
    if (!data.subMeshes[i].empty()) used.push_back(int(i));
  mesh->setSubMeshCount(int(used.size()));
  for (std::size_t k = 0; k < used.size(); ++k) mesh->setTriangles(data.subMeshes[std::size_t(used[k])], int(k));
  return mesh;
}

// Each surface gets a child object of its own, so asphalt and dirt in one cell can carry different
// physics materials. Empty data adds no child.
void addCollider(GameObject* parent, const char* name, const CollisionData& data, const PhysicMaterialPtr& material) {
  if (data.empty()) return;
  GameObject* go = GameObject::create(name, parent->transform());
  go->addComponent<MeshCollider>(data.vertices, data.indices)->setMaterial(material);
}

}  // namespace

BuiltMap buildMapObjects(const MapGeometry& g, const std::string& name) {
  // Built once and shared between maps, so changing one of these materials at run time would show
  // on every map that uses it.
  static const MapMaterials materials;
  BuiltMap built;
  built.root = GameObject::create(name);
  Transform* root = built.root->transform();

  GameObject* terrain = GameObject::create("Terrain", root);
  terrain->transform()->setPosition(g.ground.origin);
  terrain->addComponent<TerrainCollider>(g.ground.terrain)->setMaterial(GroundMaterials::terrain());
  auto* look = terrain->addComponent<TerrainRenderer>(g.ground.terrain);
  static const auto grass = ProceduralTextures::grass(), sand = ProceduralTextures::sand(),
                    dirt = ProceduralTextures::dirt(), rock = ProceduralTextures::rock(),
                    detail = ProceduralTextures::detailNoise();
  // The layer order must match the weight-map channels (kTerrainGrass 0 to kTerrainRock 3);
  // swapping two entries would paint one ground type with the other's texture.
  look->setLayers({{grass, 9}, {sand, 8}, {dirt, 7}, {rock, 11}});
  look->setDetail(detail, 1.7f);
  terrain->addComponent<NavMark>(NavUse::walkable);
  built.terrain = terrain;
  built.walkable.push_back(terrain);

  GameObject* roads = GameObject::create("Roads", root);
  roads->addComponent<NavMark>(NavUse::walkable);
  std::vector<int> used;
  for (std::size_t i = 0; i < g.roads.size(); ++i) {
    const RoadCell& cell = g.roads[i];
    // A cell without a mesh is skipped whole, colliders included. Names keep the cell's index, so
    // their numbers can have gaps.
    if (cell.mesh.empty()) continue;
    GameObject* go = GameObject::create("Road " + std::to_string(i), roads->transform());
    go->addComponent<MeshFilter>(toMesh(cell.mesh, go->name(), used));
    std::vector<std::shared_ptr<Material>> list;
    // Material k belongs to packed sub-mesh k, so this list must follow `used`, and be read before
    // the next toMesh() call overwrites it.
    for (int m : used) list.push_back(materials.road[m]);
    go->addComponent<MeshRenderer>()->setSharedMaterials(std::move(list));
    addCollider(go, "Asphalt", cell.asphalt, GroundMaterials::asphalt());
    addCollider(go, "Dirt", cell.dirt, GroundMaterials::dirt());
    built.walkable.push_back(go);
  }

  GameObject* scenery = GameObject::create("Scenery", root);
  scenery->addComponent<NavMark>(NavUse::obstacle);
  for (std::size_t i = 0; i < g.scenery.size(); ++i) {
    const SceneryCell& cell = g.scenery[i];
    if (cell.mesh.empty()) continue;
    GameObject* go = GameObject::create("Scenery " + std::to_string(i), scenery->transform());
    go->addComponent<MeshFilter>(toMesh(cell.mesh, go->name(), used));
    go->addComponent<MeshRenderer>(materials.scenery);
    // The collider sits on the drawn object itself and, unlike the road colliders, is given no
    // physics material here.
    if (!cell.solid.empty()) go->addComponent<MeshCollider>(cell.solid.vertices, cell.solid.indices);
  }

  if (!g.horizon.empty()) {
    GameObject* far = GameObject::create("Horizon", root);
    far->addComponent<MeshFilter>(toMesh(g.horizon, "Far hills", used));
    far->addComponent<MeshRenderer>(materials.horizon);
  }
  GameObject* edge = GameObject::create("Map Edge", root);
  edge->addComponent<NavMark>(NavUse::obstacle);
  for (const Bounds& wall : g.walls) {
    GameObject* go = GameObject::create("Wall", edge->transform());
    go->transform()->setPosition(wall.center);
    // Extents are half sizes, so they are doubled to give the full box, centred on the object.
    // Walls get no renderer and stay invisible.
    go->addComponent<BoxCollider>(wall.extents * 2.0f);
  }
  return built;
}

}  // namespace game
