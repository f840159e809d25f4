#include "game/race/car_rescue.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/player_postion_script.h"
#include "game/race/track_triggers.h"
#include "game/race/vehicle/ai_car_controller.h"

namespace game {

namespace rules {

bool offTheMap(engine::Vector3 position, std::optional<float> groundHeight) {
  return !groundHeight || position.y < *groundHeight - kRescueDepth;
}

namespace {
float flatDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

std::optional<std::size_t> rescuePoint(const std::vector<RouteMark>& route, std::optional<int> lastPassed,
                                       engine::Vector3 lastOnMap, const std::vector<engine::Vector3>& others) {
  if (route.empty()) return std::nullopt;
  std::optional<std::size_t> chosen;
  if (lastPassed)
    for (std::size_t i = 0; i < route.size() && !chosen; ++i)
      if (route[i].number == *lastPassed) chosen = i;
  if (!chosen) {
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < route.size(); ++i)
      if (const float d = flatDistance(route[i].position, lastOnMap); d < best) best = d, chosen = i;
  }
  auto clear = [&](std::size_t i) {
    for (const engine::Vector3& o : others)
      if (flatDistance(route[i].position, o) < kRescueClearance) return false;
    return true;
  };
  for (std::size_t i = *chosen + 1; i-- > 0;)
    if (clear(i)) return i;
  for (std::size_t i = *chosen + 1; i < route.size(); ++i)
    if (clear(i)) return i;
  return chosen;
}

}  // namespace rules

// The map is built with the scene, before any car wakes.
void CarRescue::start() { ground_ = engine::findObjectOfType<engine::TerrainCollider>(); }

void CarRescue::update() {
  if (!ground_) return;  // a map without a terrain has nothing to fall through
  const engine::Vector3 at = transform()->position();
  float height = 0;
  const bool onTerrain = ground_->sampleHeight(at, height);
  if (!rules::offTheMap(at, onTerrain ? std::optional<float>(height) : std::nullopt)) {
    lastOnMap_ = at;
    return;
  }
  Rescue();
}

engine::Transform* CarRescue::route() {
  // The chosen track's triggers are the only active ones; look again once a track is activated.
  if (!route_ || !route_->gameObject()->activeInHierarchy())
    if (engine::GameObject* trigger = engine::findWithTag("checkPoint")) route_ = trigger->transform()->parent();
  return route_.get();
}

std::optional<int> CarRescue::lastPassed() const {
  // The standings hold the last trigger touched less one (0 before the first); a driver, the
  // number of the point it heads for, one past the point it passed.
  if (const auto* standings = getComponent<PlayerPostionScript>(); standings && standings->enabled() && standings->WayPoint != 0)
    return standings->WayPoint + 1;
  if (const auto* driver = getComponent<AICarController>(); driver && driver->wayPointName != 0) return driver->wayPointName + 1;
  return std::nullopt;
}

bool CarRescue::Rescue() {
  engine::Transform* points = route();
  if (!points) return false;
  std::vector<rules::RouteMark> marks;
  std::vector<engine::Transform*> kept;
  for (int i = 0; i < points->childCount(); ++i) {
    engine::Transform* p = points->getChild(i);
    const std::optional<int> number = zoneNumber(p->gameObject()->name());
    if (!number) continue;
    marks.push_back({p->position(), *number});
    kept.push_back(p);
  }
  std::vector<engine::Vector3> others;
  for (const CarRescue* car : engine::findObjectsOfType<CarRescue>())
    if (car != this) others.push_back(car->transform()->position());
  const auto index = rules::rescuePoint(marks, lastPassed(), lastOnMap_.value_or(transform()->position()), others);
  if (!index) return false;
  engine::Transform* mark = kept[*index];
  // Upright: only the heading of the way of travel, whatever the road's slope or bank.
  const engine::Vector3 ahead = mark->forward();
  const float yaw = std::atan2(ahead.x, ahead.z) * engine::Mathf::kRad2Deg;
  engine::placeAtRest(*gameObject(), mark->position() + engine::Vector3{0, lift, 0}, engine::Quaternion::euler(0, yaw, 0));
  lastOnMap_ = mark->position();
  return true;
}

VELKARO_REGISTER(CarRescue) {
  r.field("lift", &CarRescue::lift);
  r.op("Rescue", &CarRescue::Rescue);
}

}  // namespace game
