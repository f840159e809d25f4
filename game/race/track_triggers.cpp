/*
 * Reacts to colliders entering trigger zones: the handlers filter by tag or object name, then
 * change a counter, a recorded number, a body's constraints or the car itself. Near misses go into
 * the process-wide count on PlayerPostionScript, while the lock-out flag and the entry counter
 * belong to the single component. The two delayed effects, lifting the lock-out and freezing the
 * car, run after the handler has returned.
 */
#include "game/race/track_triggers.h"

#include <spdlog/spdlog.h>

#include <charconv>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/player_postion_script.h"

namespace game {

// from_chars stops at the first character it cannot use, so the whole name counts only if it
// stopped at the end: "12a" reads 12 but is refused. A number too large for int is refused through
// the error code.
std::optional<int> zoneNumber(std::string_view name) {
  int n = 0;
  const char* end = name.data() + name.size();
  auto [stop, error] = std::from_chars(name.data(), end, n);
  if (name.empty() || error != std::errc() || stop != end) return std::nullopt;
  return n;
}

// Near misses ------------------------------------------------------------------------------

void HitMiss::awake() { nearcheckFlag = false; }

void HitMiss::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->compareTag("Enemy")) return;
  if (gameObject()->name() == "nearmiss") {
    spdlog::info("near miss");
    increment();
  } else if (gameObject()->name() == "farmiss") {
    spdlog::info("far miss");
  }
}

void HitMiss::increment() {
  // A hit during the lock-out neither counts nor extends it: after a counted hit at 0 s, one at 1
  // s is ignored and one at 2 s counts.
  if (nearcheckFlag) return;
  PlayerPostionScript::nearMissCount += 1;
  spdlog::info("nearmisscount {}", PlayerPostionScript::nearMissCount);
  invoke("updatenearcheckFlag", 1.5f);
  nearcheckFlag = true;
}

void HitMiss::updatenearcheckFlag() { nearcheckFlag = false; }

// Stop zones -------------------------------------------------------------------------------

void stop_point::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject()->compareTag("stop")) startRoutine(delay_time());
}

engine::Routine stop_point::delay_time() {
  co_await engine::WaitForSeconds{delaytime};
  // The body is looked up after the wait, so a car that has lost its Rigidbody by then is left
  // alone.
  if (auto* body = getComponent<engine::Rigidbody>()) body->setConstraints(engine::RigidbodyConstraints::FreezePosition);
}

// Elimination zones ------------------------------------------------------------------------

void EleminationScript::onTriggerEnter(engine::Collider& other) {
  // The collider may sit on a child object, so the tag is tested on the root, which is also what
  // gets destroyed.
  engine::GameObject* car = other.transform()->root()->gameObject();
  if (!car->compareTag("Player") && !car->compareTag("Enemy")) return;
  cars += 1;
  // Equality lets just one entry match. With DeleteCar 3, a first car with two colliders uses up 1
  // and 2, and the next car's first collider removes that car. At 0 no car is removed, as the
  // count is already at least 1 here.
  if (cars == DeleteCar) engine::destroy(car);
}

// Car position zones -----------------------------------------------------------------------

void carPositionScript::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->compareTag("car Position")) return;
  // A zone whose name is not a whole number leaves the previous Position standing.
  if (auto n = zoneNumber(other.gameObject()->name())) Position = *n;
}

VELKARO_REGISTER(HitMiss) {
  r.field("nearcheckFlag", &HitMiss::nearcheckFlag);
  r.op("increment", &HitMiss::increment);
  r.op("updatenearcheckFlag", &HitMiss::updatenearcheckFlag);
}

VELKARO_REGISTER(stop_point) { r.field("delaytime", &stop_point::delaytime); }

VELKARO_REGISTER(EleminationScript) {
  r.field("DeleteCar", &EleminationScript::DeleteCar);
  r.field("cars", &EleminationScript::cars);
}

VELKARO_REGISTER(carPositionScript) { r.field("Position", &carPositionScript::Position); }

VELKARO_REGISTER(COLIDE) {}

}  // namespace game
