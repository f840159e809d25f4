// The planar mirror on the recording renderer: its maths, the reflection cameras it makes per
// viewing camera, what they draw, and what it makes, keeps and destroys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/queries.h"
#include "engine/render/lens_flare.h"
#include "engine/render/render_settings.h"
#include "engine/render/skybox.h"
#include "engine/render/texture.h"
#include "tests/game/effects/effects_world.h"

namespace game::testing {
namespace {

using engine::Camera;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off. The
// checks don't stop the test, so a table loop still runs its later cases.
void expectNear(Vector3 got, Vector3 want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// A plane is (n, d) with n·p + d = 0, and a point moves to p - 2(n·p + d)n. For y = 1, stored as
// (0, 1, 0, -1), the point (0, 3, 0) lies 2 above the plane and lands at y = 3 - 4 = -1.
TEST(MirrorMaths, ReflectionMatrixMirrorsKnownPointsThroughItsPlane) {
  // Makes (h, h, 0) a unit normal, which the expected point relies on: (1, 0, 0) is h from the
  // plane and moves by 2·h·h = 1 along both x and y, to (0, -1, 0).
  const float h = std::sqrt(0.5f);
  const struct {
    Vector4 plane;
    Vector3 point, mirrored;
  } cases[] = {
      {{0, 1, 0, 0}, {1, 2, 3}, {1, -2, 3}},    // the ground
      {{0, 1, 0, -1}, {0, 3, 0}, {0, -1, 0}},   // y = 1
      {{0, 1, 0, -1}, {4, 1, -2}, {4, 1, -2}},  // a point on the plane stays
      {{1, 0, 0, 2}, {1, 0, 0}, {-5, 0, 0}},    // x = -2
      {{h, h, 0, 0}, {1, 0, 0}, {0, -1, 0}},    // tilted, through the origin
      {{0, 0, -1, 3}, {0, 0, 1}, {0, 0, 5}},    // z = 3, facing -z
  };
  for (const auto& c : cases) {
    Matrix4x4 m;
    MirrorReflection::CalculateReflectionMatrix(m, c.plane);
    expectNear(m.multiplyPoint(c.point), c.mirrored);
    EXPECT_NEAR(m.determinant(), -1, 1e-5f) << "a reflection turns handedness round";
    const Matrix4x4 twice = m * m;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(twice.m[i], Matrix4x4::identity().m[i], 1e-5f) << "twice is no change";
  }
}

// The mirror stands at y = 1 with an offset of 0.25, so the plane tested is y = 1.25. The side
// argument turns the normal round but must leave the plane where it is, so both signs go through
// the same on-plane check.
TEST(MirrorMaths, CameraSpacePlaneIsTheOffsetMirrorPlaneInTheCamerasView) {
  EffectsWorld w;
  Camera* eye = w.camera("Eye", {2, 5, -10}, {0, 0, 0});
  MirrorReflection* mirror = w.mirror("Floor", {0, 1, 0});
  mirror->m_ClipPlaneOffset = 0.25f;
  const Matrix4x4 view = eye->worldToCameraMatrix();
  for (float side : {1.0f, -1.0f}) {
    const Vector4 p = mirror->CameraSpacePlane(eye, {0, 1, 0}, {0, 1, 0}, side);
    const Vector3 n{p.x, p.y, p.z};
    EXPECT_NEAR(n.magnitude(), 1, 1e-5f);
    // Directions go through multiplyVector, which leaves out the camera's position; the points
    // below need multiplyPoint, which includes it.
    expectNear(n, view.multiplyVector(Vector3::up()) * side);
    for (Vector3 onPlane : {Vector3{0, 1.25f, 0}, Vector3{3, 1.25f, -4}, Vector3{-7, 1.25f, 9}})
      EXPECT_NEAR(Vector3::dot(n, view.multiplyPoint(onPlane)) + p.w, 0, 1e-4f) << "on the plane moved by the offset";
    // The point at y = 3 is 1.75 above the plane. Its signed distance is 1.75 for side 1 and -1.75
    // for side -1, so multiplying by the side gives a positive number both times.
    EXPECT_GT((Vector3::dot(n, view.multiplyPoint({0, 3, 0})) + p.w) * side, 0) << "above the mirror is its front";
  }
}

// Each test gets a fresh fixture, so a new world is built and the process-wide values are reset
// before its body runs.
class Mirror : public ::testing::Test {
protected:
  EffectsWorld w;
  // Names the cameras of the last frame in the order they were recorded. The handles are resolved
  // here and the result is used directly, so call this while those cameras still exist.
  std::vector<std::string> drawOrder() const {
    std::vector<std::string> names;
    for (const engine::CameraRecord& r : w.renderer->lastFrameCameras())
      names.push_back(static_cast<const Camera*>(engine::resolveHandle(r.camera))->gameObject()->name());
    return names;
  }
  // Searches the mirror's own list and gives null when it holds no entry for this viewer. The
  // tests use this both to reach the reflection camera and to show that one was made.
  static Camera* reflectionFor(const MirrorReflection* mirror, const Camera* viewer) {
    for (const ReflectionCameraEntry& e : mirror->m_ReflectionCameras)
      if (e.viewer.get() == viewer) return e.reflection.get();
    return nullptr;
  }
};

TEST_F(Mirror, EachViewingCameraGetsItsOwnReflectionCameraAndNoMirrorRendersInsideAnother) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  MirrorReflection* wall = w.mirror("Wall", {5, 0, 0}, {0, 0, 90});  // facing -x
  Camera* front = w.camera("Front", {-6, 3, -8}, {2, 0.5f, 0});
  Camera* back = w.camera("Back", {-6, 4, 8}, {2, 0.5f, 0});
  w.frames(2);

  for (const MirrorReflection* mirror : {floor, wall}) {
    // Two frames have run with two viewers, so a size of 2 also shows that the second frame reused
    // the cameras of the first instead of adding more.
    ASSERT_EQ(mirror->m_ReflectionCameras.size(), 2u) << mirror->gameObject()->name();
    for (const Camera* viewer : {front, back}) {
      const Camera* r = reflectionFor(mirror, viewer);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->gameObject()->name(), "Mirror Refl Camera id" + std::to_string(mirror->instanceId()) + " for " +
                                             std::to_string(viewer->instanceId()));
      EXPECT_FALSE(r->enabled()) << "it draws only from the mirror";
      EXPECT_EQ(r->gameObject()->hideFlags(), engine::HideFlags::HideInHierarchy | engine::HideFlags::DontSave);
      EXPECT_TRUE(r->getComponent<engine::Skybox>() && r->getComponent<engine::FlareLayer>());
      // One texture can serve both viewers because each viewer draws right after its own
      // reflections, before the next viewer's overwrite them. The order checked below is what
      // makes the sharing work.
      EXPECT_EQ(r->targetTexture(), mirror->m_ReflectionTexture) << "one texture for every viewer";
    }
  }
  const Camera* floorForFront = reflectionFor(floor, front);
  // This must hold for the nesting check to mean anything: the wall is drawn inside the floor's
  // reflection, and even so no further reflection camera may show up in the frame.
  ASSERT_TRUE(EffectsWorld::drew(w.record(floorForFront), wall->gameObject())) << "the wall shows in the floor";
  // Each viewer: both mirrors' reflections just before it, nothing rendered inside a reflection.
  const std::string f = std::to_string(floor->instanceId()), m = std::to_string(wall->instanceId());
  const std::string a = std::to_string(front->instanceId()), b = std::to_string(back->instanceId());
  auto refl = [](const std::string& mirror, const std::string& viewer) { return "Mirror Refl Camera id" + mirror + " for " + viewer; };
  std::vector<std::string> order = drawOrder();
  // The expected frame is two reflections, Front, two reflections, Back, at indexes 0 to 5. Which
  // mirror goes first within a pair is left open, so each pair is sorted before it is compared.
  std::vector<std::string> firstTwo(order.begin(), order.begin() + 2), nextTwo(order.begin() + 3, order.begin() + 5);
  std::sort(firstTwo.begin(), firstTwo.end());
  std::sort(nextTwo.begin(), nextTwo.end());
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(firstTwo, (std::vector{refl(f, a), refl(m, a)}));
  EXPECT_EQ(order[2], "Front");
  EXPECT_EQ(nextTwo, (std::vector{refl(f, b), refl(m, b)}));
  EXPECT_EQ(order[5], "Back");
  // The flag is shared by all mirrors, so it has to be down again once the frame is over.
  EXPECT_FALSE(MirrorReflection::s_InsideRendering);
}

// The world starts on Medium, so Low is set here before the first frame. Going back to Medium
// takes effect on the very next frame, without touching the mirror.
TEST_F(Mirror, TheLowPresetRendersNoReflectionAndTheNextPresetDoes) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  Camera* eye = w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  w.renderer->setQuality(engine::RenderQuality::Low);
  w.frames(2);
  EXPECT_EQ(drawOrder(), std::vector<std::string>{"Eye"});
  EXPECT_TRUE(floor->m_ReflectionCameras.empty());
  w.renderer->setQuality(engine::RenderQuality::Medium);
  w.frames(1);
  EXPECT_TRUE(reflectionFor(floor, eye));
  EXPECT_EQ(drawOrder().size(), 2u);
}

TEST_F(Mirror, LayerFourIsNeverReflected) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  Camera* eye = w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  engine::GameObject* onFour = w.cube("On layer 4", {-1, 1, 0}, 4);
  engine::GameObject* onZero = w.cube("On layer 0", {1, 1, 0}, 0);
  // Bit 4 is taken out of whatever mask is set: -1 keeps all the other layers, 16 leaves 0 so
  // nothing is reflected, and 17 leaves 1, which is layer 0 alone.
  const struct {
    int mask;
    bool zeroReflected;
  } cases[] = {{-1, true}, {1 << 4, false}, {(1 << 4) | 1, true}};
  for (const auto& c : cases) {
    floor->m_ReflectLayers = c.mask;
    w.frames(1);
    const Camera* r = reflectionFor(floor, eye);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cullingMask() & (1u << 4), 0u) << c.mask;
    EXPECT_FALSE(EffectsWorld::drew(w.record(r), onFour)) << c.mask;
    EXPECT_EQ(EffectsWorld::drew(w.record(r), onZero), c.zeroReflected) << c.mask;
    // Shows that the cube is in view and drawn, so its absence from the reflection comes from the
    // mask and not from where it stands.
    EXPECT_TRUE(EffectsWorld::drew(w.record(eye), onFour)) << "the camera itself sees it";
  }
}

// Writes down the per-pixel light count whenever a reflection camera is about to draw its object.
struct LightProbe : engine::Behaviour {
  VELKARO_COMPONENT(LightProbe)
public:
  LightProbe() = default;
  LightProbe(const LightProbe&) = default;
  std::vector<int> inReflections;
  void onWillRenderObject() override {
    // The hook runs for the viewing camera too, where the count is the normal one, so only cameras
    // with the reflection name prefix are noted.
    const Camera* c = Camera::current();
    if (c && c->gameObject()->name().starts_with("Mirror Refl Camera")) inReflections.push_back(engine::QualitySettings::pixelLightCount());
  }
};

TEST_F(Mirror, ReflectionsDrawWithoutPerPixelLightsAndTheCountComesBack) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  auto* probe = w.cube("Probe", {0, 1, 0})->addComponent<LightProbe>();
  // A count other than 0, so that a reflection drawn without lights can be told from one that left
  // the setting alone.
  engine::QualitySettings::setPixelLightCount(3);
  for (bool disable : {true, false}) {
    floor->m_DisablePixelLights = disable;
    probe->inReflections.clear();
    w.frames(1);
    // One viewer and one mirror give one reflection, hence a single entry. The braces build a list
    // holding that value; parentheses would make a vector of that length.
    EXPECT_EQ(probe->inReflections, std::vector<int>{disable ? 0 : 3});
    EXPECT_EQ(engine::QualitySettings::pixelLightCount(), 3) << "restored after the reflection";
  }
}

TEST_F(Mirror, ReflectionCameraTakesTheViewersSkyOnlyWhenTheViewerHasOneWithAMaterial) {
  const auto sky = engine::Material::sky(engine::SkyPreset::Sunset);
  const struct {
    const char* name;
    engine::CameraClearFlags clear;
    bool skybox, material, destEnabled;
  } cases[] = {
      {"sky with a material", engine::CameraClearFlags::Skybox, true, true, true},
      {"sky without a material", engine::CameraClearFlags::Skybox, true, false, false},
      {"no sky component", engine::CameraClearFlags::Skybox, false, false, false},
      {"solid colour: the sky is left as it was", engine::CameraClearFlags::SolidColor, true, false, true},
  };
  for (const auto& c : cases) {
    Camera* src = w.camera(std::string("Source ") + c.name, {0, 1, 0}, {0, 1, 5});
    src->setClearFlags(c.clear);
    src->setBackgroundColor({0.2f, 0.3f, 0.4f, 1});
    // An aspect of 1.5 differs from the 640 by 360 output's 1.78, so the value found on the
    // destination can't have come from the output size.
    src->setFieldOfView(42), src->setNearClipPlane(0.5f), src->setFarClipPlane(321), src->setAspect(1.5f);
    if (c.skybox) src->gameObject()->addComponent<engine::Skybox>()->material = c.material ? sky : nullptr;
    Camera* dest = w.camera(std::string("Dest ") + c.name, {}, {0, 0, 1});
    // The destination starts with its sky switched on, so a false result means the call turned it
    // off, and the solid colour case shows that it is left alone there.
    auto* destSky = dest->gameObject()->addComponent<engine::Skybox>();
    destSky->material = sky;  // enabled, from before

    MirrorReflection::UpdateCameraModes(src, dest);
    EXPECT_EQ(destSky->enabled(), c.destEnabled) << c.name;
    // The material stays even in the cases that switch the sky off, so only the component's
    // enabled state changes.
    EXPECT_EQ(destSky->material, sky) << c.name;
    EXPECT_EQ(dest->clearFlags(), c.clear) << c.name;
    EXPECT_EQ(dest->backgroundColor().b, 0.4f);
    EXPECT_EQ(dest->fieldOfView(), 42);
    EXPECT_EQ(dest->nearClipPlane(), 0.5f);
    EXPECT_EQ(dest->farClipPlane(), 321);
    EXPECT_EQ(dest->aspect(), 1.5f);
  }
}

TEST_F(Mirror, ANewSizeReplacesTheTextureAtTheNextRenderAndBadSizesMakeNone) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  Camera* eye = w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  const auto material = floor->getComponent<engine::MeshRenderer>()->sharedMaterial();
  w.frames(1);
  // Held weakly so that the test itself doesn't keep the texture alive; with a shared pointer the
  // expiry check below could not pass.
  std::weak_ptr<engine::RenderTexture> first = floor->m_ReflectionTexture;
  ASSERT_TRUE(floor->m_ReflectionTexture);
  EXPECT_EQ(floor->m_ReflectionTexture->width(), 256);
  EXPECT_EQ(floor->m_ReflectionTexture->depthBits(), 16);
  EXPECT_EQ(floor->m_ReflectionTexture->name(), "__MirrorReflection" + std::to_string(floor->instanceId()));
  EXPECT_EQ(material->getTexture("_ReflectionTex"), floor->m_ReflectionTexture);

  floor->m_TextureSize = 512;
  EXPECT_FALSE(first.expired()) << "kept until the next render";
  w.frames(1);
  // The material was bound to the old texture as well, so it expires only once the mirror and the
  // material have both moved on to the new one.
  EXPECT_TRUE(first.expired()) << "the 256 texture is gone";
  ASSERT_TRUE(floor->m_ReflectionTexture);
  EXPECT_EQ(floor->m_ReflectionTexture->width(), 512);
  EXPECT_EQ(floor->m_ReflectionTexture->height(), 512);
  EXPECT_EQ(floor->m_OldReflectionTextureSize, 512);
  EXPECT_EQ(material->getTexture("_ReflectionTex"), floor->m_ReflectionTexture);
  EXPECT_EQ(reflectionFor(floor, eye)->targetTexture(), floor->m_ReflectionTexture);

  // A strong reference this time: the 512 texture must still be the mirror's after each bad size,
  // neither dropped nor replaced.
  const auto kept = floor->m_ReflectionTexture;
  for (int size : {0, -3, 5000}) {
    // Lets the once-only message be logged again for each size. Two frames then run, so a count of
    // 1 shows that it isn't repeated every frame.
    engine::resetLogOnce();
    engine::LogCapture log;
    floor->m_TextureSize = size;
    w.frames(2);
    EXPECT_EQ(floor->m_ReflectionTexture, kept) << size;
    EXPECT_EQ(log.count("outside 1..4096"), 1u) << size;
    EXPECT_EQ(w.renderer->lastFrameCameras().size(), 1u) << "no reflection rendered at size " << size;
  }
}

TEST_F(Mirror, MaterialsWithoutTheReflectionPropertyGetNoTextureButTheReflectionRenders) {
  MirrorReflection* plain = w.mirror("Plain", {0, 0, 0}, {}, engine::Material::lit(engine::Color::white()));
  Camera* eye = w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  w.frames(1);
  // A record exists only for a camera that drew, so the reflection was rendered although this
  // material has no property to receive it.
  EXPECT_TRUE(w.record(reflectionFor(plain, eye)));
  EXPECT_FALSE(plain->getComponent<engine::MeshRenderer>()->sharedMaterial()->getTexture("_ReflectionTex"));
}

TEST_F(Mirror, DisablingDestroysItsCamerasAndTextureAndEnablingMakesThemAgain) {
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  Camera* eye = w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  const auto material = floor->getComponent<engine::MeshRenderer>()->sharedMaterial();
  w.frames(1);
  // A Ref turns false when its camera is destroyed, so it can be tested after the mirror is
  // disabled, where a plain pointer would dangle.
  engine::Ref<Camera> reflection = reflectionFor(floor, eye);
  std::weak_ptr<engine::RenderTexture> texture = floor->m_ReflectionTexture;
  ASSERT_TRUE(reflection);

  floor->setEnabled(false);
  // No frame runs between disabling and these checks, so the clean-up has to happen inside
  // setEnabled itself.
  EXPECT_FALSE(reflection) << "its object destroyed at once";
  EXPECT_TRUE(texture.expired()) << "the materials let go of it too";
  EXPECT_TRUE(floor->m_ReflectionCameras.empty());
  EXPECT_FALSE(material->getTexture("_ReflectionTex"));
  w.frames(1);
  EXPECT_EQ(w.renderer->lastFrameCameras().size(), 1u);

  floor->setEnabled(true);
  // The camera and texture are made while rendering, so a frame is needed after enabling before
  // they can be looked for.
  w.frames(1);
  EXPECT_TRUE(reflectionFor(floor, eye));
  EXPECT_TRUE(floor->m_ReflectionTexture);
}

// The world still sets Medium quality, so the preset isn't the reason for the missing reflection:
// with the null renderer the mirror makes neither camera nor texture.
TEST(MirrorHeadless, DoesNothingWhenNothingIsDrawn) {
  EffectsWorld w(Draws::Nothing);
  MirrorReflection* floor = w.mirror("Floor", {0, 0, 0});
  w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
  w.frames(3);
  EXPECT_TRUE(floor->m_ReflectionCameras.empty());
  EXPECT_FALSE(floor->m_ReflectionTexture);
  // The one camera found is the eye, which also rules out a reflection camera that was made but
  // left out of the mirror's list.
  EXPECT_EQ(engine::findObjectsOfType<Camera>(true).size(), 1u);
}

}  // namespace
}  // namespace game::testing
