// Mesh: triangle geometry the renderer draws, filled from parallel arrays (vertices, normals,
// tangents, colours, uvs) and index lists, one per sub-mesh (each sub-mesh takes the material
// of the same index on its renderer). A typical car body is a few thousand vertices.
//
// Meshes are shared by holders through std::shared_ptr; writing one a holder got from
// MeshFilter::mesh() touches only that holder's copy. Setters bump version(); the backend
// uploads again before the next draw. markDynamic() says the mesh is rebuilt often (skid
// marks, particles), so the backend keeps a streaming buffer for it. fillOnRead() defers a
// rebuild to the next read of the mesh, so a mesh that nothing draws or reads is never built.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace engine {

class Mesh {
public:
  Mesh() = default;
  // A copy is a separate mesh with the same data (and no GPU upload yet).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  const std::vector<Vector3>& vertices() const { return filled().vertices_; }
  const std::vector<Vector3>& normals() const { return filled().normals_; }
  const std::vector<Vector4>& tangents() const { return filled().tangents_; }
  const std::vector<Color>& colors() const { return filled().colors_; }
  const std::vector<Vector2>& uv() const { return filled().uv_; }
  int vertexCount() const { return int(filled().vertices_.size()); }

  // Attribute arrays other than vertices are empty or one value per vertex.
  void setVertices(std::vector<Vector3> v);
  void setNormals(std::vector<Vector3> n);
  void setTangents(std::vector<Vector4> t);
  void setColors(std::vector<Color> c);
  void setUv(std::vector<Vector2> uv);

  int subMeshCount() const { return int(filled().subMeshes_.size()); }
  void setSubMeshCount(int count);
  // Three indices per triangle, each < vertexCount(); an out-of-range index is a programming error.
  const std::vector<std::uint32_t>& triangles(int subMesh = 0) const;
  void setTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
  std::size_t indexCount() const;

  // Smooth normals: area-weighted average of the faces around each vertex (split vertices
  // where you want hard edges).
  void recalculateNormals();
  void recalculateBounds();
  // Local bounds; recalculated by setVertices.
  const Bounds& bounds() const { return filled().bounds_; }
  void setBounds(const Bounds& b) { fillPending(), bounds_ = b; }

  void clear();
  // `fill` (which sets the mesh's arrays) runs at the next read or write of the mesh, once, with
  // what it reads then; a later fillOnRead before that read replaces it.
  void fillOnRead(std::function<void(Mesh&)> fill) { pending_ = std::move(fill); }
  void markDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  std::uint64_t version() const { return filled().version_; }
  GpuResource* gpu() const { return gpu_.get(); }
  void setGpu(std::unique_ptr<GpuResource> resource) const;
  std::uint64_t gpuVersion() const { return gpuVersion_; }
  void setGpuVersion(std::uint64_t v) const { gpuVersion_ = v; }

private:
  void changed() { ++version_; }
  const Mesh& filled() const {
    if (pending_) fillPending();
    return *this;
  }
  void fillPending() const;

  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<Color> colors_;
  std::vector<Vector2> uv_;
  std::vector<std::vector<std::uint32_t>> subMeshes_{1};
  Bounds bounds_{};
  bool dynamic_ = false;
  std::uint64_t version_ = 1;
  mutable std::unique_ptr<GpuResource> gpu_;
  mutable std::uint64_t gpuVersion_ = 0;
  mutable std::function<void(Mesh&)> pending_;
};

// Ready-made shapes, centred on the origin, smooth or flat as named. uv 0..1 per face.
namespace Primitives {
std::shared_ptr<Mesh> cube(Vector3 size = Vector3::one());
// The xz plane facing +y, `segments` quads per side.
std::shared_ptr<Mesh> plane(Vector2 size = {10, 10}, int segments = 1);
// A quad in the xy plane facing -z (towards a camera looking down +z).
std::shared_ptr<Mesh> quad(Vector2 size = Vector2::one());
std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Along y, capped.
std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
}  // namespace Primitives

}  // namespace engine
