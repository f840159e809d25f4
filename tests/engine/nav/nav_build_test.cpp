// Building the navigation mesh: tiles, marks on colliders, failures, the cache, the same mesh for
// the same input, and builds that finish in a later frame or when the caller asks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mark.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder under $VELKARO_TEST_TMP (set by CTest), removed afterwards.
struct TempDir {
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for several folders in one process. A process id can come round again, so whatever an earlier
  // run left under the same name is deleted first.
  TempDir() {
    const char* root = std::getenv("VELKARO_TEST_TMP");
    static int counter = 0;
    path = fs::path(root && *root ? root : fs::temp_directory_path().string()) /
           ("nav-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Adds a level rectangle as two triangles sharing a diagonal. No area is passed, so the tests rely
// on addSource's default being walkable.
void addFloor(NavigationSystem& nav, float x0, float z0, float x1, float z1, float y = 0) {
  const std::vector<Vector3> v = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
  const std::vector<int> i = {0, 1, 2, 0, 2, 3};
  nav.addSource(v, i);
}

// Adds a closed box between two opposite corners. Vertices 0 to 3 are the bottom and 4 to 7 the
// top in the same order, and the triangles come in pairs: bottom, top, then the four sides.
// Marking it notWalkable keeps its top from becoming floor.
void addWall(NavigationSystem& nav, Vector3 lo, Vector3 hi) {
  const std::vector<Vector3> v = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                                  {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const std::vector<int> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  nav.addSource(v, i, NavArea::notWalkable);
}

// A corridor 64 m long in tiles of 8 m, with a wall across all but its last 2.5 m at x = 4,
// cut by a 1.5 m step down, hence a path that crosses tile borders on both sides of a turn.
NavBuildSettings smallTiles() {
  NavBuildSettings s;
  // Counted in cells, not metres: 32 cells make the 8 m tile, which puts the default cell at 0.25
  // m.
  s.tileSize = 32;
  return s;
}
void addCorridor(NavigationSystem& nav) {
  addFloor(nav, -32, -5, 32, 5);
  addWall(nav, {3.5f, 0, -5}, {4.5f, 2, 2.5f});
}

// With the default empty path there is no cache directory, the same value that
// navConfigFromSettings gives when caching is switched off.
NavConfig withThreads(int threads, fs::path cache = {}) {
  NavConfig c;
  c.buildThreads = threads;
  c.cacheDirectory = std::move(cache);
  return c;
}

TEST(NavBuild, TiledMeshFindsPathsAcrossTileBorders) {
  Engine engine;
  // The engine takes ownership and hands back a reference, so nav may be used only while the
  // engine lives.
  auto& nav = engine.addService(std::make_unique<NavigationSystem>(withThreads(3)));
  addCorridor(nav);
  ASSERT_TRUE(nav.bake(smallTiles()));
  // 64 m in tiles of 8 m need 8 along x, and the 10 m width needs 2 along z.
  EXPECT_GE(nav.lastBuild().tilesX, 8);
  EXPECT_GE(nav.lastBuild().tilesZ, 2) << "the corridor's width crosses a tile border too";

  NavPath path;
  ASSERT_TRUE(nav.calculatePath({-30, 0, -3}, {30, 0, -3}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_NEAR(path.corners.back().x, 30, 0.01f);
  // Around the wall's open end at z 2.5 (plus the agent radius): hypot(34, 6) + hypot(26, 6).
  EXPECT_GT(path.length(), 61.0f);
  // The two legs add up to 34.5 + 26.7 = 61.2 m, so the limits leave less than a metre for
  // rounding to cells.
  EXPECT_LT(path.length(), 62.0f);

  NavHit hit;
  // At z = 4 the line clears the wall's end at 2.5 even with the agent radius added, so only tile
  // borders lie in its way.
  EXPECT_FALSE(nav.raycast({-30, 0, 4}, {30, 0, 4}, hit)) << "tile borders are no walls";
  EXPECT_TRUE(nav.raycast({-30, 0, -3}, {30, 0, -3}, hit));
  // The wall's face is at x = 3.5, and the mesh stops an agent radius of 0.5 m before it.
  EXPECT_NEAR(hit.position.x, 3.0f, 0.3f);
}

// Terrain 40 x 40 m: flat for x < 24, a wall of 6 m over 4 m (56 degrees) up to a plateau.
std::shared_ptr<TerrainData> cliffTerrain() {
  auto t = std::make_shared<TerrainData>();
  // The function returns heights as a fraction of the terrain's 10 m, so 0.6 means 6 m. With 81
  // samples over 40 m they lie 0.5 m apart, and the ramp from 24 to 28 begins and ends exactly on
  // a sample.
  t->fillHeights(81, {40, 10, 40}, [](float x, float) { return std::clamp((x - 24.0f) / 4.0f, 0.0f, 1.0f) * 0.6f; });
  return t;
}

// Rolling ground 30 x 24 m with a bump whose flanks are too steep to stand on (up to 52 degrees).
float bumpyGround(float x, float z) {
  // Rises 3 m at (20, 12). It is steepest about 1.4 m from the centre, where the gradient is near
  // 1.29, hence the 52 degrees.
  const float bump = 3.0f * std::exp(-((x - 20) * (x - 20) + (z - 12) * (z - 12)) / 4.0f);
  return 1.0f + 0.6f * std::sin(x / 3.0f) * std::cos(z / 4.0f) + bump;
}

TEST(NavBuild, ATerrainMakesTheMeshItsTrianglesWould) {
  TerrainData terrain;
  // The division by 8 turns metres into the fraction of the terrain's height that fillHeights
  // expects.
  terrain.fillHeights(41, {30, 8, 24}, [](float x, float z) { return bumpyGround(x, z) / 8.0f; });
  Engine engine;
  // These two are not services of the engine; bake and the queries are called on them directly,
  // without any frame.
  NavigationSystem asTerrain, asTriangles;
  asTerrain.addTerrain(terrain, {0, 0, 0});
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  // Rebuilds the terrain's surface by hand: 41 samples span 40 gaps, so the spacing is 30 / 40 =
  // 0.75 m along x and 24 / 40 = 0.6 m along z. Heights are read back from the terrain so that
  // both meshes start from the same stored values.
  for (int z = 0; z < 41; ++z)
    for (int x = 0; x < 41; ++x) vertices.push_back({float(x) * 0.75f, terrain.heightAt(x, z) * 8.0f, float(z) * 0.6f});
  for (int z = 0; z < 40; ++z)
    for (int x = 0; x < 40; ++x) {
      // One step in x adds 1 and one in z adds 41. Both triangles share the diagonal from i + 1 to
      // i + 41; cutting the squares the other way would give a slightly different surface between
      // the samples.
      const int i = z * 41 + x;
      indices.insert(indices.end(), {i, i + 41, i + 1, i + 1, i + 41, i + 42});
    }
  asTriangles.addSource(vertices, indices);
  ASSERT_TRUE(asTerrain.bake());
  ASSERT_TRUE(asTriangles.bake());
  int differ = 0, leftOutByTriangles = 0, leftOutByTerrain = 0;
  for (float z = 0.5f; z < 24; z += 0.5f)
    for (float x = 0.5f; x < 30; x += 0.5f) {
      const Vector3 p{x, bumpyGround(x, z), z};
      NavHit a, b;
      const bool onA = asTerrain.samplePosition(p, 0.6f, a), onB = asTriangles.samplePosition(p, 0.6f, b);
      leftOutByTriangles += onB ? 0 : 1;
      leftOutByTerrain += onA ? 0 : 1;
      // Counts a point when only one mesh has floor there, or when both have it but more than 0.2
      // m apart in height.
      if (onA != onB || (onA && std::fabs(a.position.y - b.position.y) > 0.2f)) ++differ;
    }
  // Of 2773 points all but a few at the rims of the bump's flanks agree (6 today).
  EXPECT_LE(differ, 12);
  // Without this the comparison could pass with both meshes covering everything, and the slope
  // limit would go untested.
  EXPECT_GT(leftOutByTriangles, 40) << "the bump's flanks are left out";
  EXPECT_NEAR(leftOutByTerrain, leftOutByTriangles, 5);
}

// Makes an object with a box collider. Without a use it gets no NavMark at all, which is a
// different case from being marked excluded.
GameObject* colliderObject(const char* name, Vector3 at, Vector3 boxSize, std::optional<NavUse> use = {},
                           bool trigger = false) {
  GameObject* go = GameObject::create(name);
  go->transform()->setPosition(at);
  go->addComponent<BoxCollider>(boxSize)->setIsTrigger(trigger);
  if (use) go->addComponent<NavMark>(*use);
  return go;
}

TEST(NavBuild, MarksSayWhatIsFloorAndSteepSlopesAreLeftOut) {
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>());
  GameObject* ground = GameObject::create("Terrain");
  ground->addComponent<TerrainCollider>(cliffTerrain());
  ground->addComponent<NavMark>(NavUse::walkable);
  GameObject* rocks = GameObject::create("Rocks");
  // This object has no collider of its own; the mark is there for its children. Rock below carries
  // none and takes this one.
  rocks->addComponent<NavMark>(NavUse::obstacle);
  colliderObject("Rock", {10, 1, 10}, {2, 2, 2})->transform()->setParent(rocks->transform());
  // A mark further down wins: a deck under the rocks' mark.
  colliderObject("Deck", {5, 3, 5}, {4, 0.2f, 4}, NavUse::walkable)->transform()->setParent(rocks->transform());
  colliderObject("Car", {10, 1, 20}, {2, 2, 4});
  // Marked, but as a trigger it blocks nothing and is left out of the count below. The lake is a
  // trigger too, yet its excluded mark does count.
  colliderObject("Trigger", {20, 1, 20}, {3, 2, 3}, NavUse::obstacle, true);
  // Water: a flat disc, as a trigger; the ground under it lies 0.5 m below the surface.
  std::vector<Vector3> disc = {{0, 0, 0}};
  std::vector<int> fan;
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * 6.2831853f / 16.0f;
    disc.push_back({4 * std::cos(a), 0, 4 * std::sin(a)});
    // Each triangle joins the centre, vertex 0, to two neighbours on the rim. The modulo closes
    // the ring: for i = 15 the next vertex is 1 again, not 17.
    fan.insert(fan.end(), {0, 1 + (i + 1) % 16, 1 + i});
  }
  GameObject* lake = GameObject::create("Lake");
  lake->transform()->setPosition({10, 0.5f, 32});
  lake->addComponent<MeshCollider>(disc, fan)->setIsTrigger(true);
  lake->addComponent<NavMark>(NavUse::excluded);
  colliderObject("Bridge", {12, 3, 32}, {4, 0.2f, 3}, NavUse::walkable);  // above the water

  EXPECT_EQ(nav.addMarkedColliders(), 5) << "terrain, rock, deck, lake and bridge; the car is unmarked, the trigger no floor";
  ASSERT_TRUE(nav.bake());

  struct Case {
    const char* what;
    Vector3 at;
    bool onMesh;
  };
  // The lake's rim is at z = 32 + 4 = 36, so 35.8 lies just inside it and 37.5 well outside. The
  // deck and the bridge have their tops at 3 + 0.1 = 3.1 m.
  const Case cases[] = {
      {"flat ground", {15, 0, 15}, true},
      {"the plateau", {34, 6, 20}, true},
      {"the cliff face", {26, 3, 20}, false},
      {"under the rock", {10, 0, 10}, false},
      {"on top of the rock", {10, 2, 10}, false},
      {"on the deck", {5, 3.1f, 5}, true},
      {"under the unmarked car", {10, 0, 20}, true},
      {"under the trigger", {20, 0, 20}, true},
      {"in the lake", {10, 0, 32}, false},
      {"at the water's edge", {10, 0, 35.8f}, false},
      {"on the shore", {10, 0, 37.5f}, true},
      {"on a bridge over the water", {12, 3.1f, 32}, true},
  };
  for (const Case& c : cases) {
    NavHit hit;
    // A reach of 0.5 m is much less than the 3.1 m between the ground and the decks, so a point
    // cannot be answered by the other level.
    EXPECT_EQ(nav.samplePosition(c.at, 0.5f, hit), c.onMesh) << c.what;
  }
  NavPath path;
  // The call succeeds even when the goal is out of reach; callers must look at the status to learn
  // that the path stops short.
  ASSERT_TRUE(nav.calculatePath({15, 0, 15}, {34, 6, 20}, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial) << "nobody drives up the cliff";
}

TEST(NavBuild, AFailedBuildLeavesAgentsOffTheMeshAndSaysWhyOnce) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    void (*add)(NavigationSystem&);
    NavBuildSettings settings;
    const char* error;
  };
  NavBuildSettings tinyTiles;
  tinyTiles.tileSize = 4;
  NavBuildSettings tooManyTiles;
  // Tiles of 16 * 0.005 = 0.08 m would need 250 x 250 = 62500 to cover the 20 m floor.
  tooManyTiles.cellSize = 0.005f;
  tooManyTiles.tileSize = 16;
  const Case cases[] = {
      {"nothing added", [](NavigationSystem&) {}, {}, "no geometry"},
      {"walls only", [](NavigationSystem& n) { addWall(n, {0, 0, 0}, {0.2f, 5, 5}); }, {}, "nothing walkable"},
      {"tiles of 4 cells", [](NavigationSystem& n) { addFloor(n, 0, 0, 5, 5); }, tinyTiles, "out of range"},
      {"too many tiles", [](NavigationSystem& n) { addFloor(n, 0, 0, 20, 20); }, tooManyTiles, "too many tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    auto& nav = engine.addService(std::make_unique<NavigationSystem>());
    // A working mesh comes first, so that the failing build has something to take away from the
    // agent.
    addFloor(nav, -10, -10, 10, 10);
    ASSERT_TRUE(nav.bake());
    GameObject* go = GameObject::create("agent");
    auto* agent = go->addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());

    LogCapture log;
    // A bake uses up the sources added before it. That is why the case that adds nothing fails
    // with "no geometry" although the floor was added above.
    c.add(nav);
    EXPECT_FALSE(nav.bake(c.settings));
    // Several frames go by before the log is counted, so a message repeated each frame would show
    // up as more than one.
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_FALSE(agent->isOnNavMesh()) << "the old mesh belonged to other geometry";
    EXPECT_FALSE(agent->setDestination({5, 0, 5}));
    NavPath path;
    NavHit hit;
    EXPECT_FALSE(nav.calculatePath({0, 0, 0}, {5, 0, 5}, path));
    EXPECT_FALSE(nav.samplePosition({0, 0, 0}, 1, hit));
    EXPECT_FALSE(nav.lastBuild().ok);
    EXPECT_NE(nav.lastBuild().error.find(c.error), std::string::npos) << nav.lastBuild().error;
    EXPECT_EQ(log.count("navigation: the mesh build failed"), 1u);

    addFloor(nav, -10, -10, 10, 10);
    ASSERT_TRUE(nav.bake());
    EXPECT_TRUE(agent->isOnNavMesh()) << "a later build puts it back";
  }
}

TEST(NavBuild, SameInputGivesTheSameMeshWhateverTheThreadCount) {
  std::vector<std::uint64_t> digests;
  // 4 appears twice to catch results that vary between runs with the same number of threads, not
  // just between different numbers.
  for (int threads : {1, 4, 4, 2}) {
    Engine engine;
    auto& nav = engine.addService(std::make_unique<NavigationSystem>(withThreads(threads)));
    addCorridor(nav);
    ASSERT_TRUE(nav.bake(smallTiles()));
    // Confirms that the build really ran with this many threads; otherwise equal digests would
    // prove little.
    EXPECT_EQ(nav.lastBuild().threads, threads);
    digests.push_back(nav.lastBuild().digest);
  }
  for (std::uint64_t d : digests) EXPECT_EQ(d, digests[0]);

  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>());
  addCorridor(nav);
  // One more small wall is the only change in the input, and it rules out a digest that never
  // changes.
  addWall(nav, {-20, 0, -1}, {-19, 2, 1});
  ASSERT_TRUE(nav.bake(smallTiles()));
  EXPECT_NE(nav.lastBuild().digest, digests[0]) << "the digest follows the mesh";
}

TEST(NavCache, RoundTripsAndRebuildsWhatItCannotTrust) {
  TempDir dir;
  // The name holds the seed passed to bake, 7, padded with zeros to 16 digits.
  const fs::path file = dir.path / "navmesh-0000000000000007.bin";
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>(withThreads(2, dir.path)));
  // Adds the geometry anew each time, because a bake consumes it. The other input keeps seed 7 and
  // thus the same file name, so only the file's contents can tell that it no longer fits.
  const auto build = [&](bool otherInput = false) {
    addCorridor(nav);
    if (otherInput) addWall(nav, {-20, 0, -1}, {-19, 2, 1});
    EXPECT_TRUE(nav.bake(smallTiles(), 7));
    return nav.lastBuild();
  };
  const NavBuildReport built = build();
  EXPECT_FALSE(built.fromCache);
  ASSERT_TRUE(fs::exists(file));
  const NavBuildReport loaded = build();
  EXPECT_TRUE(loaded.fromCache);
  EXPECT_EQ(loaded.digest, built.digest);
  NavPath path;
  // A mesh read from the file has to answer queries just like a freshly built one, not only report
  // the same digest.
  ASSERT_TRUE(nav.calculatePath({-30, 0, -3}, {30, 0, -3}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);

  addCorridor(nav);
  ASSERT_TRUE(nav.bake(smallTiles())) << "without a seed nothing is cached";
  EXPECT_FALSE(nav.lastBuild().fromCache);

  const std::uintmax_t size = fs::file_size(file);
  struct Case {
    const char* what;
    // Gets the file and its full size, and leaves it in the state that the next build must turn
    // down.
    void (*spoil)(const fs::path&, std::uintmax_t);
    const char* warning;
    bool otherInput = false;
  };
  const Case cases[] = {
      {"a flipped byte",
       [](const fs::path& f, std::uintmax_t n) {
         std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
         s.seekg(std::streamoff(n / 2));
         // XOR with a non-zero value is certain to change the byte. Reading it has moved the
         // position on, so seekp goes back to the same place; a file stream also needs such a seek
         // between reading and writing.
         const char byte = char(s.get() ^ 0x5a);
         s.seekp(std::streamoff(n / 2));
         s.put(byte);
       },
       "damaged (checksum)"},
      {"cut in half", [](const fs::path& f, std::uintmax_t n) { fs::resize_file(f, n / 2); }, "damaged"},
      {"empty", [](const fs::path& f, std::uintmax_t) { fs::resize_file(f, 0); }, "damaged"},
      {"of other geometry", [](const fs::path&, std::uintmax_t) {}, "out of date", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(file, size);
    LogCapture log;
    const NavBuildReport rebuilt = build(c.otherInput);
    EXPECT_FALSE(rebuilt.fromCache);
    // A rejected file is not an error: the build still succeeds, and a single warning gives the
    // reason.
    EXPECT_EQ(log.count(c.warning), 1u);
    EXPECT_TRUE(nav.hasMesh());
    EXPECT_TRUE(build(c.otherInput).fromCache) << "the rebuilt file serves the next build";
    if (c.otherInput) build();  // back to the corridor's file for the next case
  }
}

TEST(NavCache, LivesInTheDataDirectoryOrTheUsersCache) {
  SettingsSchema schema;
  declareNavSettings(schema);
  Settings settings = Settings::fromDefaults(schema);
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // Copied before the first setenv, which may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CACHE_HOME", "/tmp/xdg-cache", 1);
  // A data directory takes precedence even though XDG_CACHE_HOME is set.
  EXPECT_EQ(navConfigFromSettings(settings, fs::path("/data")).cacheDirectory, fs::path("/data/navmesh"));
  EXPECT_EQ(navConfigFromSettings(settings, {}).cacheDirectory, fs::path("/tmp/xdg-cache/velkaro/navmesh"));
  ::setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  // A relative XDG_CACHE_HOME is ignored, which leaves the folder under HOME. Without a HOME there
  // is nothing to compare with, so the check is skipped.
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(navConfigFromSettings(settings, {}).cacheDirectory, fs::path(home) / ".cache/velkaro/navmesh");
  }
  settings.set("nav.cache", false);
  EXPECT_TRUE(navConfigFromSettings(settings, fs::path("/data")).cacheDirectory.empty());
  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was unset is removed again, not left empty. The checks above are EXPECTs, so a failure
  // does not skip this.
  if (saved) ::setenv("XDG_CACHE_HOME", restore.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
}

TEST(NavBuild, BuildsInTheBackgroundAndJoinsInALaterFrame) {
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>(withThreads(2)));
  addFloor(nav, -10, -10, 10, 10);
  ASSERT_TRUE(nav.bake());
  GameObject* go = GameObject::create("agent");
  auto* agent = go->addComponent<NavMeshAgent>();

  // The first build is superseded by the second before it is put in place.
  addFloor(nav, 100, 100, 110, 110);
  // The build takes the sources added so far. The floor at 100 to 110 belongs to this build alone,
  // which lets the check at (105, 0, 105) tell whether it ever landed.
  nav.startBuild(smallTiles());
  addCorridor(nav);
  nav.startBuild(smallTiles());
  EXPECT_TRUE(nav.building());
  NavHit hit;
  // Starting a build does not take the old mesh away; it is replaced only when the new one is put
  // in place.
  EXPECT_TRUE(nav.samplePosition({0, 0, 0}, 1, hit)) << "the previous mesh serves meanwhile";
  EXPECT_TRUE(agent->isOnNavMesh());
  int frames = 0;
  // The limit makes a build that never ends fail at the ASSERT below instead of hanging the test.
  for (; nav.building() && frames < 10000; ++frames) {  // frames of about 1 ms, 10 s at most
    engine.frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(nav.building());
  EXPECT_GE(frames, 1) << "it is put in place by a frame, not by startBuild";
  EXPECT_TRUE(nav.samplePosition({-30, 0, 0}, 1, hit)) << "the corridor";
  EXPECT_FALSE(nav.samplePosition({105, 0, 105}, 1, hit)) << "not the superseded floor";
  EXPECT_TRUE(agent->isOnNavMesh()) << "the crowd moved onto the new mesh";

  addCorridor(nav);
  nav.startBuild(smallTiles());  // still running when the engine goes: it is stopped, not leaked
}

TEST(NavBuild, ABuildHeldForFinishBuildLandsThereHoweverLongAgoItWasDone) {
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>(withThreads(2)));
  addFloor(nav, -10, -10, 10, 10);
  ASSERT_TRUE(nav.bake());
  addCorridor(nav);
  // The empty second argument gives no seed. The landing mode makes frames leave the finished mesh
  // alone until finishBuild is called.
  nav.startBuild(smallTiles(), {}, NavLanding::AtFinishBuild);
  NavHit hit;
  for (int frame = 0; frame < 50; ++frame) {  // long enough for the small build to be done
    engine.frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A finished build still counts as building until it has landed. Both checks hold even if a slow
  // machine has not finished it yet, so they do not depend on timing.
  EXPECT_TRUE(nav.building());
  EXPECT_FALSE(nav.samplePosition({-30, 0, 0}, 1, hit)) << "the corridor waits for finishBuild";
  ASSERT_TRUE(nav.finishBuild());
  EXPECT_TRUE(nav.samplePosition({-30, 0, 0}, 1, hit));
}

}  // namespace
}  // namespace engine
