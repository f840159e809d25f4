// What the stand-ins share: the queue that hands their events to the game in a later frame than
// the call that caused them, loads that take their time and fill or fail, and the one overlay slot.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/services_settings.h"

namespace engine {

struct Moment {
  std::int64_t micros = 0;  // real time
  std::int64_t frame = 0;
};

class ServiceQueue {
public:
  // Delivered from the next frame hook, never inside the caller's call.
  void post(std::function<void()> event) { events_.push_back(std::move(event)); }
  // Runs from the first frame hook at least `seconds` of real time after now.
  void after(float seconds, std::function<void()> due);

  // Each frame: the clock first, then the loads' ticks, then tick().
  void setNow(Moment now) { now_ = now; }
  Moment now() const { return now_; }
  void tick();

private:
  struct Timer {
    std::int64_t dueMicros;
    std::int64_t frame;
    std::function<void()> due;
  };
  Moment now_;
  std::vector<Timer> timers_;
  std::vector<std::function<void()>> events_;
};

// Decides loads: by fill settings, or in order from a script the test writes. A scripted load
// without an outcome yet waits for one.
class Loader {
public:
  // A disabled loader fails every load, scripted or not.
  Loader(ServiceQueue& queue, AdFill fill, float delaySeconds, std::uint32_t seed, bool enabled = true)
      : queue_(queue), fill_(fill), delaySeconds_(delaySeconds), random_(seed), enabled_(enabled) {}

  void request(std::function<void(bool filled)> done);
  void script(bool filled);
  void tick();

private:
  std::optional<bool> decide();
  struct Pending {
    std::int64_t dueMicros;
    std::int64_t frame;
    std::function<void(bool)> done;
  };
  ServiceQueue& queue_;
  AdFill fill_;
  float delaySeconds_;
  Random random_;
  bool enabled_;
  bool scripted_ = false;
  std::deque<bool> script_;
  std::deque<Pending> pending_;
};

struct ServicesCore {
  explicit ServicesCore(ServicesSettings s) : settings(std::move(s)) {}
  // Null when an overlay is already up: one advert at a time.
  AdOverlay* openOverlay(const OverlayContent& content, std::function<void(bool finished)> closed);

  ServicesSettings settings;
  ServiceQueue queue;
  Ref<AdOverlay> overlay;
};

}  // namespace engine
