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
  if (state_) return state_->owner ? state_->owner->rb : nullptr;
  for (const GameObject* o = gameObject(); o; o = o->parentObject())
    if (auto* rb = o->getComponent<Rigidbody>(); rb && o->activeInHierarchy()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (!state_ || !state_->shape) return {transform()->position(), {}};
  btTransform t;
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

bool ColliderState::terrainBelow(float x0, float z0, float x1, float z1, Vector3 normal, float offset) const {
  if (resolution < 2) return true;
  const float last = float(resolution - 1);
  const float fx0 = std::max((x0 - terrainOrigin.x) / cellX, 0.0f), fx1 = std::min((x1 - terrainOrigin.x) / cellX, last);
  const float fz0 = std::max((z0 - terrainOrigin.z) / cellZ, 0.0f), fz1 = std::min((z1 - terrainOrigin.z) / cellZ, last);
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
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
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

std::unique_ptr<btCollisionShape> convexHull(const MeshCollider& m, Vector3 scale, float& volume) {
  auto hull = std::make_unique<btConvexHullShape>();
  Vector3 lo{Mathf::kInfinity, Mathf::kInfinity, Mathf::kInfinity}, hi = lo * -1.0f;
  for (Vector3 v : m.vertices()) {
    const Vector3 p = Vector3::scale(v, scale);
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
    const float r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
    cs.shape = std::make_unique<btSphereShape>(r);
    cs.shapeOffset.setOrigin(toBt(Vector3::scale(sphere->center(), s)));
    cs.volume = 4.18879f * r * r * r;
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    const int axis = capsule->direction();
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::fabs(capsule->radius()) * across;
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
    for (int i : mesh->indices())
      if (i < 0 || std::size_t(i) >= mesh->vertices().size()) {
        if (static bool said = false; !std::exchange(said, true))
          spdlog::error("a MeshCollider has an index outside its vertices; ignored");
        return;
      }
    cs.meshVertices.clear();
    for (Vector3 v : mesh->vertices()) cs.meshVertices.insert(cs.meshVertices.end(), {v.x, v.y, v.z});
    cs.meshIndices.assign(mesh->indices().begin(), mesh->indices().end() - std::ptrdiff_t(mesh->indices().size() % 3));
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
    cs.heights.resize(std::size_t(res) * std::size_t(res));
    for (std::size_t i = 0; i < cs.heights.size(); ++i) cs.heights[i] = data->heights[i] * data->size.y;
    auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, cs.heights.data(), 0.0f,
                                                             std::max(data->size.y, 1e-3f), 1, false);
    cs.resolution = res;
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
