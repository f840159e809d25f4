// horsseanim: a flipbook on a widget image (a loading or menu animation): from its start it shows
// the pictures of `tx` one after another on the Image of its object, each for `speed` seconds of
// game time, from picture `i` on and round again after the last, for ever. It stands still while
// the time scale is 0. An `i` outside the list ends the animation.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Texture;
}

namespace game {

class horsseanim : public engine::Behaviour {
  VELKARO_COMPONENT(horsseanim)
public:
  horsseanim() = default;
  horsseanim(const horsseanim&) = default;

  float speed = 0.1f;                               // seconds per picture
  std::vector<std::shared_ptr<engine::Texture>> tx;  // the pictures
  int i = 0;                                        // the picture shown

protected:
  void start() override;

private:
  engine::Routine animate();
};

}  // namespace game
