// Every member and operation of the mirror and the motion scripts, reached by name through the
// automation runner, as a script sees them.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/effects/camera_shake.h"
#include "game/effects/flipbook.h"
#include "game/effects/minimap.h"
#include "game/effects/path_mover.h"
#include "game/effects/spinners.h"
#include "tests/game/effects/effects_world.h"
#include "tests/game/race/printed_kinds.h"

namespace game::testing {
namespace {

using engine::GameObject;
using K = Kind;

// Checks that scripts can reach the effects by name, both their members and their operations. The
// table pairs each member name with the kind of value it has to print as. NamesWorld puts the
// objects behind those names into one scene, and the tests send a JSON script through the
// automation runner and inspect the lines it returns. The script steps frames before it prints or
// calls anything, because values such as the reflection cameras and the minimap binding come about
// while the scene runs.
const Member kMembers[] = {
    {"MirrorReflection.m_DisablePixelLights", K::Flag}, {"MirrorReflection.m_TextureSize", K::Int},
    {"MirrorReflection.m_ClipPlaneOffset", K::Number}, {"MirrorReflection.m_ReflectLayers", K::Int},
    {"MirrorReflection.m_ReflectionCameras", K::Records}, {"MirrorReflection.m_ReflectionTexture", K::Asset},
    {"MirrorReflection.m_OldReflectionTextureSize", K::Int}, {"MirrorReflection.s_InsideRendering", K::Flag},
    {"CameraShake.myTransform", K::Path}, {"CameraShake.initPos", K::Vector}, {"CameraShake.bigRadius", K::Number},
    {"CameraShake.bigSpeed", K::Number}, {"CameraShake.smallRadius", K::Number}, {"CameraShake.smallSpeed", K::Number},
    {"CameraShake.noiseBigX", K::Record}, {"CameraShake.noiseBigY", K::Record}, {"CameraShake.noiseSmallX", K::Record},
    {"CameraShake.noiseSmallY", K::Record},
    {"rotateObject.wheelmodels", K::Paths}, {"rotationScript.Speed", K::Number},
    {"horsseanim.speed", K::Number}, {"horsseanim.tx", K::Assets}, {"horsseanim.i", K::Int},
    {"mapping.player", K::Path}, {"mapping.mapcam", K::Path}, {"mapping.canvas", K::Path},
    {"CarScript.waypointscontainer", K::Path}, {"CarScript.tangentLengths", K::Number}, {"CarScript.speed", K::Number},
    {"CarScript.time", K::Number}, {"AIWayPoints.waypoints", K::Paths}, {"AIWayPoints.check", K::Flag},
    {"QualitySettings.pixelLightCount", K::Int}, {"Canvas.worldCamera", K::Path},
};

// One of each, the mirror seen by a camera: every member has something to show.
struct NamesWorld {
  NamesWorld() {
    w.mirror("Floor", {0, 0, 0});
    w.camera("Eye", {0, 3, -8}, {0, 0.5f, 0});
    // Disabled, so the mirror's first reflection camera belongs to Eye; the object still serves as
    // a camera argument in the calls by name.
    w.camera("Second eye", {0, 3, 8}, {0, 0.5f, 0})->setEnabled(false);
    GameObject* car = GameObject::create("Car");
    car->setTag("Player");
    // The child has to be called Camera for the minimap binding to find it, which it does although
    // the component is disabled.
    GameObject::create("Camera", car->transform())->addComponent<engine::Camera>()->setEnabled(false);
    auto* spin = car->addComponent<rotateObject>();
    for (int i = 0; i < 4; ++i) spin->wheelmodels.push_back(GameObject::create("Wheel " + std::to_string(i), car->transform()));
    GameObject* canvas = GameObject::create("Minimap");
    canvas->addComponent<engine::Canvas>();
    // The binding sits on the canvas object itself and gets its canvas by hand; the player and map
    // camera are left for it to find.
    canvas->addComponent<mapping>()->canvas = canvas->getComponent<engine::Canvas>();
    GameObject::create("Shaky")->addComponent<CameraShake>();
    GameObject::create("Sky sphere")->addComponent<rotatesphere>();
    GameObject::create("Fan")->addComponent<rotationScript>();
    GameObject* badge = GameObject::create("Badge", canvas->transform());
    badge->addComponent<engine::Image>();
    auto* book = badge->addComponent<horsseanim>();
    for (int i = 0; i < 2; ++i) {
      auto picture = std::make_shared<engine::Texture>(2, 2);
      // Assets print by name, so each picture needs its own for the order in the list to be
      // checked.
      picture->setName("Picture " + std::to_string(i));
      book->tx.push_back(picture);
    }
    GameObject* path = GameObject::create("Path");
    auto* points = path->addComponent<AIWayPoints>();
    // Three distinct points give the mover a path it can follow; the first, (0, 5, 0), is also
    // what Plot(0) must return.
    for (engine::Vector3 at : {engine::Vector3{0, 5, 0}, engine::Vector3{10, 5, 0}, engine::Vector3{10, 5, 10}}) {
      GameObject* p = GameObject::create("Point", path->transform());
      p->transform()->setPosition(at);
      points->waypoints.push_back(p->transform());
    }
    GameObject* balloon = GameObject::create("Balloon");
    balloon->addComponent<CarScript>()->waypointscontainer = path;
  }
  EffectsWorld w;
};

TEST(EffectsNames, EveryMemberReadsByNameAsItsKind) {
  NamesWorld world;
  json names = json::array();
  for (const Member& m : kMembers) names.push_back(m.name);
  // All names go into a single print step, so the run returns one line whose values are keyed by
  // member name.
  const json script = json::array({{{"frames", 3}}, {{"print", {{"values", names}}}}});
  ScriptRun run = runScript(world.w.engine, script.dump());
  ASSERT_FALSE(run.error) << run.error->step << ": " << run.error->reason;
  ASSERT_EQ(run.lines.size(), 1u);
  const json& values = run.lines[0]["values"];
  for (const Member& m : kMembers) {
    // Stops at a missing name, because looking it up in the const object below is not allowed for
    // an absent key.
    ASSERT_TRUE(values.contains(m.name)) << m.name;
    EXPECT_TRUE(printsAs(values[m.name], m.kind)) << m.name << " printed " << values[m.name].dump().substr(0, 200);
  }
  // A matching kind does not show that the right object was read, so a few values are compared
  // exactly: the viewer, the bound camera's path, a noise speed and the picture order.
  EXPECT_EQ(values["MirrorReflection.m_ReflectionCameras"][0]["viewer"], "Eye");
  EXPECT_EQ(values["mapping.mapcam"], "Car/Camera");
  EXPECT_EQ(values["Canvas.worldCamera"], "Car/Camera");
  EXPECT_EQ(values["CameraShake.noiseBigX"]["speed"], 0.5);
  EXPECT_EQ(values["horsseanim.tx"], json::array({"Picture 0", "Picture 1"}));
}

TEST(EffectsNames, EveryOperationIsCalledByName) {
  NamesWorld world;
  // The matrix argument starts as all zeros, so every 1 and -1 in the printed result was put there
  // by the call.
  const json zero = json::array({json::array({0, 0, 0, 0}), json::array({0, 0, 0, 0}), json::array({0, 0, 0, 0}),
                                 json::array({0, 0, 0, 0})});
  // Camera arguments are passed as an object reference by name.
  const json eye = {{"object", "Eye"}}, second = {{"object", "Second eye"}};
  // The order matters: CreateMirrorObjects comes before OnDisable, so there are entries to clear,
  // and the table is printed last to show that it is empty.
  const json script = json::array({
      {{"frames", 2}},
      {{"call", "MirrorReflection.OnWillRenderObject"}, {"args", json::array()}},
      {{"call", "MirrorReflection.CalculateReflectionMatrix"}, {"args", json::array({zero, json::array({0, 1, 0, -1})})}, {"print", true}},
      {{"call", "MirrorReflection.CameraSpacePlane"}, {"args", json::array({eye, json::array({0, 0, 0}), json::array({0, 1, 0}), 1.0})}, {"print", true}},
      {{"call", "MirrorReflection.CreateMirrorObjects"}, {"args", json::array({second})}, {"print", true}},
      {{"call", "MirrorReflection.UpdateCameraModes"}, {"args", json::array({eye, second})}},
      {{"call", "MirrorReflection.OnDisable"}, {"args", json::array()}},
      {{"call", "CarScript.Plot"}, {"args", json::array({0.0})}, {"print", true}},
      {{"print", {{"values", {"MirrorReflection.m_ReflectionCameras"}}}}},
  });
  ScriptRun run = runScript(world.w.engine, script.dump());
  ASSERT_FALSE(run.error) << run.error->step << ": " << run.error->reason;
  // Four calls ask for their result to be printed and the final print adds one line; the calls
  // without the print flag add none.
  ASSERT_EQ(run.lines.size(), 5u);
  // The plane (0, 1, 0, -1) is the level y = 1. Reflection maps y to -y + 2, so 3 becomes -1 while
  // 1 stays where it is.
  EXPECT_EQ(run.lines[0]["result"], json::parse("[[1.0,0.0,0.0,0.0],[0.0,-1.0,0.0,2.0],[0.0,0.0,1.0,0.0],[0.0,0.0,0.0,1.0]]"));
  // The plane's numbers depend on Eye's view, so only its four components are counted.
  EXPECT_EQ(run.lines[1]["result"].size(), 4u);
  EXPECT_TRUE(run.lines[2]["result"].get<std::string>().starts_with("Mirror Refl Camera id"));
  EXPECT_EQ(run.lines[3]["result"], json::parse("[0.0,5.0,0.0]"));
  EXPECT_EQ(run.lines[4]["values"]["MirrorReflection.m_ReflectionCameras"], json::array()) << "OnDisable emptied the table";
}

}  // namespace
}  // namespace game::testing
