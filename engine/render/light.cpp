/*
 * Lists a light with the active renderer while enabled; without a renderer, nothing happens.
 */
#include "engine/render/light.h"

#include "engine/render/renderer.h"

namespace engine {

void Light::onEnable() {
  if (Renderer* r = Renderer::active()) r->addLight(*this);
}

void Light::onDisable() {
  if (Renderer* r = Renderer::active()) r->removeLight(*this);
}

}  // namespace engine
