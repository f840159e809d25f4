/*
 * Runs the start of a race as a chain of timed calls: awake hides the display and schedules its
 * showing, enabling the display starts its routine, and the `finished` callbacks lead back to
 * onthreetwooneoff. The delayed calls are scheduled by name, so those names must match the
 * operations registered at the end.
 */
#include "game/race/start_countdown.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "game/race/game_controller_script.h"

namespace game {

void threetwooneee::awake() {
  if (threetwoonego) threetwoonego->setActive(false);
  invoke("threetwooneinvoke", 2);
}

void threetwooneee::threetwooneinvoke() {
  if (threetwoonego) threetwoonego->setActive(true);
}

void threetwooneee::onthreetwooneoff() {
  if (threetwoonego) threetwoonego->setActive(false);
  engine::Time::setTimeScale(1);
  if (GameControllerScript::whichlevel != 4) return;
  release(0, 2);
  invoke("enabletraffic2", 10);
  invoke("enabletraffic1", 20);
}

void threetwooneee::enabletraffic2() { release(7, 10); }
void threetwooneee::enabletraffic1() { release(3, 6); }

void threetwooneee::release(int first, int last) {
  // Both ends are inclusive, and the size test ends the loop early on a short list: with 9
  // entries, release(7, 10) reaches only 7 and 8.
  for (int i = first; i <= last && std::size_t(i) < traffic.size(); ++i)
    if (const auto& car = traffic[std::size_t(i)]) car->setActive(true);
}

// Every enabling starts the steps again from the first.
void CountdownDisplay::onEnable() { startRoutine(run()); }

engine::Routine CountdownDisplay::run() {
  for (const std::string& step : steps) {
    if (text) text->text = step;
    // The wait follows the last step too, so four steps of 1 s put `finished` 4 s after the
    // display is enabled.
    co_await engine::WaitForSeconds{stepSeconds};
  }
  finished.invoke();
}

VELKARO_REGISTER(threetwooneee) {
  r.field("traffic", &threetwooneee::traffic);
  r.field("threetwoonego", &threetwooneee::threetwoonego);
  r.op("threetwooneinvoke", &threetwooneee::threetwooneinvoke);
  r.op("onthreetwooneoff", &threetwooneee::onthreetwooneoff);
  r.op("enabletraffic2", &threetwooneee::enabletraffic2);
  r.op("enabletraffic1", &threetwooneee::enabletraffic1);
}

VELKARO_REGISTER(CountdownDisplay) {
  r.field("text", &CountdownDisplay::text);
  r.field("steps", &CountdownDisplay::steps);
  r.field("stepSeconds", &CountdownDisplay::stepSeconds);
}

}  // namespace game
