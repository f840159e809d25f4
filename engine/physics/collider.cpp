/*
 * Connects collider components to the physics world and builds the Bullet shapes they collide
 * with. Enabling registers a collider, disabling or destroying it takes it out, and a changed
 * parameter asks the world for a rebuild. buildShape() turns the component's parameters into a
 * shape, an offset and a volume in the collider's ColliderState. For terrain it also stores scaled
 * heights and cell sizes, which terrainBelow() and terrainRay() read directly instead of going
 * through Bullet. The terrain queries on the component read its TerrainData, so they need no
 * registration.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include <spdlog/spdlog.h>
#include "engine/physics/physics_internal.h"

namespace engine {

// ---- Collider ----

Collider::~Collider() {
  // Covers a collider destroyed while still registered, so the world does not keep a reference to
  // it. With no current world there is nothing to leave.
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->removeCollider(*this);
}

void Collider::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->addCollider(*this);
}

void Collider::onDisable() {
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->removeCollider(*this);
}

// A collider without a state has no built shape to replace, so its setters merely store the new
// value.
void Collider::shapeChanged() {
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->rebuildCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setMaterial(PhysicMaterialPtr material) {
  material_ = std::move(material);
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // A registered collider answers from the owner it was grouped under, which may have no body.
  // Otherwise the parent chain is searched, starting at the collider's own object and passing over
  // bodies on inactive objects.
  if (state_) return state_->owner ? state_->owner->rb : nullptr;
  for (const GameObject* o = gameObject(); o; o = o->parentObject())
    if (auto* rb = o->getComponent<Rigidbody>(); rb && o->activeInHierarchy()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  // A registered collider can still lack a shape: buildShape() leaves it null when mesh or terrain
  // data is unusable.
  if (!state_ || !state_->shape) return {transform()->position(), {}};
  btTransform t;
  // Without a collision object of its own, the collider's place is its owner's frame combined with
  // its local transform.
  if (state_->object)
    t = state_->object->getWorldTransform();
  else
    t = state_->owner->objectFrame() * state_->local;
  btVector3 lo, hi;
  state_->shape->getAabb(t, lo, hi);
  return Bounds::fromMinMax(detail::fromBt(lo), detail::fromBt(hi));
}

void CapsuleCollider::setDirection(int axis) {
  VELKARO_ASSERT(axis >= 0 && axis <= 2, "capsule direction is an axis: 0 x, 1 y, 2 z");
  direction_ = axis;
  shapeChanged();
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  shapeChanged();
}

// ---- Terrain ----

namespace detail {

// Tells whether the ground under a rectangle lies wholly below the plane dot(p, normal) = offset.
// Testing height samples is enough: the ground between them is flat triangles, and a triangle's
// furthest point along a direction is one of its corners. A sample exactly on the plane counts as
// not below.
bool ColliderState::terrainBelow(float x0, float z0, float x1, float z1, Vector3 normal, float offset) const {
  if (resolution < 2) return true;
  const float last = float(resolution - 1);
  const float fx0 = std::max((x0 - terrainOrigin.x) / cellX, 0.0f), fx1 = std::min((x1 - terrainOrigin.x) / cellX, last);
  const float fz0 = std::max((z0 - terrainOrigin.z) / cellZ, 0.0f), fz1 = std::min((z1 - terrainOrigin.z) / cellZ, last);
  // The range is rounded outwards to include the corners of partly covered cells: 2.3 to 4.1 tests
  // samples 2 to 5. The clamping above keeps the indices inside the grid.
  for (int z = int(fz0), zEnd = int(std::ceil(fz1)); z <= zEnd; ++z) {
    const float* row = heights.data() + std::size_t(z) * std::size_t(resolution);
    const float pz = terrainOrigin.z + float(z) * cellZ;
    for (int x = int(fx0), xEnd = int(std::ceil(fx1)); x <= xEnd; ++x) {
      const Vector3 p{terrainOrigin.x + float(x) * cellX, terrainOrigin.y + row[x], pz};
      if (Vector3::dot(p, normal) >= offset) return false;
    }
  }
  return true;
}

namespace {

// A point counts as inside a triangle when none of its barycentric coordinates is below -this, as
// with the world's ray query.
constexpr float kTriangleEdge = 1e-4f;

// The nearest crossing so far of a segment over a terrain, in cell units (u, v from a cell's
// corner) and heights: where a segment running from `above` over a triangle's plane to `above` +
// `change` crosses it, if nearer than `fraction`; the crossing's u and v are those of the segment.
struct Crossing {
  float fraction = 1, slopeU = 0, slopeV = 0;
  bool fromAbove = false, found = false;

  // The plane h = base + su u + sv v, the segment from (u0, v0, y0) by (du, dv, dy); `far` picks
  // the triangle beyond the cell's diagonal (u + v >= 1) over the near one.
  void meet(bool far, float base, float su, float sv, float u0, float v0, float y0, float du, float dv, float dy) {
    const float above0 = y0 - (base + su * u0 + sv * v0);
    const float above1 = above0 + dy - (su * du + sv * dv);
    // Ends on the same side, or an end exactly on the plane, give no crossing. Past this test the
    // signs differ, so the division below cannot be by zero: heights 3 and -1 give f = 3 / 4 =
    // 0.75.
    if (above0 * above1 >= 0) return;
    const float f = above0 / (above0 - above1);
    // An equally near crossing does not replace the earlier one, and the negated form also rejects
    // NaN.
    if (!(f < fraction)) return;
    const float u = u0 + du * f, v = v0 + dv * f, e = -kTriangleEdge;
    // The tolerance makes neighbouring triangles overlap slightly, so rounding cannot let a
    // segment slip through their shared edge.
    if (far ? !(1 - u >= e && 1 - v >= e && u + v - 1 >= e) : !(u >= e && v >= e && 1 - u - v >= e)) return;
    fraction = f, slopeU = su, slopeV = sv, fromAbove = above0 > 0, found = true;
  }
};

}  // namespace

// Finds the nearest ground crossing between a and b. On entry `fraction` is the limit to beat; it
// and `normal` are written only on a hit. TooLong means no cell was examined, so it must not be
// read as a miss.
ColliderState::RayRead ColliderState::terrainRay(Vector3 a, Vector3 b, float& fraction, Vector3& normal) const {
  constexpr int kMostCells = 16;
  if (resolution < 2) return RayRead::Missed;
  // The segment in cell units (x and z) and metres above the terrain's origin (y).
  const float ax = (a.x - terrainOrigin.x) / cellX, bx = (b.x - terrainOrigin.x) / cellX;
  const float az = (a.z - terrainOrigin.z) / cellZ, bz = (b.z - terrainOrigin.z) / cellZ;
  const float ay = a.y - terrainOrigin.y, du = bx - ax, dv = bz - az, dy = b.y - a.y;
  const float loX = std::min(ax, bx), hiX = std::max(ax, bx), loZ = std::min(az, bz), hiZ = std::max(az, bz);
  const float cells = float(resolution - 1);
  if (!(hiX >= 0 && loX < cells && hiZ >= 0 && loZ < cells)) return RayRead::Missed;
  // The cells the segment passes over, as the world's ray query takes them. Both ends now lie in
  // [0, cells], where a conversion truncates as floor() would.
  const int x0 = int(std::max(loX, 0.0f)), x1 = std::min(int(std::min(hiX, cells)), resolution - 2);
  const int z0 = int(std::max(loZ, 0.0f)), z1 = std::min(int(std::min(hiZ, cells)), resolution - 2);
  // This counts the rectangle around the segment, not the cells it really crosses: 16 x 1 is
  // accepted, while a diagonal over 5 x 5 cells counts as 25 and is refused.
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostCells) return RayRead::TooLong;
  const std::size_t res = std::size_t(resolution);
  Crossing c;
  c.fraction = fraction;
  // Each cell is split along the diagonal from (x+1, z) to (x, z+1), as the collision shape is: the
  // near triangle from the corner at (x, z), the far one from (x+1, z+1).
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const float* row = heights.data() + std::size_t(z) * res + std::size_t(x);
      // The first digit is the step in x, the second the step in z.
      const float h00 = row[0], h10 = row[1], h01 = row[res], h11 = row[res + 1];
      const float u0 = ax - float(x), v0 = az - float(z);
      // Where u + v runs along the segment says which triangles it can meet.
      const float s0 = u0 + v0, s1 = s0 + du + dv;
      if (std::min(s0, s1) <= 1 + kTriangleEdge) c.meet(false, h00, h10 - h00, h01 - h00, u0, v0, ay, du, dv, dy);
      if (std::max(s0, s1) >= 1 - kTriangleEdge) {
        // The far triangle's slopes come from the two edges meeting at h11. meet() measures planes
        // from the corner at (0, 0), so the base is extended back to there; at (0, 1) the plane
        // then gives h11 - su = h01, as it should.
        const float su = h11 - h01, sv = h11 - h10;
        c.meet(true, h11 - su - sv, su, sv, u0, v0, ay, du, dv, dy);
      }
    }
  if (!c.found) return RayRead::Missed;
  fraction = c.fraction;
  // The slopes are per cell, so the world normal is (-slopeU / cellX, 1, -slopeV / cellZ).
  // Multiplying by cellX * cellZ avoids the divisions but leaves it unnormalised. With cellX = 2,
  // cellZ = 1 and slopeU = 2 it is (-2, 2, 0), a 45 degree slope. A hit from below turns it
  // downwards, towards the segment's start.
  normal = Vector3(-c.slopeU * cellZ, cellX * cellZ, -c.slopeV * cellX) * (c.fromAbove ? 1.0f : -1.0f);
  return RayRead::Hit;
}

}  // namespace detail

bool TerrainCollider::sampleHeight(Vector3 p, float& height) const {
  if (!data_ || data_->heightmapResolution < 2) return false;
  const int res = data_->heightmapResolution;
  Vector3 normal;
  return detail::sampleHeightfield(data_->heights.data(), data_->size.y, res, transform()->position(),
                                   data_->size.x / float(res - 1), data_->size.z / float(res - 1), p.x, p.z, height,
                                   normal);
}

bool TerrainCollider::terrainWeightsAt(Vector3 p, std::vector<float>& out) const {
  out.clear();
  if (!data_ || data_->alphamapResolution <= 0 || data_->alphamapLayers <= 0) return false;
  const TerrainData& d = *data_;
  const int res = d.alphamapResolution;
  if (d.alphamaps.size() < std::size_t(res) * std::size_t(res) * std::size_t(d.alphamapLayers)) return false;
  const Vector3 origin = transform()->position();
  const float u = (p.x - origin.x) / d.size.x, v = (p.z - origin.z) / d.size.z;
  // Written as a negated range so that NaN, such as 0 / 0 from a terrain of zero size, is refused
  // before the conversion to int.
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
  // The far edge belongs to the last cell: at res = 512, u = 1 gives 512 and is clamped to 511.
  const int col = std::min(int(u * float(res)), res - 1), row = std::min(int(v * float(res)), res - 1);
  for (int layer = 0; layer < d.alphamapLayers; ++layer) out.push_back(d.weightAt(col, row, layer));
  return true;
}

// ---- Shapes ----

namespace detail {

namespace {

Vector3 absScale(const Transform& t) {
  const Vector3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Scale is baked into the points here. `volume` receives that of the bounding box around them,
// which is at least as large as the hull's own.
std::unique_ptr<btCollisionShape> convexHull(const MeshCollider& m, Vector3 scale, float& volume) {
  auto hull = std::make_unique<btConvexHullShape>();
  // The box starts inside out so the first vertex sets both corners. Without vertices it stays
  // infinite, hence the zero case for the volume.
  Vector3 lo{Mathf::kInfinity, Mathf::kInfinity, Mathf::kInfinity}, hi = lo * -1.0f;
  for (Vector3 v : m.vertices()) {
    const Vector3 p = Vector3::scale(v, scale);
    // False postpones the bounding box update, which is done once after the last point.
    hull->addPoint(toBt(p), false);
    lo = Vector3::min(lo, p), hi = Vector3::max(hi, p);
  }
  // Bullet grows hulls by their margin (4 cm by default); keep the surface where the mesh has it.
  hull->setMargin(0.005f);
  hull->recalcLocalAabb();
  const Vector3 size = hi - lo;
  volume = m.vertices().empty() ? 0 : size.x * size.y * size.z;
  return hull;
}

}  // namespace

void buildShape(ColliderState& cs, bool movingOwner) {
  Collider& c = *cs.collider;
  const Vector3 s = absScale(*c.transform());
  // The shape goes before the mesh array because a triangle mesh shape refers to that array
  // without owning it. Clearing everything first also means an early return leaves no stale shape
  // or volume.
  cs.shape.reset();
  cs.mesh.reset();
  cs.shapeOffset = btTransform::getIdentity();
  cs.volume = 0;
  cs.isTerrain = false;
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    const Vector3 half = Vector3::scale(box->size(), s) * 0.5f;
    cs.shape = std::make_unique<btBoxShape>(toBt({std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}));
    cs.shapeOffset.setOrigin(toBt(Vector3::scale(box->center(), s)));
    cs.volume = 8 * std::fabs(half.x * half.y * half.z);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale (1, 2, 1)
    // gives 1.
    const float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
    cs.shape = std::make_unique<btSphereShape>(r);
    cs.shapeOffset.setOrigin(toBt(Vector3::scale(sphere->center(), s)));
    cs.volume = 4.18879f * r * r * r;
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    const int axis = capsule->direction();
    // The modulo picks the two axes across the capsule: for axis 1 they are 2 and 0.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::fabs(capsule->radius()) * across;
    // Bullet takes the length between the cap centres. Radius 0.5 and height 2 leave 1; a height
    // under twice the radius leaves 0, which is a sphere.
    const float straight = std::max(0.0f, std::fabs(capsule->height()) * s[axis] - 2 * r);
    if (axis == 0)
      cs.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (axis == 2)
      cs.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    else
      cs.shape = std::make_unique<btCapsuleShape>(r, straight);
    cs.shapeOffset.setOrigin(toBt(Vector3::scale(capsule->center(), s)));
    cs.volume = 3.14159f * r * r * (straight + 1.33333f * r);
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    if (mesh->vertices().empty() || mesh->indices().size() < 3) return;
    if (mesh->convex() || movingOwner) {
      if (!mesh->convex())
        if (static bool said = false; !std::exchange(said, true))
          spdlog::warn("a concave MeshCollider on a moving Rigidbody collides as its convex hull; set convex = true");
      cs.shape = convexHull(*mesh, s, cs.volume);
      return;
    }
    // Bullet reads vertices through these indices unchecked, so one bad index rejects the whole
    // mesh.
    for (int i : mesh->indices())
      if (i < 0 || std::size_t(i) >= mesh->vertices().size()) {
        if (static bool said = false; !std::exchange(said, true))
          spdlog::error("a MeshCollider has an index outside its vertices; ignored");
        return;
      }
    cs.meshVertices.clear();
    for (Vector3 v : mesh->vertices()) cs.meshVertices.insert(cs.meshVertices.end(), {v.x, v.y, v.z});
    // Leftover indices that form no whole triangle are dropped: 8 indices keep 6.
    cs.meshIndices.assign(mesh->indices().begin(), mesh->indices().end() - std::ptrdiff_t(mesh->indices().size() % 3));
    // The array only points into meshVertices and meshIndices, so neither may be resized or freed
    // while the shape lives. The vertices are unscaled; the shape's local scaling applies the
    // object's scale.
    auto array = std::make_unique<btTriangleIndexVertexArray>(
        int(cs.meshIndices.size() / 3), cs.meshIndices.data(), int(3 * sizeof(int)),
        int(mesh->vertices().size()), cs.meshVertices.data(), int(3 * sizeof(btScalar)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    shape->setLocalScaling(toBt(s));
    cs.mesh = std::move(array);
    cs.shape = std::move(shape);
  } else if (auto* terrain = dynamic_cast<TerrainCollider*>(&c)) {
    const auto& data = terrain->terrainData();
    if (!data || data->heightmapResolution < 2 ||
        data->heights.size() < std::size_t(data->heightmapResolution) * std::size_t(data->heightmapResolution)) {
      if (static bool said = false; !std::exchange(said, true))
        spdlog::error("a TerrainCollider has no usable height data; ignored");
      return;
    }
    const int res = data->heightmapResolution;
    // Bullet keeps a pointer to these heights rather than a copy, so the vector must stay
    // unchanged as long as the shape exists. They are stored in world units: 0.5 on a terrain 50
    // high becomes 25.
    cs.heights.resize(std::size_t(res) * std::size_t(res));
    for (std::size_t i = 0; i < cs.heights.size(); ++i) cs.heights[i] = data->heights[i] * data->size.y;
    // The lower bound on the maximum keeps the height range from being empty on a flat terrain.
    // The 1 makes y the up axis. The final false selects the cell diagonal that terrainRay()
    // assumes, so the two must change together.
    auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, cs.heights.data(), 0.0f,
                                                             std::max(data->size.y, 1e-3f), 1, false);
    cs.resolution = res;
    // There is one cell fewer than samples along a side: 500 over 513 samples gives 500 / 512 =
    // 0.9765625.
    cs.cellX = data->size.x / float(res - 1);
    cs.cellZ = data->size.z / float(res - 1);
    field->setLocalScaling(btVector3(cs.cellX, 1, cs.cellZ));
    field->buildAccelerator();
    cs.shape = std::move(field);
    cs.isTerrain = true;
  }
}

}  // namespace detail

}  // namespace engine
