/*
 * Reveals the result table in steps when the panel wakes, provided the race mode ends with a
 * table. The first step has the standings write their rows before the first images appear; the
 * later steps just show one more image each.
 */
#include "game/race/levelcompletepositionss.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/race/race_modes.h"
#include "game/race/standings_link.h"

namespace game {

namespace {
bool revealsTable() {
  const RaceMode* mode = currentRaceMode();
  return !mode || mode->endTable;  // a mode the table does not know reveals, as the classic race does
}
void show(const engine::Ref<engine::GameObject>& go) {
  if (go) go->setActive(true);
}
}  // namespace

void levelcompletepositionss::awake() {
  if (!revealsTable()) return;
  invoke("onone", 0.1f);
  invoke("ontwo", 0.2f);
  invoke("onthree", 0.4f);
}

void levelcompletepositionss::onone() {
  // The mode is checked again because this step is also a registered operation and can be reached
  // without awake().
  if (!revealsTable()) return;
  callStandings("displayPositionsAtEnd");
  show(imagezero);
  show(imageone);
}
void levelcompletepositionss::ontwo() { show(imagetwo); }
void levelcompletepositionss::onthree() { show(imagethree); }

// The delayed calls in awake() use these operation names, so the strings must match.
VELKARO_REGISTER(levelcompletepositionss) {
  r.field("imagezero", &levelcompletepositionss::imagezero);
  r.field("imageone", &levelcompletepositionss::imageone);
  r.field("imagetwo", &levelcompletepositionss::imagetwo);
  r.field("imagethree", &levelcompletepositionss::imagethree);
  r.op("onone", &levelcompletepositionss::onone);
  r.op("ontwo", &levelcompletepositionss::ontwo);
  r.op("onthree", &levelcompletepositionss::onthree);
}

}  // namespace game
