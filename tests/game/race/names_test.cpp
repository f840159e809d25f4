// Every member and operation of the car, its wheels, marks, ground, settings, camera and the state
// owners, reached by name through the automation runner in the test yard, as a script sees them.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "engine/app/script_runner.h"
#include "engine/ui/slider.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/race/camera_anchors.h"
#include "game/race/chase_camera.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"
#include "tests/game/race/printed_kinds.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using K = Kind;
// Each row pairs a name with the kind its printed value must have, checked by printsAs. The number
// kinds are strict: 3.0 passes as Number and 3 does not, and the reverse holds for Int, so a
// member that changes from float to int needs its row changed too. A Path must resolve to an
// object in the scene, and NoPath and NoAsset must print null. Paths may be empty, while Numbers,
// Ints, Records and Curves must hold at least one element.
const Member kMembers[] = {
    // The car: simulation, race hooks, damage, sounds.
    {"CarController.sleepingRigid", K::Flag}, {"CarController.AIController", K::Flag},
    {"CarController.FrontLeftWheelCollider", K::Path}, {"CarController.FrontRightWheelCollider", K::Path},
    {"CarController.RearLeftWheelCollider", K::Path}, {"CarController.RearRightWheelCollider", K::Path},
    {"CarController.ExtraRearWheelsCollider", K::Paths},
    {"CarController.applyEngineTorqueToExtraRearWheelColliders", K::Flag},
    {"CarController._wheelTypeChoise", K::Int}, {"CarController.biasedWheelTorque", K::Number},
    {"CarController.COM", K::Path}, {"CarController.canControl", K::Flag}, {"CarController.engineRunning", K::Flag},
    {"CarController.semiAutomaticGear", K::Flag}, {"CarController.canGoReverseNow", K::Flag},
    {"CarController.engineTorqueCurve", K::Curves}, {"CarController.gearSpeed", K::Numbers},
    {"CarController.engineTorque", K::Number}, {"CarController.maxEngineRPM", K::Number},
    {"CarController.minEngineRPM", K::Number}, {"CarController.engineInertia", K::Number},
    {"CarController.useRevLimiter", K::Flag}, {"CarController.steerAngle", K::Number},
    {"CarController.highspeedsteerAngle", K::Number}, {"CarController.highspeedsteerAngleAtspeed", K::Number},
    {"CarController.speed", K::Number}, {"CarController.brake", K::Number}, {"CarController.maxspeed", K::Number},
    {"CarController.defMaxSpeed", K::Number}, {"CarController.resetTime", K::Number},
    {"CarController.orgSteerAngle", K::Number}, {"CarController.fuelInput", K::Number},
    {"CarController.currentGear", K::Int}, {"CarController.totalGears", K::Int},
    {"CarController.gearShiftingDelay", K::Number}, {"CarController.changingGear", K::Flag},
    {"CarController.direction", K::Int}, {"CarController.autoGenerateGearCurves", K::Flag},
    {"CarController.engineStarting", K::Flag}, {"CarController.gasInput", K::Number},
    {"CarController.brakeInput", K::Number}, {"CarController.steerInput", K::Number},
    {"CarController.handbrakeInput", K::Number}, {"CarController.boostInput", K::Number},
    {"CarController.clutchInput", K::Number}, {"CarController.cutGas", K::Flag},
    {"CarController.idleInput", K::Number}, {"CarController.engineRPM", K::Number},
    {"CarController.rawEngineRPM", K::Number}, {"CarController.antiRollFrontHorizontal", K::Number},
    {"CarController.antiRollRearHorizontal", K::Number}, {"CarController.antiRollVertical", K::Number},
    {"CarController.ABS", K::Flag}, {"CarController.TCS", K::Flag}, {"CarController.ESP", K::Flag},
    {"CarController.steeringHelper", K::Flag}, {"CarController.tractionHelper", K::Flag},
    {"CarController.ABSAct", K::Flag}, {"CarController.TCSAct", K::Flag}, {"CarController.ESPAct", K::Flag},
    {"CarController.ABSThreshold", K::Number}, {"CarController.TCSStrength", K::Number},
    {"CarController.ESPThreshold", K::Number}, {"CarController.ESPStrength", K::Number},
    {"CarController.steerHelperStrength", K::Number}, {"CarController.tractionHelperStrength", K::Number},
    {"CarController.oldRotation", K::Number}, {"CarController.overSteering", K::Flag},
    {"CarController.underSteering", K::Flag}, {"CarController.driftAngle", K::Number},
    {"CarController.driftingNow", K::Flag}, {"CarController.applyCounterSteering", K::Flag},
    {"CarController.frontCamber", K::Number}, {"CarController.rearCamber", K::Number},
    {"CarController.frontSlip", K::Number}, {"CarController.rearSlip", K::Number},
    {"CarController.angle", K::Number}, {"CarController.angularVelo", K::Number},
    {"CarController.turboBoost", K::Number}, {"CarController.useTurbo", K::Flag},
    {"CarController.allWheelColliders", K::Paths}, {"CarController.FrontLeftWheelTransform", K::Path},
    {"CarController.FrontRightWheelTransform", K::Path}, {"CarController.RearLeftWheelTransform", K::Path},
    {"CarController.RearRightWheelTransform", K::Path}, {"CarController.ExtraRearWheelsTransform", K::Paths},
    {"CarController.useNOS", K::Flag}, {"CarController.NoS", K::Number}, {"CarController.NoSConsumption", K::Number},
    {"CarController.NoSRegenerateTime", K::Number}, {"CarController.checkpt", K::Flag},
    {"CarController.useDamage", K::Flag}, {"CarController.deformableMeshFilters", K::Paths},
    {"CarController.randomizeVertices", K::Number}, {"CarController.damageRadius", K::Number},
    {"CarController.minimumVertDistanceForDamagedMesh", K::Number}, {"CarController.originalMeshData", K::VectorLists},
    {"CarController.sleep", K::Flag}, {"CarController.maximumDamage", K::Number},
    {"CarController.minimumCollisionForce", K::Number}, {"CarController.damageMultiplier", K::Number},
    {"CarController.maximumContactSparkle", K::Int}, {"CarController.contactSparkeList", K::Paths},
    {"CarController.repairNow", K::Flag}, {"CarController.localVector", K::Vector},
    {"CarController.engineClipOn", K::Asset}, {"CarController.engineClipOff", K::Asset},
    {"CarController.engineClipIdle", K::Asset}, {"CarController.engineSoundOn", K::Path},
    {"CarController.engineSoundOff", K::Path}, {"CarController.engineSoundIdle", K::Path},
    {"CarController.reversingSound", K::Path}, {"CarController.windSound", K::Path},
    {"CarController.brakeSound", K::Path}, {"CarController.NOSSound", K::NoPath},  // no nitro on the yard car
    {"CarController.blowSound", K::NoPath}, {"CarController.turboSound", K::NoPath},
    {"CarController.minEngineSoundPitch", K::Number}, {"CarController.maxEngineSoundPitch", K::Number},
    // A wheel.
    {"CarWheel.carController", K::Path}, {"CarWheel.carRigid", K::Path}, {"CarWheel.wheelCollider", K::Path},
    {"CarWheel.allWheelColliders", K::Paths}, {"CarWheel.wheelModel", K::Path}, {"CarWheel.wheelRotation", K::Number},
    {"CarWheel.camber", K::Number}, {"CarWheel.steerAngle", K::Number}, {"CarWheel.isGrounded", K::Flag},
    {"CarWheel.rpm", K::Number}, {"CarWheel.wheelRPMToSpeed", K::Number}, {"CarWheel.totalSlip", K::Number},
    {"CarWheel.wheelTemparature", K::Number}, {"CarWheel.skidmarks", K::Path}, {"CarWheel.startSlipValue", K::Number},
    {"CarWheel.lastSkidmark", K::Int}, {"CarWheel.wheelSlipAmountSideways", K::Number},
    {"CarWheel.wheelSlipAmountForward", K::Number}, {"CarWheel.orgSidewaysStiffness", K::Number},
    {"CarWheel.orgForwardStiffness", K::Number}, {"CarWheel.forwardFrictionCurve", K::Record},
    {"CarWheel.sidewaysFrictionCurve", K::Record}, {"CarWheel.audioSource", K::Path},
    {"CarWheel.audioClip", K::Asset}, {"CarWheel.allWheelParticles", K::Paths},
    {"CarWheel.tractionHelpedSidewaysStiffness", K::Number}, {"CarWheel.minForwardStiffness", K::Number},
    {"CarWheel.maxForwardStiffness", K::Number}, {"CarWheel.minSidewaysStiffness", K::Number},
    {"CarWheel.maxSidewaysStiffness", K::Number},
    // The mark mesh, the ground table and the vehicle settings.
    {"SkidmarksManager.maxMarks", K::Int}, {"SkidmarksManager.markWidth", K::Number},
    {"SkidmarksManager.groundOffset", K::Number}, {"SkidmarksManager.numMarks", K::Int},
    {"SkidmarksManager.skidmarks", K::Records}, {"SkidmarksManager.updated", K::Flag},
    {"GroundMaterials.frictions", K::Records}, {"GroundMaterials.useTerrainSplatMapForGroundFrictions", K::Flag},
    {"GroundMaterials.terrainPhysicMaterial", K::Asset}, {"GroundMaterials.terrainSplatMapIndex", K::Ints},
    {"VehicleSettings.fixedTimeStep", K::Number}, {"VehicleSettings.maxAngularVelocity", K::Number},
    {"VehicleSettings.behaviorType", K::Int}, {"VehicleSettings.controllerType", K::Int},
    {"VehicleSettings.useAutomaticGear", K::Flag}, {"VehicleSettings.runEngineAtAwake", K::Flag},
    {"VehicleSettings.autoReverse", K::Flag}, {"VehicleSettings.useTelemetry", K::Flag},
    {"VehicleSettings.maxGearShiftingSoundVolume", K::Number}, {"VehicleSettings.gearShiftingClips", K::Assets},
    {"VehicleSettings.blowoutClips", K::Assets}, {"VehicleSettings.skidmarksManager", K::Asset},
    {"VehicleSettings.useSharedAudioSources", K::Flag}, {"VehicleSettings.vehicleLayer", K::Int},
    {"VehicleSettings.contactParticles", K::Asset}, {"VehicleSettings.crashClips", K::Assets},
    {"VehicleSettings.maxCrashSoundVolume", K::Number}, {"VehicleSettings.reversingClip", K::Asset},
    {"VehicleSettings.windClip", K::Asset}, {"VehicleSettings.brakeClip", K::NoAsset},  // the game ships none
    {"VehicleSettings.NOSClip", K::Asset}, {"VehicleSettings.turboClip", K::Asset},
    {"VehicleSettings.maxWindSoundVolume", K::Number},
    // The chase camera, a car's camera config and the trackside camera.
    {"ChaseCamera.playerCar", K::Path}, {"ChaseCamera.playerRigid", K::Path}, {"ChaseCamera.cam", K::Path},
    {"ChaseCamera.pivot", K::Path}, {"ChaseCamera.cameraMode", K::Int}, {"ChaseCamera.distance", K::Number},
    {"ChaseCamera.height", K::Number}, {"ChaseCamera.heightDamping", K::Number},
    {"ChaseCamera.rotationDamping", K::Number}, {"ChaseCamera.targetFieldOfView", K::Number},
    {"ChaseCamera.minimumFOV", K::Number}, {"ChaseCamera.maximumFOV", K::Number},
    {"ChaseCamera.maximumTilt", K::Number}, {"ChaseCamera.tiltAngle", K::Number},
    {"ChaseCamera.cameraSwitchCount", K::Int}, {"ChaseCamera.hoodCam", K::Path}, {"ChaseCamera.wheelCam", K::Path},
    {"ChaseCamera.fixedCam", K::Path}, {"ChaseCamera.targetPosition", K::Vector},
    {"ChaseCamera.pastFollowerPosition", K::Vector}, {"ChaseCamera.pastTargetPosition", K::Vector},
    {"ChaseCamera.speed", K::Number}, {"ChaseCamera.maxShakeAmount", K::Number},
    {"ChaseCamera.localVector", K::Vector}, {"ChaseCamera.collisionPos", K::Vector},
    {"ChaseCamera.collisionRot", K::Vector}, {"ChaseCamera.index", K::Number},
    {"CameraConfig.automatic", K::Flag}, {"CameraConfig.combinedBounds", K::Record},
    {"CameraConfig.distance", K::Number}, {"CameraConfig.height", K::Number},
    {"FixedCamera.target", K::Path}, {"FixedCamera.canTrackNow", K::Flag},
    // The state owners: their process-wide values and their members a race uses.
    {"GameControllerScript.whichlevel", K::Int}, {"GameControllerScript.instance", K::Path},
    {"GameControllerScript.timeLeft", K::Number}, {"GameControllerScript.time_decrement", K::Flag},
    {"GameControllerScript.nitropickup", K::Flag}, {"GameControllerScript.nitrospeed", K::Number},
    {"GameControllerScript.topspeed", K::Number}, {"GameControllerScript.slidergo", K::Path},
    {"LevelSuccessScript.game_succed", K::Flag}, {"LevelSuccessScript.game_failed", K::Flag},
    {"LevelSuccessScript.start_varible", K::Flag}, {"LevelSuccessScript.totalGetCheckPoints", K::Int},
    {"PlayerPostionScript.posinstance", K::Path}, {"PlayerPostionScript.nearMissCount", K::Int},
    {"PlayerPostionScript.PlayerPostion", K::Int}, {"ButtonsScript.Levels", K::Int},
    {"ButtonsScript.indexvalue", K::Int}, {"ButtonsScript.instance", K::Path}, {"LevelLoader.WhichScene", K::Text},
    {"Mainmenuscruptad.levelSelection", K::Flag}, {"Mainmenuscruptad.isStoreSelection", K::Flag},
    {"Mainmenuscruptad.IsversionOpen", K::Flag}, {"Mainmenuscruptad.instance", K::Path},
    {"loadMainMenuScript.startScene", K::Flag}, {"myvolume.soundstar", K::Number}, {"car_selection.COUNT", K::Int},
    {"adInitialize.initializeOnce", K::Flag},
};

// The yard with what a race adds around the car: the race's controllers, a nitro gauge, a camera
// config on the car and a trackside camera.
class NamesTest : public ::testing::Test {
protected:
  // The body runs after the members are built, so the yard's engine and car exist before these
  // objects are created. Race, Race/Nitro and Trackside Camera are the paths by which the scripts
  // below find them, so renaming one here breaks the set steps that refer to it.
  NamesTest() {
    ButtonsScript::Levels = 9;  // the race controller on no track: the car stays in the yard
    engine::GameObject* race = engine::GameObject::create("Race");
    race->addComponent<GameControllerScript>();
    race->addComponent<LevelSuccessScript>();
    race->addComponent<PlayerPostionScript>();
    race->addComponent<ButtonsScript>();
    race->addComponent<Mainmenuscruptad>();
    engine::GameObject::create("Nitro", race->transform())->addComponent<engine::Slider>();
    yard.car->gameObject()->addComponent<CameraConfig>();
    engine::GameObject::create("Trackside Camera")->addComponent<FixedCamera>();
  }
  // Runs the script; the printed lines, or the script error.
  std::vector<json> run(const std::string& script) {
    // Scripts run within one test act on the same yard, so what one sets is still there for the
    // next. Each call also overwrites error, and a script that succeeds clears what an earlier one
    // left.
    ScriptRun r = runScript(yard.engine, script);
    error = r.error;
    return r.lines;
  }

  // Declared ahead of yard, so it is built first and destroyed last, after the engine and its
  // objects are gone.
  AssetGuard guard;
  Yard yard;
  std::optional<engine::app::ScriptError> error;
};

// Reads the whole table with one print step, which gives a single object keyed by member name. The
// set steps have to come before that print, because an object member left unset prints null and
// fails its Path row. An object is written as a record with its path under "object"; a plain
// string is refused, as the last test shows with CarController.COM.
TEST_F(NamesTest, EveryMemberReadsByNameAsItsKind) {
  json names = json::array();
  for (const Member& m : kMembers) names.push_back(m.name);
  // Object members a scene sets are written as objects; then a few frames for the readings.
  auto lines = run(json::array({
                                   {{"set", {"GameControllerScript.instance", {{"object", "Race"}}}}},
                                   {{"set", {"GameControllerScript.slidergo", {{"object", "Race/Nitro"}}}}},
                                   {{"set", {"PlayerPostionScript.posinstance", {{"object", "Race"}}}}},
                                   {{"set", {"ButtonsScript.instance", {{"object", "Race"}}}}},
                                   {{"set", {"Mainmenuscruptad.instance", {{"object", "Race"}}}}},
                                   {{"set", {"ChaseCamera.fixedCam", {{"object", "Trackside Camera"}}}}},
                                   {{"set", {"FixedCamera.target", {{"object", "Player"}}}}},
                                   {{"frames", 3}},
                                   {{"print", {{"values", names}}}},
                               })
                       .dump());
  // The message reads error only when the check has failed, and then error is set. The assertion
  // also has to come before lines[0], because a script that stops early may not have printed a
  // line.
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  ASSERT_EQ(lines.size(), 1u);
  const json& values = lines[0]["values"];
  for (const Member& m : kMembers) {
    // This has to be an assertion: operator[] on a const json with a missing key is undefined
    // behaviour in nlohmann::json, so the test must stop before the next line uses the name.
    ASSERT_TRUE(values.contains(m.name)) << m.name;
    EXPECT_TRUE(printsAs(values[m.name], m.kind)) << m.name << " printed " << values[m.name].dump().substr(0, 200);
  }
  // The kinds prove only the shape of a value: another path that resolves would pass as Path just
  // as well. These checks pin actual objects, asset names and sizes, among them the six gears that
  // the gearbox test below reduces to three.
  EXPECT_EQ(values["GameControllerScript.instance"], "Race");
  EXPECT_EQ(values["ChaseCamera.pivot"], "Main Camera/Pivot");
  EXPECT_EQ(values["CarController.FrontLeftWheelCollider"], "Car/Wheel FL");
  EXPECT_EQ(values["CarController.engineClipOn"], "engine_on");
  EXPECT_EQ(values["CarController.gearSpeed"].size(), 6u);
  EXPECT_EQ(values["GroundMaterials.frictions"][0]["groundMaterial"], "Asphalt");
}

// Calls the rows in order within one script on one yard, so effects carry from row to row: the
// second AddSkidMark passes the index 0 that the first is expected to return, and track runs
// before stopTracking. Reordering the rows can change their results.
TEST_F(NamesTest, EveryOperationIsCalledByNameAndItsResultPrints) {
  struct Case {
    const char* op;
    // A call without arguments needs json::array(), because empty braces would make a null here
    // and not an empty list.
    json args;
    // Empty braces leave this unset, whereas json() is a set value that holds null. That is how
    // the off-terrain GetTextureMix row demands a null while the row above it skips the
    // comparison.
    std::optional<json> result;  // unset: nothing to compare
  };
  // One contact, hit at 50 along x with its normal pointing along negative x. The extra braces
  // around the contact make contacts a list of one object; with one pair fewer it would be the
  // object itself.
  const json hit = {{"relativeVelocity", {50, 0, 0}}, {"contacts", {{{"point", {0, 0.5, 2}}, {"normal", {-1, 0, 0}}}}}};
  // The SetFrictionCurves row shows how its arguments combine: the given curve has extremumSlip
  // 0.5 and stiffness 2, the four numbers after it set the slips and values, so 0.2 replaces 0.5
  // while the stiffness of 2 survives. In the AddSkidMark rows a third argument of 0.5 yields
  // index 0, and a negative one, -0.5, yields -1.
  const Case cases[] = {
      {"CarController.control", json::array(), {}},
      {"CarController.setflag", json::array(), {}},
      {"CarController.ReleaseNitro", json::array(), {}},
      {"CarController.ChangingGear", {1}, {}},
      {"CarController.KillOrStartEngine", json::array(), {}},
      {"CarWheel.isSkidding", json::array(), false},
      {"CarWheel.SkidMarks", {0.02}, {}},
      {"CarWheel.Frictions", json::array(), {}},
      {"CarWheel.Audio", {0.02}, {}},
      {"CarWheel.WheelCamber", json::array(), {}},
      {"CarWheel.SetFrictionCurves",
       {{{"extremumSlip", 0.5}, {"stiffness", 2}}, 0.2, 1, 0.8, 0.75},
       json{{"extremumSlip", 0.2}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.8}, {"asymptoteValue", 0.75},
            {"stiffness", 2.0}}},
      {"SkidmarksManager.AddSkidMark", {{0, 0, 0}, {0, 1, 0}, 0.5, -1}, 0},
      {"SkidmarksManager.AddSkidMark", {{0, 0, 1}, {0, 1, 0}, -0.5, 0}, -1},
      {"TerrainSurface.GetTextureMix", {{0, 0, 0}}, {}},
      {"TerrainSurface.GetTextureMix", {{5000, 0, 5000}}, json()},  // off the terrain: null
      {"ChaseCamera.GetPlayerCar", json::array(), {}},
      {"ChaseCamera.SetPlayerCar", {{{"object", "Player"}}}, {}},
      {"ChaseCamera.ChangeCamera", json::array(), {}},
      {"ChaseCamera.Collision", {hit}, {}},
      {"ChaseCamera.SmoothApproach", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 1, 0.02}, json{1.0, 1.0, 1.0}},
      {"CameraConfig.SetCameraSettings", json::array(), {}},
      {"FixedCamera.track", {{{"object", "Player"}}, {{"object", "Main Camera/Pivot"}}}, {}},
      {"FixedCamera.stopTracking", json::array(), {}},
      {"GameControllerScript.slider", json::array(), {}},
      {"GameControllerScript.onnitroReleaseqev", json::array(), {}},
  };
  json script = json::array({{{"frames", 3}}});
  // Each call asks for its result to be printed, which gives one line per row and lets lines[i] be
  // matched with cases[i].
  for (const Case& c : cases) script.push_back({{"call", c.op}, {"args", c.args}, {"print", true}});
  auto lines = run(script.dump());
  // Steps count from one and the frames step is the first, so an error at step 2 belongs to
  // cases[0] and one at step 15 to cases[13].
  ASSERT_FALSE(error) << cases[error->step - 2].op << ": " << error->reason;
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].result) continue;
    EXPECT_EQ(lines[i]["result"], *cases[i].result) << cases[i].op;
  }
  // Row 13, counted from zero, is the GetTextureMix call at the origin. Its values are not
  // compared above; only their number is checked here. Adding or removing a row before it moves
  // this index.
  EXPECT_EQ(lines[13]["result"].size(), 2u) << "the yard's terrain has two textures under the start";
}

// Drives the yard car with half its gears to show that a write to totalGears reaches the shifting
// itself and not just the member. The gear count is set before the first run, so the gearbox has
// that whole stretch to take it up, and the gas goes to 1 only afterwards.
TEST_F(NamesTest, FewerGearsByNameChangeTheGearbox) {
  // Three gears instead of six, and the pedals by name (the test holds the gas, not the keyboard).
  json script = json::parse(R"([{"set": ["VehicleSettings.controllerType", 2]},
                                {"set": ["CarController.totalGears", 3]},
                                {"run": 5.2}, {"set": ["CarController.gasInput", 1]}])");
  const json readings = {"CarController.gearSpeed", "CarController.currentGear", "CarController.speed"};
  // Each round runs for 0.5 and then prints, so the script yields 30 lines that span 15 of run
  // time, the first of them taken with the gas already applied.
  for (int i = 0; i < 30; ++i) {
    script.push_back({{"run", 0.5}});
    script.push_back({{"print", {{"values", readings}}}});
  }
  auto lines = run(script.dump());
  ASSERT_FALSE(error) << error->reason;
  const json& gearSpeed = lines.front()["values"]["CarController.gearSpeed"];
  ASSERT_EQ(gearSpeed.size(), 3u);
  // A third of 220 is 73.33 and a sixth is 36.67. The first-gear limits named below are 0.7 of
  // these: 0.7 x 36.67 gives 25.7 and 0.7 x 73.33 gives 51.3.
  EXPECT_NEAR(gearSpeed[0].get<float>(), 73.33f, 0.01f);
  // Six gears leave first gear at 25.7 km/h; three keep it to 51.3 km/h and never pass the third.
  int firstGearAbove30 = 0, highestGear = 0;
  for (const json& line : lines) {
    const float kmh = line["values"]["CarController.speed"].get<float>();
    const int gear = line["values"]["CarController.currentGear"].get<int>();
    highestGear = std::max(highestGear, gear);
    // The band lies between the two limits and so tells the gearboxes apart: at 40 km/h a car with
    // six gears would have left first gear, while one with three must still be in it, at index 0.
    // The edges stay 4.3 and 1.3 km/h clear of the limits, which leaves room for a shift that
    // comes slightly early.
    if (kmh > 30 && kmh < 50) {
      EXPECT_EQ(gear, 0) << kmh << " km/h";
      ++firstGearAbove30;
    }
  }
  // Without this count, a run with no reading inside the band would pass by skipping the gear
  // check altogether.
  EXPECT_GT(firstGearAbove30, 0) << "no reading between 30 and 50 km/h";
  // Gears count from zero, so 2 is the third and last. Equality demands both that the car gets
  // that far within the 30 readings and that it goes no further.
  EXPECT_EQ(highestGear, 2);
}

// The clips are written with values that differ from what they held, so the print can match only
// if the write took effect: engineClipOn read engine_on in the first test and brakeClip read null.
// The friction list is replaced as a whole, which is why a single entry is left.
TEST_F(NamesTest, ClipsAndGroundMaterialsAreWrittenByName) {
  auto lines = run(R"([{"set": ["CarController.engineClipOn", "engine_idle"]},
                       {"set": ["VehicleSettings.brakeClip", "skid"]},
                       {"set": ["GroundMaterials.frictions", [{"groundMaterial": "Sand", "damp": 2}]]},
                       {"print": {"values": ["CarController.engineClipOn", "VehicleSettings.brakeClip",
                                             "GroundMaterials.frictions"]}}])");
  ASSERT_FALSE(error) << error->reason;
  const json& values = lines.at(0)["values"];
  EXPECT_EQ(values["CarController.engineClipOn"], "engine_idle");
  EXPECT_EQ(values["VehicleSettings.brakeClip"], "skid");
  EXPECT_EQ(values["GroundMaterials.frictions"].size(), 1u);
  EXPECT_EQ(values["GroundMaterials.frictions"][0]["groundMaterial"], "Sand");
  // Looks past the printed name into the C++ object: the entry has to equal what
  // GroundMaterials::sand() returns, so the name was resolved to a material.
  EXPECT_EQ(GroundMaterials::instance().frictions[0].groundMaterial, GroundMaterials::sand());
}

TEST_F(NamesTest, UnknownNamesAndMisfitsAreScriptErrors) {
  // One step per script, so each mistake has to raise an error by itself. The first three miss a
  // name, two of them narrowly: totalGear lacks its s, and the real operation is ChangingGear. The
  // others pair a real name with a value that does not fit, such as a vector of two numbers, an
  // object given as plain text, or a curve with an unknown field.
  const char* scripts[] = {
      R"([{"print": {"values": ["CarController.noSuchMember"]}}])",
      R"([{"set": ["CarController.totalGear", 3]}])",
      R"([{"call": "CarController.ChangeGear", "args": [1]}])",
      R"([{"set": ["ChaseCamera.targetPosition", [1, 2]]}])",
      R"([{"set": ["CarController.COM", "Car/COM"]}])",
      R"([{"set": ["CarController.engineClipOn", "no_such_clip"]}])",
      R"([{"set": ["VehicleSettings.skidmarksManager", "Skidmarks"]}])",  // templates are read-only
      R"([{"call": "SkidmarksManager.AddSkidMark", "args": [[0, 0], [0, 1, 0], 1, -1]}])",
      R"([{"call": "CarWheel.SetFrictionCurves", "args": [{"grip": 1}, 0.2, 1, 0.8, 0.75]}])",
  };
  for (const char* script : scripts) {
    // Since run overwrites error, an error left by the previous script cannot make this one pass.
    run(script);
    EXPECT_TRUE(error) << script;
  }
}

}  // namespace
}  // namespace game::testing
