#include "game/scenes/driving_controls.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/menus/mobile_buttons.h"
#include "game/menus/ui_controller.h"
#include "game/menus/ui_steering_wheel_controller.h"
#include "game/scenes/menu_kit.h"

namespace game {

using namespace engine;

namespace {

// A round pad: a translucent face with its mark, pressed by a finger, the mouse or its keys.
UIController* pad(GameObject* parent, const std::string& name, const std::string& mark, Vector2 anchor, Vector2 at,
                  float size, const char* action, Color face) {
  GameObject* o = kit::node(name, parent, anchor, {size, size}, at);
  o->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  kit::card(o, face, size / 2);
  // A longer word gets a smaller size, so that it stays on one line inside the pad.
  const float fontSize = std::min(size * 0.32f, size * 1.2f / float(std::max<std::size_t>(mark.size(), 1)));
  kit::text("Mark", o, mark, {0.5f, 0.5f}, {size, size}, {}, int(fontSize), TextAnchor::MiddleCenter, true);
  auto* c = o->addComponent<UIController>();
  c->action = action;
  return c;
}

}  // namespace

DrivingControls buildDrivingControls(GameObject* canvas, UIController* nitro) {
  DrivingControls d;
  d.root = kit::fill("Driving Controls", canvas);
  const Color face{1, 1, 1, 0.16f}, pedal{kit::kAccent.r, kit::kAccent.g, kit::kAccent.b, 0.55f};
  auto* controls = d.root->addComponent<MobileButtons>();
  d.buttons = controls;
  controls->leftButton = pad(d.root, "Left", "\u25C0", {0, 0}, {110, 110}, 140, "left", face);
  controls->rightButton = pad(d.root, "Right", "\u25B6", {0, 0}, {270, 110}, 140, "right", face);
  controls->gasButton = pad(d.root, "Gas", "GAS", {1, 0}, {-110, 120}, 160, "gas", pedal);
  controls->brakeButton = pad(d.root, "Brake", "BRAKE", {1, 0}, {-280, 100}, 130, "brake", face);
  controls->handbrakeButton = pad(d.root, "Handbrake", "HB", {1, 0}, {-250, 240}, 100, "handbrake", face);
  // Beside the steering buttons the brake moves in by VC; tilting, it goes to the left corner.
  controls->VC = {0, 0};
  GameObject* place = kit::node("Brake Place", d.root, {1, 0}, {130, 130}, {-1110, 100});
  place->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  controls->b_place = place->getComponent<RectTransform>();
  if (nitro) {
    controls->NOSButton = nitro;
    if (nitro->action.empty()) nitro->action = "nitro";
  }

  // The wheel: a ring with a spoke, turning about its centre; its controller beside the buttons.
  GameObject* wheel = kit::node("Steering Wheel", d.root, {0, 0}, {260, 260}, {180, 170});
  wheel->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  wheel->addComponent<CanvasGroup>();
  auto* ring = kit::card(wheel, face, 130);
  GameObject* hub = kit::node("Hub", wheel, {0.5f, 0.5f}, {110, 110});
  kit::card(hub, {0.06f, 0.07f, 0.09f, 0.7f}, 55)->raycastTarget = false;
  GameObject* spoke = kit::node("Spoke", wheel, {0.5f, 1}, {16, 70}, {0, -6});
  kit::card(spoke, kit::kAccent, 8)->raycastTarget = false;
  wheel->addComponent<EventTrigger>();
  auto* steering = d.root->addComponent<UISteeringWheelController>();
  steering->steeringWheelTexture = ring;
  controls->steeringWheel = steering;
  wheel->setActive(false);
  return d;
}

}  // namespace game
