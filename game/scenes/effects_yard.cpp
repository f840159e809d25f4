/*
 * Builds the effects scene once from code: the helpers make game objects, add components and set
 * their starting values, and the components do the moving afterwards. buildEffectsYard first sets
 * the renderer's sky and fog, then places the fixed scenery and mirrors, then the moving pieces,
 * and last the camera and the canvas. Parenting links the pieces: the car hangs under the
 * turntable, the clouds under the sky sphere and the blades under the fan, so each group moves
 * with its parent. The car has to exist before the minimap, which takes it as its argument.
 */
#include "game/scenes/effects_yard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/lens_flare.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/camera_shake.h"
#include "game/effects/mirror_reflection.h"
#include "game/effects/placements.h"
#include "game/effects/spinners.h"

namespace game {

using namespace engine;

namespace {

// A show car without physics: body, cabin, four wheels that rotateObject spins and two head-light
// flares (dark until the sky sphere lights them).
GameObject* showCar(Transform* turntable) {
  GameObject* car = GameObject::create("Show car", turntable);
  car->setTag("Player");
  car->transform()->setLocalPosition({0, 0.25f, 0});
  car->transform()->setLocalEulerAngles({0, 30, 0});
  Transform* t = car->transform();
  auto box = Primitives::cube();
  placeShape("Body", t, box, Material::paint(Color::from255(200, 36, 30)), {0, 0.6f, 0}, {1.8f, 0.55f, 4.2f});
  placeShape("Cabin", t, box, Material::glass(), {0, 1.1f, -0.3f}, {1.5f, 0.5f, 2.0f});
  auto tyre = Material::lit(Color::from255(24, 24, 26));
  auto rim = Material::paint(Color::from255(196, 198, 204));
  auto wheel = Primitives::cylinder(0.5f, 1, 20);
  // The wheel centres are 0.36 up, equal to the tyre's radius (mesh radius 0.5 times scale 0.72),
  // so the tyres just touch the car's own zero height. Change the tyre's scale and this height
  // together, or the wheels sink or float.
  const Vector3 spots[] = {{-0.92f, 0.36f, 1.35f}, {0.92f, 0.36f, 1.35f}, {-0.92f, 0.36f, -1.35f}, {0.92f, 0.36f, -1.35f}};
  const char* names[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  auto* spinner = car->addComponent<rotateObject>();
  for (int i = 0; i < 4; ++i) {
    // The wheel's own x is the axle: its cylinder lies along x inside it.
    GameObject* w = GameObject::create(names[i], t);
    w->transform()->setLocalPosition(spots[i]);
    placeShape("Tyre", w->transform(), wheel, tyre, {}, {0.72f, 0.28f, 0.72f}, {0, 0, 90});
    // The rim bar sits on the outer side, chosen by the sign of x. The tyre is 0.28 wide, so its
    // face is 0.14 from the centre; a bar 0.02 thick centred at 0.15 spans 0.14 to 0.16 and stays
    // visible outside the tyre.
    placeShape("Rim", w->transform(), box, rim, {spots[i].x > 0 ? 0.15f : -0.15f, 0, 0}, {0.02f, 0.5f, 0.14f});
    // The spinner gets the empty wheel object, not the tyre, so tyre and rim turn together and the
    // tyre's own quarter turn about z is left alone.
    spinner->wheelmodels.push_back(w);
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* light = GameObject::create(i == 0 ? "head_light1" : "head_light2", t);
    // The body is 4.2 long and ends at z 2.1, so at 2.12 the flares stand just ahead of the nose
    // instead of inside the box.
    light->transform()->setLocalPosition({i == 0 ? -0.62f : 0.62f, 0.62f, 2.12f});
    auto* flare = light->addComponent<LensFlare>();
    flare->setBrightness(0);
    flare->setColor(Color::from255(255, 240, 210));
  }
  return car;
}

void overlay() {
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  GameObject* title = GameObject::create("Title", canvas->transform());
  title->addComponent<RectTransform>()->place({0, 1}, {520, 48}, {280, -40});
  auto* text = title->addComponent<Text>("Presentation effects");
  text->fontSize = 30;
  text->bold = true;
  text->alignment = TextAnchor::MiddleLeft;

  placeLoadingBadge(canvas->transform(), {0, 0}, {76, 76}, Color::from255(120, 200, 255));
}

}  // namespace

void buildEffectsYard() {
  // With no active renderer the look is skipped and the scene's objects are still built.
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    // This follows the choice of sky because it works from these settings; the fog switch and
    // distances come after it, so the values given here are the ones that hold.
    matchFogToSky(look);
    look.fog = true;
    look.fogStartDistance = 80;
    look.fogEndDistance = 320;
    look.flareStrength = 0.5f;  // head lights, not suns
  }
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({48, -35, 0});
  sun->addComponent<Light>()->setIntensity(1.05f);

  auto box = Primitives::cube();
  // The ground lies 2 cm below the mirror floor at height 0, which keeps the two flat surfaces
  // from flickering through each other.
  placeShape("Ground", nullptr, Primitives::plane({300, 300}), Material::lit(Color::from255(92, 118, 78)), {0, -0.02f, 0});

  // The showroom floor: a dark mirror on layer 4, ringed by coloured pillars.
  placeMirrorFloor("Mirror floor", {0, 0, 0}, 16, Color::from255(150, 156, 168), 0.6f);
  const Color pillars[] = {Color::from255(236, 180, 48), Color::from255(52, 130, 210), Color::from255(80, 170, 96),
                           Color::from255(220, 90, 60)};
  for (int i = 0; i < 4; ++i) {
    // Quarter turns with an offset of 0.4 radians, 7 m from the centre: pillar 1 lands near x 2.7,
    // z 6.4, well clear of the turntable's 3.2 m radius.
    const float a = float(i) * 0.5f * Mathf::kPi + 0.4f;
    placeShape("Pillar " + std::to_string(i + 1), nullptr, box, Material::lit(pillars[i]), {7 * std::sin(a), 1.5f, 7 * std::cos(a)},
         {0.8f, 3, 0.8f});
  }
  // A shop window standing at the floor's east edge, facing west: a second mirror.
  GameObject* window = placeShape("Shop window", nullptr, Primitives::plane({3, 5}), Material::mirror(Color::white(), 0.85f),
                                  {8.2f, 1.6f, 1}, Vector3::one(), {0, 0, 90});
  window->addComponent<MirrorReflection>()->m_TextureSize = 128;
  // The frame's front face is at x 8.24 (8.3 less half of 0.12), so the glass at 8.2 stands 4 cm
  // before it. At 3.3 by 5.3 it shows a 0.15 border round the 3 by 5 pane.
  placeShape("Window frame", nullptr, box, Material::lit(Color::from255(40, 42, 46)), {8.3f, 1.6f, 1}, {0.12f, 3.3f, 5.3f});

  // Never reflected: a marker on the mirrors' layer.
  GameObject* marker = placeShape("Layer 4 marker", nullptr, Primitives::sphere(0.35f, 16, 10),
                                  Material::unlit(Color::from255(255, 80, 200)), {-3.5f, 1.2f, 3});
  marker->setLayer(kMirrorLayer);

  // The disc gets its size from the mesh and no scale is passed, since a scale on this object
  // would also stretch the car that becomes its child.
  GameObject* turntable =
      placeShape("Turntable", nullptr, Primitives::cylinder(3.2f, 0.2f, 48), Material::lit(Color::from255(150, 152, 158)), {0, 0.1f, 0});
  GameObject* car = showCar(turntable->transform());
  placeMinimap(car, {0.77f, 0.58f, 0.21f, 0.37f});

  // The sky sphere: a ring of far clouds turning slowly; it lights the car's head-light flares.
  GameObject* sky = GameObject::create("Sky sphere");
  sky->addComponent<rotatesphere>();
  auto cloud = Primitives::sphere(1, 10, 6);
  auto white = Material::unlit(Color::from255(250, 250, 252));
  for (int i = 0; i < 9; ++i) {
    // Nine clouds, 40 degrees apart, on a circle of 160 m, inside the camera's 600 m far plane.
    // Height and width repeat at different steps, so neighbours differ: cloud 4 is at height 44
    // with width 18, cloud 5 at 50 with 22.
    const float a = float(i) / 9 * 2 * Mathf::kPi;
    placeShape("Cloud", sky->transform(), cloud, white, {160 * std::sin(a), 38 + float(i % 3) * 6, 160 * std::cos(a)},
         {18 + float(i % 4) * 4, 4, 9});
  }

  // A fan by the floor, turning by the frame.
  placeShape("Fan post", nullptr, box, Material::lit(Color::from255(70, 72, 78)), {-8, 1.6f, 6}, {0.18f, 3.2f, 0.18f});
  GameObject* fan = GameObject::create("Fan");
  // The post's front face is at z 5.91 and the blades are 0.04 thick, so a hub at 5.85 lets them
  // turn 4 cm in front of the post.
  fan->transform()->setPosition({-8, 3.2f, 5.85f});
  fan->addComponent<rotationScript>()->Speed = 3;
  // Each blade is a bar through the hub, so three bars at 0, 60 and 120 degrees make six arms.
  for (int k = 0; k < 3; ++k)
    placeShape("Blade", fan->transform(), box, Material::lit(Color::from255(235, 235, 240)), {}, {0.22f, 1.9f, 0.04f},
         {0, 0, float(k) * 60});

  // A balloon drifting round overhead.
  placeBalloon("Balloon", {{-16, 8, 14}, {4, 10, 24}, {22, 8, 12}, {16, 9, -10}, {-12, 7, -8}}, 2.5f, 6);

  GameObject* main = GameObject::create("Main Camera");
  main->setTag("MainCamera");
  main->transform()->setPosition({-9.5f, 3.4f, -11.5f});
  // The position has to be set first, because the direction to the target is worked out from where
  // the camera stands.
  main->transform()->lookAt({0.8f, 0.7f, 0.5f});
  auto* cam = main->addComponent<Camera>();
  cam->setFieldOfView(52);
  cam->setNearClipPlane(0.2f);
  cam->setFarClipPlane(600);
  main->addComponent<FlareLayer>();
  auto* shake = main->addComponent<CameraShake>();
  shake->bigRadius = 0.12f, shake->smallRadius = 0.02f;

  overlay();
}

void registerEffectsYardScene(SceneManager& scenes) {
  // Registering builds nothing; the callback does that when the scene is made. It can ignore its
  // argument because new objects go into the scene being made.
  scenes.registerScene(kEffectsYardScene, "effects", [](Scene&) { buildEffectsYard(); });
}

}  // namespace game
