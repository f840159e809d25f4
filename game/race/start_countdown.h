// threetwooneee: the start countdown of a race scene. The display is hidden at creation and shown
// 2 s later; when it has run it calls onthreetwooneoff, which hides it for good, sets the time
// scale back to 1 and, in the duel, releases the traffic cars in three waves: entries 0-2 at once,
// 7-10 after 10 s and 3-6 after 20 s of game time. CountdownDisplay is that display: "3", "2",
// "1", "GO!" one second each (the cars are released at 5 s, as "GO!" shows), then its `finished`
// bindings run.
//
// What a race scene gives it: `threetwoonego`, an inactive object with a CountdownDisplay whose
// `finished` is bound to "threetwooneee.onthreetwooneoff" on this component; in the duel scene
// `traffic`, the eleven traffic cars, inactive (entries past the end of a shorter list, and cars
// that have already removed themselves, are skipped).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

namespace game {

class threetwooneee : public engine::Behaviour {
  VELKARO_COMPONENT(threetwooneee)
public:
  threetwooneee() = default;
  threetwooneee(const threetwooneee&) = default;

  std::vector<engine::Ref<engine::GameObject>> traffic;  // the duel's traffic cars, inactive at first
  engine::Ref<engine::GameObject> threetwoonego;         // the countdown display

  void threetwooneinvoke();  // shows the display
  void onthreetwooneoff();   // the display has run
  void enabletraffic2();     // traffic entries 7 to 10
  void enabletraffic1();     // traffic entries 3 to 6

protected:
  void awake() override;

private:
  void release(int first, int last);
};

class CountdownDisplay : public engine::Behaviour {
  VELKARO_COMPONENT(CountdownDisplay)
public:
  CountdownDisplay() = default;
  CountdownDisplay(const CountdownDisplay&) = default;

  engine::Ref<engine::Text> text;  // where the steps show
  std::vector<std::string> steps{"3", "2", "1", "GO!"};
  float stepSeconds = 1;
  engine::Callbacks finished;  // run once the last step has shown

protected:
  void onEnable() override;

private:
  engine::Routine run();
};

}  // namespace game
