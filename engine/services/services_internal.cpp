/*
 * Holds callbacks back until a later frame and decides whether simulated loads fill. A load waits
 * in its Loader until its delay is over, gets an outcome, and is then posted as an event to the
 * ServiceQueue, which runs it on its next tick. Both read the Moment last given to setNow(), so
 * the clock has to be set before they tick.
 */
#include "engine/services/services_internal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::int64_t toMicros(float seconds) { return std::int64_t(std::llround(std::max(0.0f, seconds) * 1e6)); }
}  // namespace

// With the clock at 5,000,000 microseconds in frame 10, 1.5 seconds gives a due time of 6,500,000;
// even a delay of 0 waits for a frame after 10.
void ServiceQueue::after(float seconds, std::function<void()> due) {
  timers_.push_back({now_.micros + toMicros(seconds), now_.frame, std::move(due)});
}

void ServiceQueue::tick() {
  const Moment now = now_;
  std::vector<std::function<void()>> due;
  for (std::size_t i = 0; i < timers_.size();) {
    if (timers_[i].dueMicros <= now.micros && timers_[i].frame < now.frame) {
      due.push_back(std::move(timers_[i].due));
      timers_.erase(timers_.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  // The due callbacks run once the scan is over, because they may call after() and grow timers_.
  for (auto& f : due) f();
  // Events the handlers post now wait for the next frame.
  std::vector<std::function<void()>> events;
  events.swap(events_);
  for (auto& e : events) e();
}

void Loader::request(std::function<void(bool)> done) {
  const Moment now = queue_.now();
  pending_.push_back({now.micros + toMicros(delaySeconds_), now.frame, std::move(done)});
}

void Loader::script(bool filled) {
  scripted_ = true;
  script_.push_back(filled);
}

std::optional<bool> Loader::decide() {
  if (!enabled_) return false;
  if (scripted_) {
    if (script_.empty()) return std::nullopt;
    const bool filled = script_.front();
    script_.pop_front();
    return filled;
  }
  if (fill_.alwaysFail) return false;
  if (fill_.alwaysFill) return true;
  return random_.value() < fill_.fillRate;
}

void Loader::tick() {
  // In request order, so a script's outcomes go to loads in the order they were asked for.
  const Moment now = queue_.now();
  while (!pending_.empty() && pending_.front().dueMicros <= now.micros && pending_.front().frame < now.frame) {
    const std::optional<bool> filled = decide();
    // With no scripted outcome yet, the load stays in front and holds back those behind it.
    if (!filled) return;
    auto done = std::move(pending_.front().done);
    pending_.pop_front();
    queue_.post([done = std::move(done), f = *filled] { done(f); });
  }
}

AdOverlay* ServicesCore::openOverlay(const OverlayContent& content, std::function<void(bool)> closed) {
  if (AdOverlay* current = overlay.get(); current && current->isOpen()) return nullptr;
  AdOverlay* o = AdOverlay::open(content, std::move(closed));
  overlay = o;
  return o;
}

}  // namespace engine
