// Marked colliders into navigation geometry, in world space.
#include "engine/nav/nav_mark.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/transform.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

// Two triangles for each of the six faces, as indices into addBox's corners: 0 to 3 go round the
// bottom and corner k + 4 lies above corner k.
constexpr int boxTriangles[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

// Each corner is transformed by itself, so a turned box stays turned instead of growing to a
// world-aligned one. The indices count from 0, so `vertices` must come in empty.
void addBox(const Transform& t, Vector3 center, Vector3 half, std::vector<Vector3>& vertices, std::vector<int>& indices) {
  const Vector3 lo = center - half, hi = center + half;
  for (Vector3 p : {Vector3{lo.x, lo.y, lo.z}, Vector3{hi.x, lo.y, lo.z}, Vector3{hi.x, lo.y, hi.z},
                    Vector3{lo.x, lo.y, hi.z}, Vector3{lo.x, hi.y, lo.z}, Vector3{hi.x, hi.y, lo.z},
                    Vector3{hi.x, hi.y, hi.z}, Vector3{lo.x, hi.y, hi.z}})
    vertices.push_back(t.transformPoint(p));
  indices.assign(std::begin(boxTriangles), std::end(boxTriangles));
}

// The collider's surface as world triangles; false for shapes that have none (terrains go apart).
bool shapeTriangles(const Collider& c, std::vector<Vector3>& vertices, std::vector<int>& indices) {
  const Transform& t = *c.transform();
  vertices.clear();
  indices.clear();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    addBox(t, box->center(), box->size() * 0.5f, vertices, indices);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    for (Vector3 v : mesh->vertices()) vertices.push_back(t.transformPoint(v));
    indices = mesh->indices();
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    addBox(t, sphere->center(), Vector3::one() * sphere->radius(), vertices, indices);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    Vector3 half = Vector3::one() * capsule->radius();
    // A capsule is never shorter than its sphere: with radius 0.5, height 2 gives a half length of
    // 1, but height 0.6 gives 0.5 and not 0.3. The next line puts this on x, z or y by direction.
    const float along = std::max(capsule->height() * 0.5f, capsule->radius());
    (capsule->direction() == 0 ? half.x : capsule->direction() == 2 ? half.z : half.y) = along;
    addBox(t, capsule->center(), half, vertices, indices);
  }
  return !indices.empty();
}

}  // namespace

int NavigationSystem::addMarkedColliders() {
  int count = 0;
  // Shared by all colliders to reuse their memory; shapeTriangles clears both before filling them.
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  forEachComponentOfType<Collider>(false, [&](Collider* c) {
    // A disabled collider gets no mark and drops out with the unmarked ones.
    const NavMark* mark = c->isActiveAndEnabled() ? c->getComponentInParent<NavMark>() : nullptr;
    if (!mark || (c->isTrigger() && mark->use != NavUse::excluded)) return true;
    if (const auto* terrain = dynamic_cast<const TerrainCollider*>(c)) {
      const TerrainData* data = terrain->terrainData().get();
      // Without heights there is no highest one, and max_element below would return an end
      // iterator that must not be read.
      if (!data || data->heights.empty()) return true;
      const Vector3 origin = c->transform()->position();
      if (mark->use == NavUse::excluded) {
        // Heights are fractions of size.y: with the origin at 10, a highest value of 0.5 and
        // size.y 40, the top is 10 + 20 = 30. Only the transform's position enters.
        const float top = origin.y + *std::max_element(data->heights.begin(), data->heights.end()) * data->size.y;
        const Vector3 corners[] = {origin, origin + Vector3{data->size.x, 0, 0}, origin + Vector3{data->size.x, 0, data->size.z},
                                   origin + Vector3{0, 0, data->size.z}};
        addVolume(corners, top);
      } else {
        addTerrain(*data, origin, mark->use == NavUse::walkable ? NavArea::walkable : NavArea::notWalkable);
      }
      ++count;
      return true;
    }
    if (!shapeTriangles(*c, vertices, indices)) return true;
    if (mark->use == NavUse::excluded) {
      // The highest world vertex, so a tilted box excludes floor up to its topmost corner.
      float top = vertices.front().y;
      for (Vector3 v : vertices) top = std::max(top, v.y);
      addVolume(vertices, top);
    } else {
      addSource(vertices, indices, mark->use == NavUse::walkable ? NavArea::walkable : NavArea::notWalkable);
    }
    ++count;
    return true;
  });
  return count;
}

}  // namespace engine
