// font: scales the text on its object to the screen's width when it starts: font size × width in
// pixels ÷ 800, in whole numbers (24 on a 1600-pixel-wide screen becomes 48). For texts on a
// canvas of constant pixel size; a canvas that scales with the screen scales its texts already.
#pragma once

#include "engine/core/component.h"

namespace game {

class font : public engine::Behaviour {
  VELKARO_COMPONENT(font)
public:
  font() = default;

protected:
  void start() override;
};

}  // namespace game
