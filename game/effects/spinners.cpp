/*
 * Turns objects a little every frame and lights two lens flares from the angle one of them has
 * reached. Two of the turners scale their step by frame time, while the third adds a fixed angle
 * per frame. The sky sphere turns in its frame update, and its physics step reads the resulting
 * yaw to choose the flares.
 */
#include "game/effects/spinners.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/lens_flare.h"
#include "game/scenes/scene_table.h"

namespace game {

using engine::Vector3;

void rotateObject::lateUpdate() {
  const float dt = engine::Time::deltaTime();
  // The menu branch returns early, so the wheel models stand still in that scene.
  if (engine::Engine::current().scenes().activeBuildIndex() == kMenuScene) {
    // A finger moving 10 pixels in a frame of 0.02 s turns the object by 10 x 0.02 x 4 = 0.8
    // degrees.
    if (engine::Input::touchCount() == 1)
      transform()->rotate(Vector3{0, -1, 0} * (engine::Input::getTouch(0).deltaPosition.x * dt * 4), engine::Space::World);
    return;
  }
  for (const auto& wheel : wheelmodels)
    if (engine::GameObject* w = wheel.get()) w->transform()->rotate({dt * 5, 0, 0}, engine::Space::Self);
}

void rotatesphere::update() { transform()->rotate({0, engine::Time::deltaTime() * 10, 0}, engine::Space::Self); }

namespace {
// The player's car, looked up again for every test: it may be gone since the last one.
engine::GameObject* playerCar() { return engine::findWithTag("Player"); }

// A light that is absent or has no flare is skipped. The brightness is set, not added, so
// repeating the call at each physics step changes nothing more.
void lightFlare(const char* name) {
  if (engine::GameObject* light = engine::findGameObject(name))
    if (auto* flare = light->getComponent<engine::LensFlare>()) flare->setBrightness(1.2f);
}
}  // namespace

void rotatesphere::fixedUpdate() {
  // At a yaw of 137 only the first light qualifies; at 120 both do.
  const float sphereYaw = transform()->localEulerAngles().y;
  if (engine::GameObject* player = playerCar(); player && player->transform()->localEulerAngles().y > 0 && sphereYaw < 140)
    lightFlare("head_light1");
  if (engine::GameObject* player = playerCar(); player && player->transform()->localEulerAngles().y > 0 && sphereYaw < 135)
    lightFlare("head_light2");
}

void rotationScript::update() {
  const float z = transform()->eulerAngles().z;
  // Speed 2 gives 120 degrees a second at 60 frames a second, but 60 at 30.
  transform()->setEulerAngles({0, 0, z + Speed});
}

VELKARO_REGISTER(rotateObject) {
  r.field("wheelmodels", &rotateObject::wheelmodels);
}

// Registers no fields: its rate and yaw limits are constants in the code.
VELKARO_REGISTER(rotatesphere) {}

VELKARO_REGISTER(rotationScript) {
  r.field("Speed", &rotationScript::Speed);
}

}  // namespace game
