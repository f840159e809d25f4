// The widgets' one contact with the renderer, kept in its own file: the renderer's picture type
// and the Image widget share a name.
#include "engine/render/renderer.h"
#include "engine/ui/ui_render_link_internal.h"

namespace engine::detail {

bool rendererPresent() {
  const Renderer* r = Renderer::active();
  return r && r->drawsFrames();
}

bool rendererDraws() {
  const Renderer* r = Renderer::active();
  return r && !r->isNull();
}

void submitWidgets(UiDrawList list) {
  if (Renderer* r = Renderer::active()) r->submitUi(std::move(list));
}

}  // namespace engine::detail
