// A small world for the presentation effects: an engine with scripted input and, for the mirror,
// the recording renderer (it culls and runs render hooks like the GL one, without pixels), plus
// makers for cameras, mirrors and cubes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/renderer.h"
#include "game/effects/mirror_reflection.h"
#include "game/state/process_values.h"

namespace game::testing {

enum class Draws { Recorded, Nothing };

class EffectsWorld {
public:
  explicit EffectsWorld(Draws draws = Draws::Recorded) {
    resetProcessWideValues();
    engine::resetLogOnce();
    engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    renderer = &engine.addService(draws == Draws::Recorded ? engine::Renderer::createRecording(640, 360)
                                                           : engine::Renderer::createNull(640, 360));
    renderer->setQuality(engine::RenderQuality::Medium);  // on low, mirrors render no reflection
  }
  engine::InputSystem& input() { return *engine.service<engine::InputSystem>(); }
  void frames(int n, double seconds = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.frame(seconds);
  }

  engine::Camera* camera(const std::string& name, engine::Vector3 position, engine::Vector3 target) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->transform()->setPosition(position);
    go->transform()->lookAt(target);
    return go->addComponent<engine::Camera>();
  }
  engine::GameObject* cube(const std::string& name, engine::Vector3 position, int layer = 0) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->setLayer(layer);
    go->transform()->setPosition(position);
    go->addComponent<engine::MeshFilter>(engine::Primitives::cube());
    go->addComponent<engine::MeshRenderer>(engine::Material::lit(engine::Color::white()));
    return go;
  }
  // A 10 m square mirror through `position`, facing along the object's up after `euler`.
  MirrorReflection* mirror(const std::string& name, engine::Vector3 position, engine::Vector3 euler = {},
                           std::shared_ptr<engine::Material> material = engine::Material::mirror()) {
    engine::GameObject* go = engine::GameObject::create(name);
    go->transform()->setPosition(position);
    go->transform()->setEulerAngles(euler);
    go->addComponent<engine::MeshFilter>(engine::Primitives::plane({10, 10}));
    go->addComponent<engine::MeshRenderer>(std::move(material));
    return go->addComponent<MirrorReflection>();
  }

  // What the camera drew last frame (null when it drew nothing).
  const engine::CameraRecord* record(const engine::Camera* camera) const {
    for (const engine::CameraRecord& r : renderer->lastFrameCameras())
      if (r.camera == camera->handle()) return &r;
    return nullptr;
  }
  static bool drew(const engine::CameraRecord* r, const engine::GameObject* go) {
    if (!r) return false;
    const engine::Handle h = go->getComponent<engine::Drawable>()->handle();
    return std::find(r->drawables.begin(), r->drawables.end(), h) != r->drawables.end();
  }

  engine::Engine engine;
  engine::Renderer* renderer = nullptr;
};

}  // namespace game::testing
