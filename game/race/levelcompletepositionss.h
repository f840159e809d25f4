// levelcompletepositionss: the result panel's reveal. When the panel first shows, in the races that
// end with a table (classic and elimination), the standings fill the end table at 0.1 s with the
// first two images, the third image shows at 0.2 s and the fourth at 0.4 s.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

class levelcompletepositionss : public engine::Behaviour {
  VELKARO_COMPONENT(levelcompletepositionss)
public:
  levelcompletepositionss() = default;
  levelcompletepositionss(const levelcompletepositionss&) = default;

  engine::Ref<engine::GameObject> imagezero, imageone, imagetwo, imagethree;

  void onone();
  void ontwo();
  void onthree();

protected:
  void awake() override;
};

}  // namespace game
