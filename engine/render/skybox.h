// Skybox: a camera's own sky. A camera that clears to the sky draws this component's material
// (a Sky material) while the component is enabled and has one, else the scene's sky
// (RenderSettings::skybox). Reflection and monitor cameras copy their viewer's sky this way.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {

class Material;

class Skybox final : public Behaviour {
  VELKARO_COMPONENT(Skybox)
public:
  Skybox() = default;
  Skybox(const Skybox&) = default;

  std::shared_ptr<Material> material;
};

}  // namespace engine
