// The shared skid-mark ring and its mesh, and the terrain's texture mix under a wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"
#include "game/race/vehicle/skidmarks_manager.h"
#include "game/race/vehicle/terrain_surface.h"

namespace game {
namespace {

using engine::Vector3;

// Builds into a fresh mesh and counts drawn sections as vertices / 4, since a section and its
// predecessor share one quad of four vertices. The index count is checked on each call too: two
// triangles, so six indices a quad.
int quads(const SkidmarksManager& marks) {
  engine::Mesh mesh;
  marks.buildMesh(mesh);
  EXPECT_EQ(mesh.triangles().size(), std::size_t(mesh.vertexCount()) / 4 * 6);
  return mesh.vertexCount() / 4;
}

// A section numbered -1 as predecessor opens a strip. It has no earlier edge to join, so the quad
// appears only when the second section names the first.
TEST(Skidmarks, AStripOfOneDrawsNothingAndItsFirstSectionTakesTheSecondsEdges) {
  SkidmarksManager marks;
  const int first = marks.AddSkidMark({0, 0, 0}, Vector3::up(), 0.6f, -1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(quads(marks), 0);
  EXPECT_TRUE(marks.updated);
  const int second = marks.AddSkidMark({0, 0, 1}, Vector3::up(), 2.0f, first);
  EXPECT_EQ(second, 1);
  // Read after both calls, because adding the second section rewrites the edges of the first.
  const markSection& a = marks.skidmarks[0];
  const markSection& b = marks.skidmarks[1];
  EXPECT_FLOAT_EQ(b.pos.y, 0.02f) << "lifted off the ground";
  EXPECT_FLOAT_EQ(b.intensity, 1) << "intensity clamped to 1";
  EXPECT_NEAR((b.posl - b.posr).magnitude(), 0.275f, 1e-5f);
  // The step goes along z with the normal up, so both edges lie across x, and the first section
  // shares the second's left x.
  EXPECT_NEAR(a.posl.x, b.posl.x, 1e-6f);
  EXPECT_EQ(a.tangent.w, 1);
  engine::Mesh mesh;
  marks.buildMesh(mesh);
  // The quad's corners are the predecessor's left and right, then the new section's left and
  // right. Colours 0 and 2 therefore carry the intensities 0.6 and 1.
  ASSERT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.vertices()[0], a.posl);
  EXPECT_EQ(mesh.vertices()[3], b.posr);
  EXPECT_FLOAT_EQ(mesh.colors()[0].a, 0.6f);
  EXPECT_FLOAT_EQ(mesh.colors()[2].a, 1);
  const std::vector<std::uint32_t> triangles = {0, 2, 1, 2, 3, 1};
  EXPECT_EQ(mesh.triangles(), triangles);
}

TEST(Skidmarks, TheRingKeeps1024AndSectionsWithOverwrittenPredecessorsDrawNothing) {
  SkidmarksManager marks;
  int last = -1;
  for (int i = 0; i < 1030; ++i) last = marks.AddSkidMark({0, 0, float(i) * 0.5f}, Vector3::up(), 0.5f, last);
  // The count goes on rising past the ring's size. The slot is the number modulo 1024: 1029 - 1024
  // = 5.
  EXPECT_EQ(marks.numMarks, 1030);
  EXPECT_EQ(marks.skidmarks[5].pos.z, 1029 * 0.5f) << "section 1029 overwrote slot 5";
  // Sections whose predecessor number is 6 or less (1030 - 1024) no longer draw.
  EXPECT_EQ(quads(marks), 1022);
}

TEST(Skidmarks, NegativeIntensityAddsNothingAndMovingAlongTheNormalKeepsTheEdges) {
  SkidmarksManager marks;
  EXPECT_EQ(marks.AddSkidMark({0, 0, 0}, Vector3::up(), -0.1f, -1), -1);
  EXPECT_EQ(marks.numMarks, 0);
  const int a = marks.AddSkidMark({0, 0, 0}, Vector3::up(), 0.5f, -1);
  const int b = marks.AddSkidMark({0, 0, 1}, Vector3::up(), 0.5f, a);
  // The step is parallel to the normal, so it gives no sideways direction; the edges must still be
  // finite and 0.275 apart.
  const int c = marks.AddSkidMark({0, 0.5f, 1}, Vector3::up(), 0.5f, b);  // straight up: no cross product
  const markSection& s = marks.skidmarks[std::size_t(c)];
  for (float v : {s.posl.x, s.posl.y, s.posl.z, s.posr.x, s.tangent.x})
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR((s.posl - s.posr).magnitude(), 0.275f, 1e-5f);
}

TEST(Skidmarks, TheMeshIsRebuiltLateInTheFrameOfANewMarkAndMadeWhenRead) {
  engine::Engine engine;
  auto* go = engine::GameObject::create("Skidmarks");
  auto* filter = go->addComponent<engine::MeshFilter>();
  auto* marks = go->addComponent<SkidmarksManager>();
  engine.frame(0.02);
  const int first = marks->AddSkidMark({0, 0, 0}, Vector3::up(), 0.5f, -1);
  marks->AddSkidMark({0, 0, 1}, Vector3::up(), 0.5f, first);
  // Adding marks sets only the flag and the ring; the next frame fills the mesh and clears the
  // flag.
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 0) << "not before the frame's late step";
  engine.frame(0.02);
  EXPECT_FALSE(marks->updated);
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4);
  EXPECT_EQ(filter->sharedMesh()->vertices()[3], marks->skidmarks[1].posr);
}

TEST(TerrainSurface, TextureMixClampsTheFarEdgeAndIsNothingOutside) {
  engine::TerrainData data;
  data.size = {100, 10, 100};
  data.alphamapResolution = 2;
  data.alphamapLayers = 2;
  // Layers of one cell lie side by side, and x runs before z. With a size of 100 and resolution 2,
  // a cell is 50 wide.
  data.alphamaps = {1, 0, 0.5f, 0.5f, 0.2f, 0.8f, 0, 1};  // cells (0,0) (1,0) (0,1) (1,1)
  const Vector3 origin{-50, 0, -50};
  auto at = [&](float x, float z) { return TerrainSurface::textureMixOn(data, origin, {x, 0, z}); };
  ASSERT_TRUE(at(-50, -50));
  EXPECT_EQ((*at(-50, -50))[0], 1);
  // x 10 is 60 from the origin, in the second cell, and z -40 is 10 from it, in the first: cell
  // (1,0), layer 1, weight 0.5.
  EXPECT_EQ((*at(10, -40))[1], 0.5f);
  ASSERT_TRUE(at(50, 50)) << "the far edge is inside";
  EXPECT_EQ((*at(50, 50))[1], 1);
  EXPECT_FALSE(at(50.1f, 0));
  EXPECT_FALSE(at(0, -51));
  // A comparison with NaN is false, so the range test has to count it as outside instead of
  // letting it reach an index.
  EXPECT_FALSE(at(std::nanf(""), 0));
  data.alphamaps.clear();
  EXPECT_FALSE(at(0, 0)) << "no weight map";
}

}  // namespace
}  // namespace game
