// world_map [rally|duel] OUT.png: a top-down picture of a generated map (1 px per metre: hills
// shaded, roads by surface, starts in red) and each road's length, steepest grade and tightest bend.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/render/image.h"
#include "game/world/duel_map.h"
#include "game/world/rally_map.h"

using namespace game;

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "rally";
  const std::string out = argc > 2 ? argv[2] : "map.png";
  const MapGeometry g = which == "duel" ? generateDuelMap().geometry : generateRallyMap().geometry;
  const engine::TerrainData& t = *g.ground.terrain;
  const int n = int(g.size);
  engine::PixelImage img;
  img.width = img.height = n;
  // Filling with 255 makes every pixel opaque; put writes only red, green and blue and leaves
  // alpha alone.
  img.rgba.assign(std::size_t(n) * n * 4, 255);
  // Flips z, so z = 0 is the bottom row of the picture and x grows to the right. Points off the
  // map are dropped, which lets the road and marker loops below run past the edge. Later calls
  // overwrite earlier ones: ground, then roads, then markers.
  auto put = [&](int x, int z, int r, int gr, int b) {
    if (x < 0 || z < 0 || x >= n || z >= n) return;
    std::uint8_t* p = &img.rgba[(std::size_t(n - 1 - z) * n + std::size_t(x)) * 4];
    p[0] = std::uint8_t(r), p[1] = std::uint8_t(gr), p[2] = std::uint8_t(b);
  };
  const int res = t.heightmapResolution;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // The indices stop at res - 2 because the slopes below read i + 1 and j + 1. With n = 1000
      // and res = 513, x = 999 gives 511, whose neighbour 512 is the last sample.
      const int i = std::min(res - 2, x * (res - 1) / n), j = std::min(res - 2, z * (res - 1) / n);
      const float h = t.heightAt(i, j) * t.size.y;
      const float dx = (t.heightAt(i + 1, j) - t.heightAt(i, j)) * t.size.y, dz = (t.heightAt(i, j + 1) - t.heightAt(i, j)) * t.size.y;
      // Level ground gets 0.75. A rise of 1 m per height sample towards +x darkens it to 0.40, and
      // the same rise towards +z lightens it to 1.10.
      const float shade = std::clamp(0.75f - 0.35f * (dx - dz), 0.2f, 1.2f);
      const int ai = std::min(t.alphamapResolution - 1, x * t.alphamapResolution / n), aj = std::min(t.alphamapResolution - 1, z * t.alphamapResolution / n);
      const float w0 = t.weightAt(ai, aj, 0), w1 = t.weightAt(ai, aj, 1), w2 = t.weightAt(ai, aj, 2), w3 = t.weightAt(ai, aj, 3);
      float r = 70 * w0 + 200 * w1 + 140 * w2 + 130 * w3, gg = 130 * w0 + 180 * w1 + 105 * w2 + 128 * w3, b = 60 * w0 + 120 * w1 + 70 * w2 + 125 * w3;
      // Darkens the first 0.6 m above each multiple of 10 m, which draws contour lines: a height
      // of 20.3 m is on one, 25 m is not.
      const float band = std::fmod(h, 10.0f) < 0.6f ? 0.8f : 1.0f;
      put(x, z, int(std::min(255.0f, r * shade * band)), int(std::min(255.0f, gg * shade * band)), int(std::min(255.0f, b * shade * band)));
    }
  for (std::size_t r = 0; r < g.ground.roads.size(); ++r) {
    const LaidRoad& road = g.ground.roads[r];
    float steepest = 0, tightest = 0;
    for (std::size_t i = 0; i < road.path.size(); ++i) {
      const PathSample& s = road.path[i];
      // Climb over distance along the path, so consecutive samples must differ in distance: 0.5 m
      // over 5 m is 0.1, printed as 10.0 %. The first sample has no predecessor.
      if (i > 0) steepest = std::max(steepest, std::fabs(s.position.y - road.path[i - 1].position.y) / (s.distance - road.path[i - 1].distance));
      tightest = std::max(tightest, std::fabs(s.curvature));
      const bool asphalt = road.surface[i] == RoadSurface::Asphalt;
      // Steps of 0.7 m are shorter than a pixel, so a line across the road has no gaps.
      for (float u = -road.halfWidth; u <= road.halfWidth; u += 0.7f) {
        const engine::Vector2 rr = rightOf(s.direction);
        // The ground plane's second axis is z, hence rr.y is added to z.
        put(int(s.position.x + rr.x * u), int(s.position.z + rr.y * u), asphalt ? 60 : 170, asphalt ? 60 : 120, asphalt ? 70 : 70);
      }
    }
    // The bend radius is the inverse of the largest curvature: 0.05 gives 20 m. A road with no
    // curvature prints 0.
    std::printf("road %zu: %.0f m, steepest %.1f %%, tightest bend %.0f m\n", r, pathLength(road.path), steepest * 100,
                tightest > 0 ? 1 / tightest : 0.0f);
  }
  for (const WorldPose& p : kRallyStartPoses)
    for (int dz = -6; dz <= 6; ++dz)
      for (int dx = -6; dx <= 6; ++dx)
        if (dx * dx + dz * dz < 36) put(int(p.position.x) + dx, int(p.position.z) + dz, 230, 30, 30);
  // A blue square of 13 x 13 pixels marks the finish, apart from the round red starts.
  for (int dz = -6; dz <= 6; ++dz)
    for (int dx = -6; dx <= 6; ++dx) put(int(kTrack7Finish.position.x) + dx, int(kTrack7Finish.position.z) + dz, 30, 30, 230);
  std::size_t roadVertices = 0, sceneryVertices = 0, solidTriangles = 0;
  for (const RoadCell& c : g.roads) roadVertices += c.mesh.vertices.size();
  for (const SceneryCell& c : g.scenery) sceneryVertices += c.mesh.vertices.size(), solidTriangles += c.solid.indices.size() / 3;
  std::printf("vertices: roads %zu, scenery %zu, far hills %zu; scenery collision triangles %zu\n", roadVertices,
              sceneryVertices, g.horizon.vertices.size(), solidTriangles);
  return engine::writePng(out, img) ? 0 : 1;
}
