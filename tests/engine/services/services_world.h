// A small headless world for the services' stand-ins: prefs in memory, scripted input, widgets and
// the services with no load delay unless a test asks for one. Events are logged with the frame
// they arrived in, so a test sees both their order and that none came inside the call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/prefs/prefs.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"

namespace engine::testing {

inline ServicesSettings quickSettings() {
  ServicesSettings s;
  s.loadDelaySeconds = 0;
  s.signInDelaySeconds = 0;
  return s;
}

struct Arrival {
  std::string event;
  int frame;
  bool operator==(const Arrival&) const = default;
};

class ServicesWorld {
public:
  explicit ServicesWorld(ServicesSettings settings = quickSettings())
      : prefs(engine.addService(std::make_unique<PrefsService>(PrefStore::inMemory()))),
        input(engine.addService(std::make_unique<InputSystem>())),
        ui(engine.addService(std::make_unique<UiSystem>())),
        services(engine.addService(std::make_unique<ServicesSystem>(std::move(settings)))) {}

  void frame() { engine.frame(1.0 / 60); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void click(Vector2 p) {
    input.pointerDown(p.x, p.y);
    frame();
    input.pointerUp(p.x, p.y);
    frame();
  }
  // A recorder for listeners: logs the event and the frame it arrived in.
  auto log(std::string event) {
    return [this, event](auto&&...) { arrivals.push_back({event, Time::frameCount()}); };
  }
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const Arrival& a : arrivals) names.push_back(a.event);
    return names;
  }

  Engine engine;
  PrefsService& prefs;
  InputSystem& input;
  UiSystem& ui;
  ServicesSystem& services;
  std::vector<Arrival> arrivals;
};

}  // namespace engine::testing
