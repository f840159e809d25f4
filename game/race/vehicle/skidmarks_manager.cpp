/*
 * Stores skid marks as linked sections in a ring and turns them into a mesh of quads.
 * AddSkidMark() fills the next slot, works out its left and right edges from the previous section
 * and raises the updated flag. lateUpdate() clears that flag and hands the mesh a callback, which
 * runs buildMesh() over the ring. Section numbers keep counting up and are reduced modulo the ring
 * size to find a slot, so an old number can point at a slot that has since been reused.
 */
#include "game/race/vehicle/skidmarks_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"

namespace game {

using engine::Vector3;

SkidmarksManager::SkidmarksManager(int maxMarks_)
    : maxMarks(std::max(1, maxMarks_)), skidmarks(std::size_t(maxMarks)) {}

// To continue a strip, the caller passes back the number returned last time; -1 starts a new
// strip. Intensity is capped at 1, and zero still adds a section, though with zero alpha.
int SkidmarksManager::AddSkidMark(Vector3 pos, Vector3 normal, float intensity, int lastIndex) {
  intensity = std::min(intensity, 1.0f);
  if (intensity < 0) return -1;
  // Follows a maxMarks changed after construction; resizing empties every section.
  if (int(skidmarks.size()) != maxMarks) skidmarks.assign(std::size_t(std::max(1, maxMarks)), {});
  const int ring = int(skidmarks.size());
  markSection& c = skidmarks[std::size_t(numMarks % ring)];
  const markSection previousEdges = c;  // a zero cross product keeps the slot's last edges
  c.pos = pos + normal * groundOffset;
  c.normal = normal;
  c.intensity = intensity;
  c.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& p = skidmarks[std::size_t(lastIndex % ring)];
    // The cross product of travel and ground normal points across the strip. Travel along +z on a
    // +y normal gives -x, so with a width of 0.275 posl lies 0.1375 towards -x and posr as far
    // towards +x.
    const Vector3 across = Vector3::cross(c.pos - p.pos, normal);
    if (across.sqrMagnitude() > 1e-12f) {
      const Vector3 x = across.normalized();
      c.posl = c.pos + x * (markWidth * 0.5f);
      c.posr = c.pos - x * (markWidth * 0.5f);
      c.tangent = engine::Vector4(x, 1);
      // A strip's first section had no direction when it was added, so it takes its edges from the
      // second. Both ends of that first quad then coincide, and the visible strip starts at the
      // second section.
      if (p.lastIndex == -1) {
        p.tangent = c.tangent;
        p.posl = c.posl;
        p.posr = c.posr;
      }
    } else if (&p != &c) {
      // Moving along the normal gives no direction: carry the strip's last edges along.
      c.posl = c.pos + (p.posl - p.pos);
      c.posr = c.pos + (p.posr - p.pos);
      c.tangent = p.tangent;
    } else {
      // Here the predecessor sits in the slot just overwritten, as happens with a ring of one, so
      // its old position is gone and offers no offset to copy.
      c.posl = previousEdges.posl;
      c.posr = previousEdges.posr;
      c.tangent = previousEdges.tangent;
    }
  }
  updated = true;
  return numMarks++;
}

void SkidmarksManager::buildMesh(engine::Mesh& mesh) const {
  std::vector<Vector3> vertices, normals;
  std::vector<engine::Vector4> tangents;
  std::vector<engine::Color> colours;
  std::vector<engine::Vector2> uvs;
  std::vector<std::uint32_t> triangles;
  const int ring = int(skidmarks.size());
  const int limit = std::min(numMarks, ring);
  for (int i = 0; i < limit; ++i) {
    const markSection& c = skidmarks[std::size_t(i)];
    // A strip's first section has nothing to join to, and a predecessor too far back may have been
    // overwritten by another strip. With a ring of 1024 and numMarks at 1030, predecessors
    // numbered 6 or lower are skipped.
    if (c.lastIndex == -1 || c.lastIndex <= numMarks - ring) continue;
    const markSection& p = skidmarks[std::size_t(c.lastIndex % ring)];
    const auto k = std::uint32_t(vertices.size());
    vertices.insert(vertices.end(), {p.posl, p.posr, c.posl, c.posr});
    normals.insert(normals.end(), {p.normal, p.normal, c.normal, c.normal});
    tangents.insert(tangents.end(), {p.tangent, p.tangent, c.tangent, c.tangent});
    // Black with the intensity as alpha, so the mark's strength can blend from one section to the
    // next.
    colours.insert(colours.end(), {{0, 0, 0, p.intensity}, {0, 0, 0, p.intensity}, {0, 0, 0, c.intensity},
                                   {0, 0, 0, c.intensity}});
    uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // The two triangles share the edge from p.posr to c.posl. For the second quad k is 4, giving
    // 4, 6, 5 and 6, 7, 5.
    triangles.insert(triangles.end(), {k, k + 2, k + 1, k + 2, k + 3, k + 1});
  }
  mesh.clear();
  mesh.setVertices(std::move(vertices));
  mesh.setNormals(std::move(normals));
  mesh.setTangents(std::move(tangents));
  mesh.setColors(std::move(colours));
  mesh.setUv(std::move(uvs));
  mesh.setTriangles(std::move(triangles));
}

void SkidmarksManager::awake() {
  if (int(skidmarks.size()) != maxMarks) skidmarks.assign(std::size_t(std::max(1, maxMarks)), {});
  if (auto* filter = getComponent<engine::MeshFilter>(); filter && !filter->sharedMesh()) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setName("Skidmarks");
    mesh->markDynamic();
    filter->setMesh(std::move(mesh));
  }
}

// Vertices are stored exactly as the positions were passed in, so the object must sit unrotated at
// the origin for the marks to lie where they were laid.
void SkidmarksManager::start() { transform()->setPositionAndRotation({}, engine::Quaternion::identity()); }

void SkidmarksManager::lateUpdate() {
  if (!updated) return;
  updated = false;
  // Built when the mesh is next read (drawn): a run that draws nothing never builds it.
  if (auto* filter = getComponent<engine::MeshFilter>(); filter && filter->mesh())
    filter->mesh()->fillOnRead([self = engine::Ref<SkidmarksManager>(this)](engine::Mesh& mesh) {
      // The callback may run well after this frame, so it checks that the manager still exists,
      // and it draws on the sections as they stand at that moment.
      if (const SkidmarksManager* marks = self.get()) marks->buildMesh(mesh);
    });
}

VELKARO_REGISTER(SkidmarksManager) {
  r.field("maxMarks", &SkidmarksManager::maxMarks);
  r.field("markWidth", &SkidmarksManager::markWidth);
  r.field("groundOffset", &SkidmarksManager::groundOffset);
  r.field("numMarks", &SkidmarksManager::numMarks);
  r.field("skidmarks", &SkidmarksManager::skidmarks);
  r.field("updated", &SkidmarksManager::updated);
  r.op("AddSkidMark", &SkidmarksManager::AddSkidMark);
}

}  // namespace game
