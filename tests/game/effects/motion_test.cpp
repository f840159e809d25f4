// The small motion scripts in small worlds: the camera shake, the turntable and wheel spin, the
// sky sphere and its flares, the spinner, the flipbook, the minimap binding and the path mover.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/lens_flare.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/effects/camera_shake.h"
#include "game/effects/flipbook.h"
#include "game/effects/minimap.h"
#include "game/effects/path_mover.h"
#include "game/effects/spinners.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/scenes/scene_table.h"
#include "tests/game/effects/effects_world.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Runs the motion scripts for counted frames of fixed length and checks the positions, angles,
// textures, brightness and path parameters they leave behind. Tests build an EffectsWorld first,
// then create the objects and set the script fields, and step the frames last, so a script's first
// frame already sees its whole setup. The fixtures Turntable, Minimap and PathWorld hold the world
// together with raw pointers to the objects in it. Frame count times frame length gives the game
// time behind the expected values, so changing either one changes the result: 50 frames of 0.02 s
// are one second.
TEST(CameraShake, SwaysAroundItsStartWithinItsRadiiAndNotAtAllWithRadiiZero) {
  EffectsWorld w;
  GameObject* still = GameObject::create("Still");
  still->transform()->setPosition({1, 2, 3});
  auto* quiet = still->addComponent<CameraShake>();
  // With both radii zero the sway has no amplitude, so the position is compared exactly in every
  // frame, without a tolerance.
  quiet->bigRadius = quiet->smallRadius = 0;
  GameObject* hand = GameObject::create("Hand-held");
  hand->transform()->setPosition({-4, 1.5f, 8});
  hand->addComponent<CameraShake>();
  float reach = 0;
  for (int i = 0; i < 300; ++i) {
    // 300 steps of 0.05 s cover 15 seconds of sway, and the bounds are checked after each step,
    // not just at the end.
    w.frames(1, 0.05);
    EXPECT_EQ(still->transform()->position(), (Vector3{1, 2, 3}));
    const Vector3 off = hand->transform()->position() - Vector3{-4, 1.5f, 8};
    ASSERT_LE(std::fabs(off.x), 3.5f);
    ASSERT_LE(std::fabs(off.y), 3.5f);
    // Depth has to stay exactly at its start value; the sway is allowed in x and y only.
    ASSERT_EQ(off.z, 0);
    // Keeps the largest |x| + |y| seen so far. The bounds above would also hold for a camera that
    // never moved, so this value is what proves movement.
    reach = std::max(reach, std::fabs(off.x) + std::fabs(off.y));
  }
  EXPECT_GT(reach, 0.5f) << "it does sway";
}

// When a ChaseCamera sits on the same object, CameraShake has to switch itself off and leave the
// position alone. The capture starts before the first frame and spans five of them, so a message
// repeated each frame would fail the count of one.
TEST(CameraShake, StaysOffTheChaseCamera) {
  EffectsWorld w;
  GameObject* chase = GameObject::create("Chase camera");
  chase->addComponent<ChaseCamera>();
  auto* shake = chase->addComponent<CameraShake>();
  engine::LogCapture log;
  w.frames(5);
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(chase->transform()->position(), Vector3::zero());
  EXPECT_EQ(log.count("the chase camera moves"), 1u);
}

// The step is 2 degrees a frame, not a second: one second gives 60 degrees at 30 fps and 120 at 60
// fps. The sign starts tilted by 20 and 30 degrees about x and y, and both must read 0 afterwards,
// so the script does not keep the starting tilt.
TEST(Spinner, TurnsItsSpeedInDegreesEveryFrameWhateverTheFrameRate) {
  for (int fps : {30, 60}) {
    EffectsWorld w;
    GameObject* sign = GameObject::create("Sign");
    sign->transform()->setEulerAngles({20, 30, 0});
    sign->addComponent<rotationScript>();
    w.frames(fps, 1.0 / fps);
    const Vector3 e = sign->transform()->eulerAngles();
    EXPECT_NEAR(e.z, 2.0f * float(fps), 1e-2f) << fps << " fps: degrees in one second";
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 0, 1e-3f);
  }
}

// A turntable with four wheels, in a scene of the given build index.
struct Turntable {
  explicit Turntable(int scene) {
    // The builder captures this and fills table and wheels when the scene loads, so the fixture
    // must stay at the same address until then.
    w.engine.scenes().registerScene(scene, "table", [this](engine::Scene&) {
      table = GameObject::create("Turntable");
      auto* spin = table->addComponent<rotateObject>();
      for (int i = 0; i < 4; ++i) {
        wheels.push_back(GameObject::create("Wheel " + std::to_string(i), table->transform()));
        spin->wheelmodels.push_back(wheels.back());
      }
    });
    // Loading at once runs the builder inside the constructor; the tests can use table and wheels
    // as soon as the fixture exists. The build index is what separates menu behaviour from race
    // behaviour.
    w.engine.scenes().loadSceneNow(scene);
  }
  // Read back as a positive angle: a turn of -2.4 degrees from zero comes out as 357.6.
  float yaw() const { return table->transform()->eulerAngles().y; }
  EffectsWorld w;
  GameObject* table = nullptr;
  std::vector<GameObject*> wheels;
};

TEST(Turntable, OneFingerTurnsItInTheMenuTwoFingersDoNot) {
  Turntable t(kMenuScene);
  t.w.input().touchDown(1, {100, 100});
  // The touch gets a frame of its own before it moves, so the turn comes from the 30 px step
  // alone: 30 * 0.02 * 4 = 2.4 degrees.
  t.w.frames(1, 0.02);
  t.w.input().touchMove(1, {130, 100});
  t.w.frames(1, 0.02);
  EXPECT_NEAR(t.yaw(), 360 - 30 * 0.02f * 4, 1e-3f) << "30 px right: the negative way about the vertical";
  EXPECT_EQ(t.wheels[0]->transform()->localEulerAngles(), Vector3::zero()) << "no wheel spin in the menu";
  t.w.input().touchUp(1, {130, 100});
  t.w.frames(1, 0.02);

  // The first drag has left the table turned, so the two-finger part compares with the yaw at this
  // point and not with zero.
  const float before = t.yaw();
  t.w.input().touchDown(1, {100, 100});
  t.w.input().touchDown(2, {300, 100});
  t.w.frames(1, 0.02);
  // Both fingers move by the same 60 px, a drag that would turn the table if either finger were
  // taken alone.
  t.w.input().touchMove(1, {160, 100});
  t.w.input().touchMove(2, {360, 100});
  t.w.frames(3, 0.02);
  EXPECT_EQ(t.yaw(), before);
}

TEST(Turntable, ElsewhereItsWheelsSpinFiveDegreesASecond) {
  Turntable t(kRaceScene);
  t.w.input().touchDown(1, {100, 100});
  t.w.frames(1, 0.02);
  t.w.input().touchMove(1, {200, 100});
  // With the frame before the move this makes 50 frames of 0.02 s, one second, hence 5 degrees
  // about each wheel's own x axis.
  t.w.frames(49, 0.02);
  for (GameObject* wheel : t.wheels) EXPECT_NEAR(wheel->transform()->localEulerAngles().x, 5, 1e-3f);
  EXPECT_EQ(t.yaw(), 0) << "no finger turns it outside the menu";
}

// The lights depend on two yaws. With the player at 30, a sphere at 20 lights both, at 137 only
// the first, and at 150 neither; a player at yaw 0 or no player at all leaves both dark. The
// sphere itself turns in every case, player or not.
TEST(SkySphere, TurnsTenDegreesASecondAndLightsTheHeadLightsByItsYaw) {
  const struct {
    const char* name;
    float sphereYaw, playerYaw;
    bool player, light1, light2;
  } cases[] = {
      {"early", 20, 30, true, true, true},
      {"between the thresholds", 137, 30, true, true, false},
      {"late", 150, 30, true, false, false},
      {"player facing yaw 0", 20, 0, true, false, false},
      {"no player", 20, 30, false, false, false},
  };
  for (const auto& c : cases) {
    EffectsWorld w;
    GameObject* sphere = GameObject::create("Sky sphere");
    sphere->transform()->setEulerAngles({0, c.sphereYaw, 0});
    sphere->addComponent<rotatesphere>();
    if (c.player) {
      GameObject* car = GameObject::create("Car");
      car->setTag("Player");
      car->transform()->setEulerAngles({0, c.playerYaw, 0});
    }
    engine::LensFlare* flares[2];
    for (int i = 0; i < 2; ++i) {
      // The two flares differ by name only, head_light1 and head_light2, and start at 0, so a
      // reading of 1.2 can only have been set during the frames.
      flares[i] = GameObject::create("head_light" + std::to_string(i + 1))->addComponent<engine::LensFlare>();
      flares[i]->setBrightness(0);
    }
    // Three frames turn the sphere by just 0.6 degrees, so 137 is still between the thresholds
    // when the brightness is read.
    w.frames(3, 0.02);
    EXPECT_EQ(flares[0]->brightness(), c.light1 ? 1.2f : 0) << c.name;
    EXPECT_EQ(flares[1]->brightness(), c.light2 ? 1.2f : 0) << c.name;
    // Completes the second: 3 + 47 frames of 0.02 s at 10 degrees a second add 10 degrees.
    w.frames(47, 0.02);
    EXPECT_NEAR(sphere->transform()->eulerAngles().y, c.sphereYaw + 10, 1e-2f) << c.name;
  }
}

TEST(SkySphere, SkipsItsStepOnceThePlayersCarIsGone) {
  EffectsWorld w;
  GameObject::create("Sky sphere")->addComponent<rotatesphere>();
  GameObject* car = GameObject::create("Car");
  car->setTag("Player");
  car->transform()->setEulerAngles({0, 30, 0});
  auto* flare = GameObject::create("head_light1")->addComponent<engine::LensFlare>();
  w.frames(1, 0.02);
  engine::destroy(car);
  w.frames(1, 0.02);
  // Set to zero only after the frame that follows the car's removal, so any later write by the
  // sphere would show up in the next five frames.
  flare->setBrightness(0);
  w.frames(5, 0.02);
  EXPECT_EQ(flare->brightness(), 0);
}

TEST(Flipbook, ShowsEachPictureForItsTimeInGameTimeAndRoundAgain) {
  EffectsWorld w;
  GameObject* badge = GameObject::create("Badge");
  auto* image = badge->addComponent<engine::Image>();
  auto* book = badge->addComponent<horsseanim>();
  book->speed = 0.2f;
  for (int i = 0; i < 3; ++i) book->tx.push_back(std::make_shared<engine::Texture>(2, 2));
  // Finds the picture by pointer, not by content, so the three equal 2x2 textures can be told
  // apart; -1 means none of them is shown.
  auto shown = [&] {
    for (int i = 0; i < 3; ++i)
      if (image->texture == book->tx[std::size_t(i)]) return i;
    return -1;
  };
  std::vector<int> pictures;
  for (int step = 0; step < 4; ++step) {
    // Samples at 0.1, 0.3, 0.5 and 0.7 s, far from the changes at multiples of 0.2 s, so rounding
    // in the summed frame times cannot pick the wrong picture. The fourth sample is back at
    // picture 0.
    w.frames(step == 0 ? 5 : 10, 0.02);  // the middle of each 0.2 s
    pictures.push_back(shown());
  }
  EXPECT_EQ(pictures, (std::vector<int>{0, 1, 2, 0}));

  engine::Time::setTimeScale(0);
  w.frames(50, 0.02);
  EXPECT_EQ(shown(), 0) << "nothing moves while the time scale is 0";
  engine::Time::setTimeScale(1);
  // The pause began at 0.7 s of game time; another 0.2 s reaches 0.9 s, the middle of picture 1's
  // second turn.
  w.frames(10, 0.02);
  EXPECT_EQ(shown(), 1);
}

TEST(Flipbook, AnIndexOutsideItsPicturesShowsNothing) {
  EffectsWorld w;
  GameObject* badge = GameObject::create("Badge");
  auto* image = badge->addComponent<engine::Image>();
  auto* book = badge->addComponent<horsseanim>();
  book->tx.push_back(std::make_shared<engine::Texture>(2, 2));
  // The list holds one picture, so index 4 is past its end; 0.4 s of frames must leave the image
  // without a texture.
  book->i = 4;
  w.frames(20, 0.02);
  EXPECT_FALSE(image->texture);
}

// A minimap canvas with a panel stretched over it, and (maybe) the player's car with its map camera.
struct Minimap {
  Minimap(bool player, bool mapCamera) {
    w.engine.addService(std::make_unique<engine::UiSystem>());
    if (player) {
      car = GameObject::create("Car");
      car->setTag("Player");
      // Both variants carry a Camera component and differ in the child's name only, so the second
      // one shows that the name decides the binding.
      GameObject* map = GameObject::create(mapCamera ? "Camera" : "Not a camera", car->transform());
      camera = map->addComponent<engine::Camera>();
      camera->setRect({0.75f, 0.6f, 0.2f, 0.35f});
    }
    GameObject* canvas = GameObject::create("Minimap");
    canvas->addComponent<engine::RectTransform>();
    minimap = canvas->addComponent<engine::Canvas>();
    panel = GameObject::create("Panel", canvas->transform());
    panel->addComponent<engine::RectTransform>()->stretch();
    GameObject::create("Binding")->addComponent<mapping>()->canvas = minimap;
    // One frame lets the binding run; the car and its camera therefore have to exist before this
    // point.
    w.frames(1);
  }
  // Dereferences the result without a check, so the panel needs its RectTransform and the canvas
  // above it.
  engine::Rect panelRect() const { return *engine::screenRectOf(*panel); }
  EffectsWorld w;
  GameObject* car = nullptr;
  engine::Camera* camera = nullptr;
  engine::Canvas* minimap = nullptr;
  GameObject* panel = nullptr;
};

TEST(Minimap, BindsTheCanvasToTheCarsMapCameraSoItCoversThatCorner) {
  Minimap m(true, true);
  EXPECT_EQ(m.minimap->worldCamera.get(), m.camera);
  const Vector2 screen = m.w.input().screenSize();
  // The panel is stretched over its canvas, so its rectangle shows the area the canvas covers: the
  // camera's fractions times the screen size.
  const engine::Rect r = m.panelRect();
  EXPECT_NEAR(r.x, 0.75f * screen.x, 0.5f);
  EXPECT_NEAR(r.y, 0.6f * screen.y, 0.5f);
  EXPECT_NEAR(r.width, 0.2f * screen.x, 0.5f);
  EXPECT_NEAR(r.height, 0.35f * screen.y, 0.5f);

  engine::destroy(m.car);  // the car is removed from the race
  m.w.frames(1);
  EXPECT_EQ(m.panelRect().width, screen.x) << "the canvas falls back to the whole screen";
}

// Covers both ways to find no camera: no car at all, and a car whose child has another name. The
// canvas then stays as wide as the screen.
TEST(Minimap, BindsNothingWithoutThePlayersCarOrItsMapCamera) {
  for (bool player : {false, true}) {
    Minimap m(player, false);
    EXPECT_FALSE(m.minimap->worldCamera) << player;
    EXPECT_EQ(m.panelRect().width, m.w.input().screenSize().x) << player;
  }
}

// A path of waypoints at the given points and a mover on it, standing at the first one.
struct PathWorld {
  // Builds the path but runs no frame, so a test can still set speed, tangentLengths or time
  // before the mover starts. An empty list is allowed and leaves the balloon where it was created.
  explicit PathWorld(const std::vector<Vector3>& points, bool reversed = false) {
    GameObject* holder = GameObject::create("Path");
    path = holder->addComponent<AIWayPoints>();
    path->check = reversed;
    for (std::size_t i = 0; i < points.size(); ++i) {
      GameObject* p = GameObject::create("W" + std::to_string(i), holder->transform());
      p->transform()->setPosition(points[i]);
      path->waypoints.push_back(p->transform());
    }
    GameObject* balloon = GameObject::create("Balloon");
    if (!points.empty()) balloon->transform()->setPosition(points[0]);
    mover = balloon->addComponent<CarScript>();
    mover->waypointscontainer = holder;
  }
  Vector3 position() const { return mover->transform()->position(); }
  EffectsWorld w;
  AIWayPoints* path = nullptr;
  CarScript* mover = nullptr;
};

const std::vector<Vector3> kSquare = {{0, 5, 0}, {10, 5, 0}, {10, 5, 10}, {0, 5, 10}};

TEST(PathMover, GoesRoundASquareThroughEveryCornerAtItsSpeedAndClosesSmoothly) {
  PathWorld p(kSquare);
  p.mover->speed = 5;
  p.mover->tangentLengths = 3;
  // Each segment spans 1 of the parameter, so k lands on corner k, and 4 wraps round to corner 0.
  for (int k = 0; k <= 4; ++k) EXPECT_LT((p.mover->Plot(float(k)) - kSquare[std::size_t(k % 4)]).magnitude(), 1e-5f) << k;
  // Compares the directions just after the start and just before the end of the lap; a dot product
  // near 1 means there is no kink where the loop closes.
  const Vector3 leaving = (p.mover->Plot(0.001f) - p.mover->Plot(0)).normalized();
  const Vector3 arriving = (p.mover->Plot(4) - p.mover->Plot(3.999f)).normalized();
  EXPECT_GT(Vector3::dot(leaving, arriving), 0.9999f) << "the last segment runs into the first";

  std::vector<float> nearest(4, 1e9f);
  Vector3 last = p.position();
  for (int i = 0; i < 600; ++i) {
    p.w.frames(1, 0.02);
    const Vector3 now = p.position();
    // 5 units a second times 0.02 s is 0.1 units a frame, on the bends as well as on the
    // straighter parts.
    ASSERT_NEAR((now - last).magnitude(), 0.1f, 0.002f) << "5 units a second, frame " << i;
    EXPECT_GT(Vector3::dot(p.mover->transform()->forward(), (now - last).normalized()), 0.99f) << "faces the way it goes";
    for (int k = 0; k < 4; ++k) nearest[std::size_t(k)] = std::min(nearest[std::size_t(k)], (now - kSquare[std::size_t(k)]).magnitude());
    last = now;
  }
  // Positions lie 0.1 apart, so the closest one can miss a corner by up to 0.05 even on an exact
  // path; 0.06 leaves a little slack.
  for (int k = 0; k < 4; ++k) EXPECT_LT(nearest[std::size_t(k)], 0.06f) << "passes corner " << k;
  EXPECT_FALSE(engine::findObjectOfType<AIWaypointsContainer>()) << "no driver takes the path for a route";
}

TEST(PathMover, ALongFrameStopsAtTheEndOfTheNextSegment) {
  PathWorld p(kSquare);
  // Asks for 20 units in one frame while the corners are 10 apart. The parameter still advances by
  // one segment a frame, to 1 and then to 2.
  p.mover->speed = 1000;
  p.w.frames(1, 0.02);
  EXPECT_NEAR(p.mover->time, 1, 1e-4f);
  EXPECT_LT((p.position() - kSquare[1]).magnitude(), 0.01f);
  p.w.frames(1, 0.02);
  EXPECT_NEAR(p.mover->time, 2, 2e-4f);
}

// The check flag turns the waypoint list itself round: after one frame W3 is first and W0 last,
// with all four still there.
TEST(PathMover, AReversedPathRunsTheOtherWay) {
  PathWorld p(kSquare, true);
  p.w.frames(1, 0.02);
  ASSERT_EQ(p.path->waypoints.size(), 4u);
  EXPECT_EQ(p.path->waypoints[0]->gameObject()->name(), "W3");
  EXPECT_EQ(p.path->waypoints[3]->gameObject()->name(), "W0");
}

TEST(PathMover, KeepsItsParameterWithinOneLapOnLongRuns) {
  PathWorld p(kSquare);
  p.mover->time = 4096.5f;  // a float that far out cannot hold the search's steps
  // 4096 is a whole number of four-segment laps, so 4096.5 is the same place as 0.5. The balloon
  // is put there to match, and one frame must bring the parameter back into the first lap,
  // slightly past 0.5.
  p.mover->transform()->setPosition(p.mover->Plot(0.5f));
  p.w.frames(1, 0.02);
  EXPECT_GT(p.mover->time, 0.5f);
  EXPECT_LT(p.mover->time, 0.6f);
}

TEST(PathMover, FewerThanTwoDistinctWaypointsMoveNothingAndLogOnce) {
  // No point, one point, and three points in the same place: the last list is long enough but has
  // no distance to travel.
  const std::vector<std::vector<Vector3>> paths = {{}, {{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}};
  for (const auto& points : paths) {
    PathWorld p(points);
    // Away from every waypoint used here, so even a jump onto the path would be noticed.
    p.mover->transform()->setPosition({7, 7, 7});
    engine::LogCapture log;
    p.w.frames(10, 0.02);
    EXPECT_EQ(p.position(), (Vector3{7, 7, 7})) << points.size();
    EXPECT_EQ(p.mover->time, 0) << points.size();
    EXPECT_EQ(log.count("fewer than two distinct points"), 1u) << points.size();
  }
}

}  // namespace
}  // namespace game::testing
