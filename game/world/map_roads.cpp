// Road meshes: each road's surface as strips along its samples (cross-sections are planes, so an
// edge-centre-edge section is exact), a skirt falling from each edge into the verge, kerbs on the
// asphalt bends; cut into the map's cells. A stretch another road already covers is not drawn.
#include <algorithm>
#include <cmath>

#include "game/world/map_geometry.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kKerbBend = 1.0f / 130;  // asphalt bends tighter than this get kerbs
constexpr float kKerbWidth = 0.9f;
constexpr float kSkirtWidth = 0.9f, kSkirtDrop = 0.35f;

// Writes one road into the shared cells, segment by segment. strips_ remembers each strip's last
// row, so segments must come in rising order for neighbours to share vertices.
class RoadWriter {
public:
  // The small lift keeps surfaces apart in depth where roads overlap: road 0 stays at its own
  // height, road 3 lies 0.012 lower, so the earlier road shows.
  RoadWriter(const LaidRoad& road, int roadIndex, std::vector<RoadCell>& cells, int perSide)
      : road_(road), cells_(cells), perSide_(perSide), lift_(-0.004f * float(roadIndex)) {}

  void segment(std::size_t i, int cell) {
    for (int strip = 0; strip < kStrips; ++strip) {
      const Piece piece = pieceOf(strip, i);
      StripState& s = strips_[strip];
      if (piece.material < 0) {
        s.cell = -1;
        continue;
      }
      RoadCell& c = cells_[std::size_t(cell)];
      // Row indices point into one cell's mesh, so a row is reused only in the same cell, at the
      // same sample and material. After segment 4 lastSample is 5; if segment 5 is skipped,
      // segment 6 writes its own first row.
      const bool continues = s.cell == cell && s.lastSample == i && s.material == piece.material;
      if (!continues) s.row = writeRow(c, i, piece);
      const std::vector<std::uint32_t> next = writeRow(c, i + 1, piece);
      auto& tris = c.mesh.subMeshes[std::size_t(piece.material)];
      for (std::size_t k = 0; k + 1 < next.size(); ++k) {
        const std::uint32_t a = s.row[k], b = s.row[k + 1], d = next[k], e = next[k + 1];
        // Clockwise seen from above (left-handed, y up).
        tris.insert(tris.end(), {a, d, b, b, d, e});
      }
      // Only the carriageways collide; skirts and kerbs are drawn but add nothing to the collider.
      if (strip <= 1) collide(c, i, piece);
      s.row = next;
      s.cell = cell;
      s.lastSample = i + 1;
      s.material = piece.material;
    }
  }

private:
  static constexpr int kStrips = 6;  // two carriageways, two skirts, two kerbs
  // Offsets u run across the road from its centre line, negative to the left; drop0 and drop1
  // lower the u0 and u1 edges. Material -1 means the strip has nothing here.
  struct Piece {
    int material = -1;
    float u0 = 0, u1 = 0, lift = 0, drop0 = 0, drop1 = 0;
  };
  struct StripState {
    int cell = -1, material = -1;
    std::size_t lastSample = 0;
    std::vector<std::uint32_t> row;  // the previous cross-section's vertices
  };

  Piece pieceOf(int strip, std::size_t i) const {
    const float hw = road_.halfWidth;
    const bool asphalt = road_.surface[i] == RoadSurface::Asphalt;
    const int surface = asphalt ? kRoadAsphalt : kRoadDirt;
    switch (strip) {
      case 0:
        return road_.carriageways == 2 ? Piece{surface, -hw, 0} : Piece{surface, -hw, hw};
      case 1:
        return road_.carriageways == 2 ? Piece{surface, 0, hw} : Piece{};
      case 2:
        return {kRoadShoulder, -hw - kSkirtWidth, -hw, 0, kSkirtDrop, 0};
      case 3:
        return {kRoadShoulder, hw, hw + kSkirtWidth, 0, 0, kSkirtDrop};
      default: {
        // The sharper end decides, so the kerb already covers the segment leading into a bend:
        // curvatures 0 and 0.01 give 0.01, above 1/130 (about 0.0077).
        const float k = std::max(std::fabs(road_.path[i].curvature), std::fabs(road_.path[i + 1].curvature));
        if (!asphalt || k < kKerbBend) return {};
        return strip == 4 ? Piece{kRoadKerb, -hw - 0.15f, -hw + kKerbWidth, 0.035f}
                          : Piece{kRoadKerb, hw - kKerbWidth, hw + 0.15f, 0.035f};
      }
    }
  }

  std::vector<std::uint32_t> writeRow(RoadCell& c, std::size_t i, const Piece& p) {
    const PathSample& s = road_.path[i];
    const Vector2 r = rightOf(s.direction);
    // At the road's ends the sample itself stands in for the missing neighbour, and the 0.1 floor
    // below keeps the division away from zero.
    const std::size_t j0 = i == 0 ? 0 : i - 1, j1 = std::min(road_.path.size() - 1, i + 1);
    const float grade = (road_.path[j1].position.y - road_.path[j0].position.y) /
                        std::max(0.1f, road_.path[j1].distance - road_.path[j0].distance);
    // The surface rises by grade along the direction and by bank to the right; the normal leans
    // against both.
    const Vector3 normal = Vector3{-s.direction.x * grade - r.x * s.bank, 1, -s.direction.y * grade - r.y * s.bank}.normalized();
    // A single carriageway gets twice the columns so that a vertex falls on the centre line:
    // perSide_ 1 gives u = -hw, 0, hw.
    const int columns = (p.material == kRoadAsphalt || p.material == kRoadDirt) && road_.carriageways == 1 ? perSide_ * 2 : perSide_;
    std::vector<std::uint32_t> row;
    for (int k = 0; k <= columns; ++k) {
      const float t = float(k) / float(columns);
      const float u = p.u0 + (p.u1 - p.u0) * t;
      const float drop = p.drop0 + (p.drop1 - p.drop0) * t;
      const Vector3 at{s.position.x + r.x * u, road_.heightAt(i, u) + lift_ + p.lift - drop, s.position.z + r.y * u};
      row.push_back(std::uint32_t(c.mesh.vertices.size()));
      c.mesh.vertices.push_back(at);
      c.mesh.normals.push_back(normal);
      const float width = p.u1 - p.u0;
      switch (p.material) {
        // One repeat is as long as the strip is wide: on a strip 7 wide, distance 21 gives v = 3.
        case kRoadAsphalt: c.mesh.uv.push_back({t, s.distance / width}); break;
        case kRoadKerb: c.mesh.uv.push_back({t, s.distance / 2.5f}); break;
        // World-position uv lets the pattern run on unbroken between strips, cells and roads.
        default: c.mesh.uv.push_back({at.x / 6, at.z / 6}); break;
      }
      c.extent.add(at);
    }
    return row;
  }

  // Adds four corners of its own per segment, left then right at i, then the same at i + 1.
  void collide(RoadCell& c, std::size_t i, const Piece& p) {
    CollisionData& out = p.material == kRoadAsphalt ? c.asphalt : c.dirt;
    const int base = int(out.vertices.size());
    for (std::size_t j : {i, i + 1}) {
      const PathSample& s = road_.path[j];
      const Vector2 r = rightOf(s.direction);
      for (float u : {p.u0, p.u1})
        out.vertices.push_back({s.position.x + r.x * u, road_.heightAt(j, u) + lift_, s.position.z + r.y * u});
    }
    out.indices.insert(out.indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
  }

  const LaidRoad& road_;
  std::vector<RoadCell>& cells_;
  int perSide_;
  float lift_;
  StripState strips_[kStrips];
};

}  // namespace

std::vector<RoadCell> buildRoadCells(const MapGround& ground, float size) {
  const int grid = std::max(1, int(std::ceil(size / kMapCell)));
  std::vector<RoadCell> cells(std::size_t(grid) * std::size_t(grid));
  for (RoadCell& c : cells) c.mesh.subMeshes.resize(kRoadMaterials);
  for (std::size_t r = 0; r < ground.roads.size(); ++r) {
    const LaidRoad& road = ground.roads[r];
    RoadWriter writer(road, int(r), cells, 1);
    for (std::size_t i = 0; i + 1 < road.path.size(); ++i) {
      // A segment with one drawn end is kept, so a road reaches one segment into the covered
      // stretch instead of stopping short of it.
      if (!road.drawn[i] && !road.drawn[i + 1]) continue;
      // The whole segment goes to its midpoint's cell, even when it crosses a border; the clamp
      // puts midpoints outside the map in an edge cell.
      const Vector3 mid = (road.path[i].position + road.path[i + 1].position) * 0.5f;
      const int cx = std::clamp(int(mid.x / kMapCell), 0, grid - 1), cz = std::clamp(int(mid.z / kMapCell), 0, grid - 1);
      writer.segment(i, cz * grid + cx);
    }
  }
  return cells;
}

}  // namespace game
