// Colliders: the shapes of the physics world. A collider on an object (or under one) that has a
// Rigidbody moves with that body; several colliders under one body form one compound shape. A
// collider with no Rigidbody above it is static. A trigger reports overlaps instead of colliding.
//
// Shapes are in the collider's own object space, scaled by its object's scale. Typical values:
// a car body box size (1.8, 1.2, 4.2), a ball radius 0.5, a terrain 500 x 50 x 500 at 513 x 513.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/terrain_data.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics/physic_material.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderState;
}

class Collider : public Behaviour {
public:
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // Null reads as the default material.
  const PhysicMaterialPtr& material() const { return material_; }
  void setMaterial(PhysicMaterialPtr material);

  // The body this collider moves with: the nearest active Rigidbody up the parent chain.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape (empty at the object's position while not in a world).
  Bounds bounds() const;

  ~Collider() override;

protected:
  Collider() = default;
  Collider(const Collider& other) : Behaviour(other), isTrigger_(other.isTrigger_), material_(other.material_) {}
  void onEnable() override;
  void onDisable() override;
  // A shape parameter changed: the world rebuilds this collider's shape.
  void shapeChanged();

private:
  friend class PhysicsWorld;
  friend struct detail::ColliderState;
  bool isTrigger_ = false;
  PhysicMaterialPtr material_;
  detail::ColliderState* state_ = nullptr;  // owned by the world while registered
};

class BoxCollider final : public Collider {
  VELKARO_COMPONENT(BoxCollider)
public:
  BoxCollider() = default;
  explicit BoxCollider(Vector3 size, Vector3 center = {}) : center_(center), size_(size) {}
  BoxCollider(const BoxCollider&) = default;

  Vector3 center() const { return center_; }
  Vector3 size() const { return size_; }
  void setCenter(Vector3 c) { center_ = c, shapeChanged(); }
  void setSize(Vector3 s) { size_ = s, shapeChanged(); }

private:
  Vector3 center_{};
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
  VELKARO_COMPONENT(SphereCollider)
public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, Vector3 center = {}) : center_(center), radius_(radius) {}
  SphereCollider(const SphereCollider&) = default;

  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  void setCenter(Vector3 c) { center_ = c, shapeChanged(); }
  void setRadius(float r) { radius_ = r, shapeChanged(); }

private:
  Vector3 center_{};
  float radius_ = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); height includes both caps.
class CapsuleCollider final : public Collider {
  VELKARO_COMPONENT(CapsuleCollider)
public:
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, int direction = 1, Vector3 center = {})
      : center_(center), radius_(radius), height_(height), direction_(direction) {}
  CapsuleCollider(const CapsuleCollider&) = default;

  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void setCenter(Vector3 c) { center_ = c, shapeChanged(); }
  void setRadius(float r) { radius_ = r, shapeChanged(); }
  void setHeight(float h) { height_ = h, shapeChanged(); }
  void setDirection(int axis);

private:
  Vector3 center_{};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles (three indices each) in object space. A concave mesh is static; on a moving body
// only its convex hull (convex = true) takes part.
class MeshCollider final : public Collider {
  VELKARO_COMPONENT(MeshCollider)
public:
  MeshCollider() = default;
  MeshCollider(std::vector<Vector3> vertices, std::vector<int> indices, bool convex = false)
      : vertices_(std::move(vertices)), indices_(std::move(indices)), convex_(convex) {}
  MeshCollider(const MeshCollider&) = default;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  void setMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  void setConvex(bool convex) { convex_ = convex, shapeChanged(); }

private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
  bool convex_ = false;
};

// The heightfield of a terrain, spanning data->size from its object's position (not rotated).
class TerrainCollider final : public Collider {
  VELKARO_COMPONENT(TerrainCollider)
public:
  TerrainCollider() = default;
  explicit TerrainCollider(std::shared_ptr<const TerrainData> data) : data_(std::move(data)) {}
  TerrainCollider(const TerrainCollider&) = default;

  const std::shared_ptr<const TerrainData>& terrainData() const { return data_; }
  void setTerrainData(std::shared_ptr<const TerrainData> data) { data_ = std::move(data), shapeChanged(); }

  // Ground height (world y) under a world point; false outside the terrain.
  bool sampleHeight(Vector3 worldPoint, float& height) const;
  // The weight of each ground texture at the weight-map cell under a world point (x and z; the far
  // edges count as inside). Outside the terrain, or without weight maps: `out` is emptied, false.
  bool terrainWeightsAt(Vector3 worldPoint, std::vector<float>& out) const;

private:
  std::shared_ptr<const TerrainData> data_;
};

}  // namespace engine
