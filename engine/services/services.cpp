/*
 * Builds the ad networks and the social service around one shared core, then drives their loads
 * and events from the engine's frame hook. The core holds the settings, the event queue and the
 * overlay slot. Each frame copies the engine's clock into the queue first, and the delays are
 * measured against that copy.
 */
#include "engine/services/services.h"

#include <ctime>

#include "engine/core/assert.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/services_internal.h"

namespace engine {

namespace {

std::chrono::sys_days localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
  return sys_days(year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) / day(unsigned(local.tm_mday)));
}

Moment moment() {
  TimeState& t = Engine::current().time();
  return {t.unscaledMicros(), t.frameIndex()};
}

}  // namespace

ServicesSystem::ServicesSystem(ServicesSettings settings)
    : core_(std::make_unique<ServicesCore>(std::move(settings))),
      ads_(std::make_unique<AdNetwork>(*core_)),
      videoAds_(std::make_unique<VideoAdNetwork>(*core_)),
      social_(std::make_unique<SocialService>(*core_)) {
  // The sign-in delay counts from the queue's clock, so the clock is set before authenticate()
  // starts the timer.
  if (Engine::currentOrNull()) core_->queue.setNow(moment());
  social_->authenticate();  // the platform signs the player in at launch
}

ServicesSystem::~ServicesSystem() = default;

const ServicesSettings& ServicesSystem::settings() const { return core_->settings; }

AdOverlay* ServicesSystem::overlay() const {
  AdOverlay* o = core_->overlay.get();
  return o && o->isOpen() ? o : nullptr;
}

std::chrono::sys_days ServicesSystem::today() const { return today_ ? *today_ : localToday(); }

void ServicesSystem::pollInput() {
  core_->queue.setNow(moment());
  ads_->tick();
  videoAds_->tick();
  // Ticked last: an outcome the video loader has just posted is then delivered in this same frame.
  core_->queue.tick();
}

ServicesSystem& Services::system() {
  auto* s = Engine::current().service<ServicesSystem>();
  VELKARO_ASSERT(s, "no ServicesSystem: add one to the engine (engine.addService) before using the services");
  return *s;
}

std::chrono::sys_days Services::today() {
  Engine* e = Engine::currentOrNull();
  ServicesSystem* s = e ? e->service<ServicesSystem>() : nullptr;
  return s ? s->today() : localToday();
}

}  // namespace engine
