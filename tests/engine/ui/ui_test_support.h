// A small widget world: input and widget services, one canvas of 1280 x 720 units on a screen of
// the same size (no scaler unless a test adds one), and helpers that place widgets by their
// bottom-left corner in canvas units and press the pointer through the scripted input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace engine::testing {

// The target of click bindings set as scene data would set them.
class ClickCounter final : public Behaviour {
  VELKARO_COMPONENT(ClickCounter)
public:
  ClickCounter() = default;
  int clicks = 0;
  void count() { ++clicks; }
};

class UiWorld : public ::testing::Test {
protected:
  UiWorld()
      : input(engine.addService(std::make_unique<InputSystem>())),
        ui(engine.addService(std::make_unique<UiSystem>())) {
    canvas = GameObject::create("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
  }

  GameObject* widget(const std::string& name, Rect at, GameObject* parent = nullptr) {
    GameObject* o = GameObject::create(name, (parent ? parent : canvas)->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->place({0, 0}, {at.width, at.height}, {at.x, at.y});
    o->addComponent<Image>();
    return o;
  }
  // A button whose click binding counts on its own ClickCounter.
  Button* button(const std::string& name, Rect at, GameObject* parent = nullptr) {
    GameObject* o = widget(name, at, parent);
    auto* counter = o->addComponent<ClickCounter>();
    auto* b = o->addComponent<Button>();
    b->onClick.add(counter, "ClickCounter.Count");
    return b;
  }
  static int clicks(const Component* c) { return c->getComponent<ClickCounter>()->clicks; }

  void frame() { engine.frame(1.0 / 60); }
  void click(Vector2 p) {
    input.pointerDown(p.x, p.y);
    frame();
    input.pointerUp(p.x, p.y);
    frame();
  }

  Engine engine;
  InputSystem& input;
  UiSystem& ui;
  GameObject* canvas = nullptr;
};

}  // namespace engine::testing
