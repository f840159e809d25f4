/*
 * Runs one looping routine that sets a picture, waits and steps the index, checking the index
 * against the list on each turn.
 */
#include "game/effects/flipbook.h"

#include "engine/core/registry.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace game {

void horsseanim::start() { startRoutine(animate()); }

engine::Routine horsseanim::animate() {
  for (;;) {
    if (i < 0 || std::size_t(i) >= tx.size()) co_return;
    if (auto* image = getComponent<engine::Image>()) image->texture = tx[std::size_t(i)];
    co_await engine::WaitForSeconds{speed};
    // With three pictures i runs 0, 1, 2, 0.
    i = std::size_t(i) + 1 < tx.size() ? i + 1 : 0;
  }
}

VELKARO_REGISTER(horsseanim) {
  r.field("speed", &horsseanim::speed);
  r.field("tx", &horsseanim::tx);
  r.field("i", &horsseanim::i);
}

}  // namespace game
