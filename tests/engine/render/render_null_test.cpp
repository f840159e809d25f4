// The renderer's scene logic on the null backend: what each camera culls and draws, the render
// hook, shared and own materials and meshes, particles, and camera maths.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Counts how often the render hook reaches it, which shows how many cameras were about to draw its
// object.
struct HookCounter : Behaviour {
  VELKARO_COMPONENT(HookCounter)
public:
  HookCounter() = default;
  HookCounter(const HookCounter&) = default;
  int calls = 0;
  void onWillRenderObject() override { ++calls; }
};

// Runs scenes on the recording renderer, which needs no window and keeps a record of what each
// camera drew. Every test gets a new engine, so objects and settings do not carry over.
class NullRender : public ::testing::Test {
protected:
  Engine engine_;
  // Initialised from engine_, so it has to be declared after it. The engine owns the renderer.
  Renderer& renderer_ = engine_.addService(Renderer::createRecording(640, 360));

  Camera* makeCamera(const char* name, Vector3 position, Vector3 forward = Vector3::forward()) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(position);
    go->transform()->setForward(forward);
    return go->addComponent<Camera>();
  }
  GameObject* makeCube(const char* name, Vector3 position, std::shared_ptr<Material> material = Material::lit(Color::white()),
                       int layer = 0) {
    GameObject* go = GameObject::create(name);
    go->setLayer(layer);
    go->transform()->setPosition(position);
    go->addComponent<MeshFilter>(Primitives::cube());
    go->addComponent<MeshRenderer>(std::move(material));
    return go;
  }
  // Finds what a camera drew in the last frame. The reference points into the renderer's own list,
  // so read it before the next frame().
  const CameraRecord& record(const Camera* camera) {
    for (const CameraRecord& r : renderer_.lastFrameCameras())
      if (r.camera == camera->handle()) return r;
    ADD_FAILURE() << "camera did not draw";
    // A failed lookup is reported without stopping the test, and the caller still needs something
    // valid to refer to; an empty record lives long enough for that.
    static const CameraRecord none;
    return none;
  }
  // Records hold handles, not pointers, so the comparison is by handle. The object must have a
  // Drawable.
  static bool drew(const CameraRecord& r, const GameObject* go) {
    const Handle h = go->getComponent<Drawable>()->handle();
    return std::find(r.drawables.begin(), r.drawables.end(), h) != r.drawables.end();
  }
  void frame() { engine_.frame(1.0 / 60); }
};

TEST_F(NullRender, CamerasDrawOnlyTheirLayersAndWhatIsInFront) {
  Camera* everything = makeCamera("Everything", {0, 0, -10});
  Camera* hudOnly = makeCamera("Hud only", {0, 0, -10});
  // Layer 8 is bit 8 of the mask. One camera has that bit alone and the other its complement, so
  // no object is in both views.
  hudOnly->setCullingMask(1u << 8);
  everything->setCullingMask(~(1u << 8));
  GameObject* world = makeCube("World", {0, 0, 0});
  GameObject* hud = makeCube("Hud", {1, 0, 0}, Material::lit(Color::red()), 8);
  // 10 m behind cameras that stand at z = -10 and look towards +z.
  GameObject* behind = makeCube("Behind", {0, 0, -20});
  // At the same place as World, so only its disabled renderer can keep it out of the record.
  GameObject* hidden = makeCube("Off", {0, 0, 0});
  hidden->getComponent<MeshRenderer>()->setEnabled(false);
  frame();
  const CameraRecord& a = record(everything);
  EXPECT_TRUE(drew(a, world));
  EXPECT_FALSE(drew(a, hud));
  EXPECT_FALSE(drew(a, behind));
  EXPECT_FALSE(drew(a, hidden));
  const CameraRecord& b = record(hudOnly);
  EXPECT_TRUE(drew(b, hud));
  EXPECT_FALSE(drew(b, world));
  // Visibility belongs to the renderer, not to a camera: being drawn by one of the two is enough.
  EXPECT_TRUE(world->getComponent<MeshRenderer>()->isVisible());
  EXPECT_FALSE(behind->getComponent<MeshRenderer>()->isVisible());
}

// Two enabled cameras see the cube at the origin from different sides. A third has the same view
// as the first but is disabled, so it should add to the count only when render() is called on it.
TEST_F(NullRender, RenderHookRunsPerVisibleRendererPerCamera) {
  makeCamera("Front", {0, 0, -10});
  makeCamera("Side", {-10, 0, 0}, Vector3::right());
  Camera* onDemand = makeCamera("Mirror", {0, 0, -10});
  onDemand->setEnabled(false);
  auto* seen = makeCube("Seen", {0, 0, 0})->addComponent<HookCounter>();
  // 500 m up, outside both views, so it is culled before the hook would run.
  auto* unseen = makeCube("Unseen", {0, 500, 0})->addComponent<HookCounter>();
  GameObject* quiet = makeCube("Quiet", {0, 0, 1});
  auto* off = quiet->addComponent<HookCounter>();
  off->setEnabled(false);

  frame();
  EXPECT_EQ(seen->calls, 2) << "two enabled cameras see it";
  EXPECT_EQ(unseen->calls, 0);
  EXPECT_EQ(off->calls, 0) << "disabled behaviours hear no hook";
  EXPECT_EQ(renderer_.lastFrameCameras().size(), 2u) << "a disabled camera draws only on demand";

  // Draws at once, outside the frame loop, and runs the hook once more: 2 + 1 = 3.
  onDemand->render();
  EXPECT_EQ(seen->calls, 3);
  frame();
  // The frame adds two again, not three: rendering on demand did not bring the disabled camera
  // into the loop.
  EXPECT_EQ(seen->calls, 5);
}

// Asking for material() gives the renderer a private copy on the first call and swaps it in, so
// later calls, and sharedMaterial() too, return that copy. Reading through sharedMaterial() makes
// none, so code that only wants to look should use it to keep objects on one material.
TEST_F(NullRender, MaterialOfARendererIsItsOwnCopy) {
  auto shared = Material::paint(Color::red());
  GameObject* a = makeCube("A", {0, 0, 0}, shared);
  GameObject* b = makeCube("B", {2, 0, 0}, shared);
  auto* ra = a->getComponent<MeshRenderer>();
  auto* rb = b->getComponent<MeshRenderer>();
  ASSERT_EQ(ra->sharedMaterial(), rb->sharedMaterial());

  std::shared_ptr<Material> own = ra->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(ra->material(), own) << "the copy is made once";
  EXPECT_EQ(ra->sharedMaterial(), own);
  // Tints A's copy only; B and the material both started from must stay red.
  own->setColor(Color::blue());
  EXPECT_EQ(rb->sharedMaterial()->color(), Color::red());
  EXPECT_EQ(shared->color(), Color::red());

  // A copy of the object starts from A's material but tints its own.
  GameObject* c = instantiate(*a);
  // The new renderer must copy again on its first material() call instead of treating A's private
  // copy as its own, or this green would show on A.
  c->getComponent<MeshRenderer>()->material()->setColor(Color::green());
  EXPECT_EQ(ra->sharedMaterial()->color(), Color::blue());
}

// Meshes follow the same rule as materials: sharedMesh() reads the common one, mesh() makes a
// private copy for the filter that asks.
TEST_F(NullRender, WritingAMeshTouchesOnlyTheHoldersCopy) {
  auto model = Primitives::cube();
  GameObject* a = makeCube("Car A", {0, 0, 0});
  GameObject* b = makeCube("Car B", {3, 0, 0});
  a->getComponent<MeshFilter>()->setSharedMesh(model);
  b->getComponent<MeshFilter>()->setSharedMesh(model);
  // Instantiated before A asks for its own mesh, so at this point all three filters share the
  // model.
  GameObject* c = instantiate(*a);

  auto* fa = a->getComponent<MeshFilter>();
  std::shared_ptr<Mesh> dented = fa->mesh();
  ASSERT_NE(dented, model);
  // This is a copy of the vertex list; the change reaches the mesh only through setVertices().
  auto v = dented->vertices();
  v[0] = v[0] * 0.5f;
  dented->setVertices(v);
  EXPECT_EQ(fa->mesh(), dented);
  // A newly built cube serves as the reference for an untouched model.
  EXPECT_EQ(model->vertices()[0], Primitives::cube()->vertices()[0]);
  EXPECT_EQ(b->getComponent<MeshFilter>()->sharedMesh(), model);
  EXPECT_NE(c->getComponent<MeshFilter>()->mesh(), dented) << "an instantiated copy dents its own mesh";
}

// From the camera at z = -10 the transparent cubes are 5, 15 and 25 m away, and they are created
// in another order than the one expected. Blending needs the farthest first, while opaque cubes
// may be reordered to save material changes.
TEST_F(NullRender, TransparentDrawsGoBackToFrontAfterBatchedOpaqueOnes) {
  Camera* camera = makeCamera("Camera", {0, 0, -10});
  auto glass = Material::glass();
  GameObject* near = makeCube("Near", {0, 0, -5}, glass);
  GameObject* far = makeCube("Far", {0, 0, 15}, glass);
  GameObject* middle = makeCube("Middle", {0, 0, 5}, Material::skidMarks());
  auto grey = Material::lit(Color::gray()), red = Material::lit(Color::red());
  // The greys are created with the red one between them, so drawing in creation order would need
  // an extra bind.
  makeCube("Grey 1", {-2, 0, 0}, grey);
  makeCube("Red", {0, 1, 0}, red);
  makeCube("Grey 2", {2, 0, 0}, grey);
  frame();
  const CameraRecord& r = record(camera);
  ASSERT_EQ(r.drawables.size(), 6u);
  const std::vector<Handle> expected = {far->getComponent<Drawable>()->handle(), middle->getComponent<Drawable>()->handle(),
                                        near->getComponent<Drawable>()->handle()};
  EXPECT_EQ(r.transparent, expected);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r.drawables.end() - 3)) << "transparent after opaque";
  // Grey, red, then glass twice around the skid marks: both greys share one bind.
  EXPECT_EQ(renderer_.lastFrameStats().materialChanges, 5);
}

TEST_F(NullRender, NothingPastTheFogsEndIsDrawnAndEachPresetDrawsToItsDistance) {
  // The scene's fog ends at 900 m; low pulls it in to 420 m, medium to 650 m, high keeps it.
  renderer_.settings().fog = true;
  renderer_.settings().fogStartDistance = 100;
  renderer_.settings().fogEndDistance = 900;
  Camera* camera = makeCamera("Camera", {0, 0, 0});
  // Beyond every fog end tried here, so in the loop only the fog distance can cull.
  camera->setFarClipPlane(2000);
  struct Case {
    RenderQuality quality;
    float distance;
    bool drawn;
  };
  // Each preset is tried on both sides of its limit: 400 and 440 around 420 m, 640 and 660 around
  // 650 m, 890 and 910 around 900 m.
  const Case cases[] = {{RenderQuality::Low, 400, true},    {RenderQuality::Low, 440, false},
                        {RenderQuality::Medium, 640, true}, {RenderQuality::Medium, 660, false},
                        {RenderQuality::High, 890, true},   {RenderQuality::High, 910, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.quality) << " at " << c.distance);
    renderer_.setQuality(c.quality);
    // A unit cube reaches 0.5 m towards the camera from its centre.
    GameObject* cube = makeCube("Cube", {0, 0, c.distance + 0.5f});  // its near face at the distance
    frame();
    EXPECT_EQ(drew(record(camera), cube), c.drawn);
    // Leaves a single cube in the scene for the next case.
    destroyImmediate(cube);
  }
  // Without fog only the far plane limits the view.
  renderer_.settings().fog = false;
  renderer_.setQuality(RenderQuality::Low);
  // Past the 900 m where the fog ended but inside the 2000 m far plane. The low preset must not
  // pull the view in by itself once fog is off.
  GameObject* far = makeCube("Far", {0, 0, 1500});
  frame();
  EXPECT_TRUE(drew(record(camera), far));
}

// The far mesh is a single triangle, so the triangle count alone tells which of the two meshes was
// drawn.
TEST_F(NullRender, AFarMeshIsDrawnPastItsDistanceWhichLowHalves) {
  Camera* camera = makeCamera("Camera", {0, 0, 0});
  auto coarse = std::make_shared<Mesh>();
  coarse->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  coarse->setTriangles({0, 1, 2});
  // Three indices make one triangle.
  const long fine = long(Primitives::cube()->triangles().size() / 3);
  struct Case {
    RenderQuality quality;
    float distance;
    long triangles;
  };
  // The switch is set at 30 m, so 29 keeps the full mesh and 31 takes the far one. Low halves it
  // to 15 m, with 14 and 16 on either side.
  const Case cases[] = {{RenderQuality::Medium, 29, fine}, {RenderQuality::Medium, 31, 1}, {RenderQuality::High, 31, 1},
                        {RenderQuality::Low, 14, fine},    {RenderQuality::Low, 16, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.quality) << " at " << c.distance);
    renderer_.setQuality(c.quality);
    GameObject* cube = makeCube("Cube", {0, 0, c.distance});
    cube->getComponent<MeshFilter>()->setFarMesh(coarse, 30);
    frame();
    EXPECT_EQ(renderer_.lastFrameStats().groupTriangles[0], c.triangles);
    destroyImmediate(cube);
  }
  // Without a far mesh the mesh is drawn at every distance.
  GameObject* plain = makeCube("Plain", {0, 0, 100});
  frame();
  EXPECT_TRUE(drew(record(camera), plain));
  EXPECT_EQ(renderer_.lastFrameStats().groupTriangles[0], fine);
}

// Loading a scene resets the renderer settings first and runs the scene's builder after that. The
// order matters: a reset after the builder would wipe the fog it had just turned on.
TEST_F(NullRender, EachSceneStartsFromTheDefaultLookItsBuilderSets) {
  engine_.scenes().registerScene(0, "foggy", [](Scene&) { Renderer::active()->settings().fog = true; });
  engine_.scenes().registerScene(1, "plain", [](Scene&) {});
  // Set by hand before any load, so it stands for a leftover that the first switch has to clear.
  renderer_.settings().skybox = Material::sky(SkyPreset::Sunset);
  engine_.scenes().loadSceneNow(0);
  EXPECT_TRUE(renderer_.settings().fog) << "what the builder set survives the switch";
  EXPECT_FALSE(renderer_.settings().skybox);
  engine_.scenes().loadSceneNow(1);
  // The second builder sets nothing, so the fog of the first scene must be gone.
  EXPECT_FALSE(renderer_.settings().fog);
}

// Unlike the recording renderer of the fixture, this one skips culling, hooks and records
// altogether. Game code can still ask about particles, so their simulation has to go on without
// anything being drawn.
TEST(NullRenderer, PreparesNothingWhileParticlesStillSimulate) {
  Engine engine;
  Renderer& renderer = engine.addService(Renderer::createNull(640, 360));
  GameObject* eye = GameObject::create("Camera");
  eye->transform()->setPosition({0, 0, -10});
  eye->addComponent<Camera>();
  GameObject* cube = GameObject::create("Cube");
  cube->addComponent<MeshFilter>(Primitives::cube());
  cube->addComponent<MeshRenderer>(Material::lit(Color::white()));
  auto* hook = cube->addComponent<HookCounter>();
  auto* smoke = GameObject::create("Smoke")->addComponent<ParticleSystem>();
  // Half a second, enough for the default emitter to have spawned something.
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
  EXPECT_TRUE(renderer.lastFrameCameras().empty());
  EXPECT_EQ(renderer.lastFrameStats().draws, 0);
  EXPECT_EQ(hook->calls, 0) << "no camera is about to draw anything";
  EXPECT_FALSE(cube->getComponent<MeshRenderer>()->isVisible());
  EXPECT_GT(smoke->particleCount(), 0);
  EXPECT_GT(smoke->worldBounds().extents.magnitude(), 0) << "its state stays readable";
}

// ---- particles ---------------------------------------------------------------

ParticleSystem* makeEmitter(ParticleSettings s) {
  // The object belongs to the scene; callers only borrow the pointer.
  return GameObject::create("Emitter")->addComponent<ParticleSystem>(std::move(s));
}

// A system that does not loop counts as playing until its duration has passed and its last
// particle has died. Spawning by hand afterwards does not start it again; only play() does.
TEST_F(NullRender, OneShotBurstStopsPlayingWhenItsParticlesDie) {
  ParticleSettings s;
  s.loop = false;
  s.duration = 0.2f;
  s.rateOverTime = 0;
  s.startLifetime = {0.4f, 0.5f};
  // Twenty particles at time 0. With the rate at zero these are the only ones.
  s.bursts = {{0, 20}};
  ParticleSystem* sparks = makeEmitter(s);
  frame();
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_GT(sparks->particleCount(), 0);
  for (int i = 0; i < 40; ++i) frame();  // 0.67 s: past the duration and every lifetime
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_EQ(sparks->particleCount(), 0);

  sparks->emit(5);
  EXPECT_EQ(sparks->particleCount(), 5);
  EXPECT_FALSE(sparks->isPlaying()) << "emit spawns without playing";
  sparks->play();
  EXPECT_TRUE(sparks->isPlaying());
}

// stop() ends emission but not playback: the particles already in the air live out their time, and
// isPlaying() turns false only when the last one is gone.
TEST_F(NullRender, StoppedLoopPlaysUntilItsLastParticleDies) {
  ParticleSettings s;
  s.rateOverTime = 60;
  s.startLifetime = {0.3f, 0.3f};
  ParticleSystem* smoke = makeEmitter(s);
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_GT(smoke->particleCount(), 0);
  smoke->stop();
  EXPECT_FALSE(smoke->isEmitting());
  EXPECT_TRUE(smoke->isPlaying());
  const int before = smoke->particleCount();
  frame();
  // At most as many, not exactly as many, because some may die during this frame.
  EXPECT_LE(smoke->particleCount(), before) << "no new particles after stop";
  // 0.5 s, longer than the 0.3 s lifetime of the youngest particle.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FALSE(smoke->isPlaying());
}

// The particles are spawned at the origin before the emitter jumps 100 m. In world space they stay
// near x = 0; in local space they move along to x = 100.
TEST_F(NullRender, WorldParticlesStayBehindAMovingEmitterLocalOnesFollow) {
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    ParticleSettings s;
    s.simulationSpace = space;
    s.playOnAwake = false;
    s.rateOverTime = 0;
    // Without any speed, only the emitter's jump can shift the bounds.
    s.startSpeed = {0, 0};
    s.startLifetime = {10, 10};
    ParticleSystem* dust = makeEmitter(s);
    dust->emit(10);
    dust->transform()->setPosition({100, 0, 0});
    frame();
    const float x = dust->worldBounds().center.x;
    if (space == SimulationSpace::World) EXPECT_NEAR(x, 0, 1);
    else EXPECT_NEAR(x, 100, 1);
  }
}

// ---- cameras and meshes -------------------------------------------------------

TEST_F(NullRender, ScreenPointsAndRaysRoundTrip) {
  // Moved off the origin and tilted on two axes, so a swapped axis or a missing translation cannot
  // cancel out.
  Camera* camera = makeCamera("Camera", {3, 2, -10}, Vector3{0.2f, -0.1f, 1}.normalized());
  const Vector3 world{4, 1, 5};
  const Vector3 screen = camera->worldToScreenPoint(world);
  // A positive z means the point is in front of the camera. It also carries the depth that
  // screenToWorldPoint() needs to find the same point again.
  EXPECT_GT(screen.z, 0);
  const Vector3 back = camera->screenToWorldPoint(screen);
  EXPECT_NEAR(Vector3::distance(back, world), 0, 1e-3f);
  const Ray ray = camera->screenPointToRay(screen);
  const Vector3 toWorld = (world - ray.origin).normalized();
  // Both are unit vectors, so a dot product of 1 means that they point the same way.
  EXPECT_NEAR(Vector3::dot(toWorld, ray.direction), 1, 1e-5f);
  // The middle of the screen looks straight ahead.
  const Ray centre = camera->screenPointToRay({320, 180, 0});
  EXPECT_NEAR(Vector3::dot(centre.direction, camera->transform()->forward()), 1, 1e-5f);
}

// An oblique projection replaces the near plane with a chosen one, which lets a mirror camera cut
// away what lies behind the mirror. Points on that plane must land at depth -1, the near end of
// clip space, while their place on the screen stays as it was.
TEST_F(NullRender, ObliqueMatrixPutsTheNearPlaneOnTheClipPlane) {
  Camera* camera = makeCamera("Mirror", {0, 0, 0});
  // View space looks down -z: the plane z = -4 facing the camera is (0, 0, -1, -4)... n.p + d = 0.
  const Vector4 plane{0, 0, -1, -4};
  const Matrix4x4 oblique = camera->calculateObliqueMatrix(plane);
  for (Vector3 p : {Vector3{0, 0, -4}, Vector3{1, 0.5f, -4}, Vector3{-0.7f, -1, -4}}) {
    const Vector4 clip = oblique * Vector4{p, 1};
    EXPECT_NEAR(clip.z / clip.w, -1, 1e-4f) << "a point on the plane sits on the near plane";
  }
  // x and y project as before.
  const Vector4 a = oblique * Vector4{1, 0.5f, -6, 1}, b = camera->projectionMatrix() * Vector4{1, 0.5f, -6, 1};
  EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-5f);
}

TEST(Primitives, FacesWindTowardsTheirNormals) {
  // A face wound the other way is culled: it would vanish on screen.
  for (const auto& mesh : {Primitives::cube(), Primitives::plane({4, 4}, 3), Primitives::quad(), Primitives::sphere(),
                           Primitives::cylinder()}) {
    const auto& t = mesh->triangles();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      // The cross product of two edges points to the side the winding faces; its length does not
      // matter here.
      const Vector3 face = Vector3::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      if (face.sqrMagnitude() < 1e-12f) continue;  // degenerate at a pole
      // The sum of the corner normals is enough, since only the sign of the dot product is tested.
      // This also suits smooth shapes, where the three differ.
      const Vector3 normal = n[t[i]] + n[t[i + 1]] + n[t[i + 2]];
      ASSERT_GT(Vector3::dot(face, normal), 0) << mesh->name() << " triangle " << i / 3;
    }
  }
}

// A fill is stored and not run until someone reads or writes the mesh, then it runs once. It
// captures by reference here, so it works with the values of that later moment; whatever it
// captures has to live until then.
TEST(Mesh, AFillOnReadRunsOnceAtTheNextReadOrWriteWithWhatItReadsThen) {
  auto mesh = std::make_shared<Mesh>();
  int fills = 0;
  float size = 1;
  mesh->fillOnRead([&](Mesh& m) {
    ++fills;
    m.setVertices({{0, 0, 0}, {size, 0, 0}, {0, size, 0}});
    m.setTriangles({0, 1, 2});
  });
  // Changed after the fill was registered but before the first read, so a fill that had run early
  // would give a bound of 1 and not 2.
  size = 2;
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(mesh->bounds().max().x, 2) << "filled at the read, from what it reads then";
  EXPECT_EQ(mesh->vertexCount(), 3);
  // Still one after two reads, and the setters called inside the fill did not start it again.
  EXPECT_EQ(fills, 1);
  // Registering again arms a new fill on a mesh that already has data. It sets a single vertex and
  // leaves the triangles alone.
  mesh->fillOnRead([&](Mesh& m) { m.setVertices({{5, 5, 5}}), ++fills; });
  mesh->setTriangles({});  // a write sees the fill first, then replaces what it writes
  EXPECT_EQ(fills, 2);
  // If the write had dropped the pending fill, the three old vertices would still be here.
  EXPECT_EQ(mesh->vertexCount(), 1);
  EXPECT_TRUE(mesh->triangles().empty());
}

// A 2 x 4 quad has half sizes 1 and 2 and no depth, and its face looks towards -z.
TEST(Mesh, RecalculatedNormalsAndBoundsFollowTheVertices) {
  auto mesh = Primitives::quad({2, 4});
  mesh->recalculateNormals();
  for (const Vector3& n : mesh->normals()) EXPECT_EQ(n, Vector3::back());
  EXPECT_EQ(mesh->bounds().extents, (Vector3{1, 2, 0}));
  auto v = mesh->vertices();
  // Pulls one corner out to the left and forward in z. The other three stay on z = 0 and still
  // span up to x = 1 and y = 2, so the box has to grow to (-5, -2, 0) and (1, 2, 3) without a
  // separate call to recompute it.
  v[0] = {-5, -2, 3};
  mesh->setVertices(v);
  EXPECT_EQ(mesh->bounds().min(), (Vector3{-5, -2, 0}));
  EXPECT_EQ(mesh->bounds().max(), (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace engine
