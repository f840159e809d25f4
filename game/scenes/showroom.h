// The showroom: a development scene ("showroom", build index 120) with the ten cars on a floor,
// in two rows of five in price order (cars 0-4 in front), each in its own colour. The camera
// starts on all ten; Right and Left (or `Showroom.focus`, -1 for all) go from car to car, V
// changes the view of one car (front three-quarter, the chase camera's spot behind it, the side,
// from above) and K dresses every car in a different wheel style, spoiler and decal (and back).
// A line at the top names the car on show with its figures.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Material;
class SceneManager;
class Text;
}  // namespace engine

namespace game {

inline constexpr int kShowroomScene = 120;

class Showroom : public engine::Behaviour {
  VELKARO_COMPONENT(Showroom)
public:
  Showroom() = default;
  Showroom(const Showroom&) = default;

  int focus = -1;  // the car on show, -1 all of them
  int view = 0;    // 0 front three-quarter, 1 chase, 2 side, 3 above
  bool dressed = false;
  engine::Ref<engine::Text> caption;
  std::vector<engine::Ref<engine::GameObject>> cars;  // the garage entries, in car order
  // Each car's decal list (five decals, then the plain body), for dressing.
  std::vector<std::vector<std::shared_ptr<engine::Material>>> decals;

  // Where car `index` stands (its root's world position) and which way it faces (degrees).
  static engine::Vector3 spot(int index);
  static float heading(int index);

protected:
  void update() override;
  void lateUpdate() override;

private:
  void dress(bool on);
  void aim();
  bool shownDressed_ = false;
};

void registerShowroomScene(engine::SceneManager& scenes);

}  // namespace game
