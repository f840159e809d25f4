/*
 * Reaches the standings through the engine's registry, by "PlayerPostionScript." plus a member
 * name. A name that does not resolve therefore shows up as a logged warning at run time, not as a
 * compile error. Operations go to the shared `posinstance`, while the elimination flag is set on
 * the component of the car passed in.
 */
#include "game/race/standings_link.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "game/race/player_postion_script.h"

namespace game {

engine::Behaviour* standingsOn(const engine::GameObject* car) {
  return car ? car->getComponent<PlayerPostionScript>() : nullptr;
}

void callStandings(std::string_view operation) {
  if (!PlayerPostionScript::posinstance) return;
  const auto result = engine::callOperation("PlayerPostionScript." + std::string(operation),
                                            PlayerPostionScript::posinstance.get(), {});
  if (!result.ok) engine::logOnce("standings." + std::string(operation), spdlog::level::warn, "standings: " + std::string(operation) + ": " + result.error);
}

void raiseElimination(const engine::GameObject* car) {
  engine::Behaviour* standings = standingsOn(car);
  if (!standings) return;
  // The checks run left to right, so the setter is called only once the field is known to exist
  // and to have one.
  const engine::FieldInfo* field = engine::registry().findField("PlayerPostionScript.Elemination");
  if (!field || !field->set || !field->set(standings, engine::Value(true)))
    engine::logOnce("standings.Elemination", spdlog::level::warn, "standings: Elemination cannot be raised");
}

}  // namespace game
