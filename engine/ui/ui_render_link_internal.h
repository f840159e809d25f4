// Hands the widgets' draw lists to the current engine's Renderer, when it has one that draws.
#pragma once

#include "engine/render/ui_draw_list.h"

namespace engine::detail {
bool rendererPresent();
bool rendererDraws();  // present and not the null backend
void submitWidgets(UiDrawList list);
}  // namespace engine::detail
