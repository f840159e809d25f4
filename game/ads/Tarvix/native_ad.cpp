/*
 * Runs the tile as a chain of routines: fetchAd asks for an advert and stores its addresses and
 * code, loadAd downloads the picture and shows it, and statistics reports the impression or a tap.
 * Service requests get their headers from promotionRequest, and every request waits in
 * sendAndWait, which keeps it in inFlight_ so that onDisable can abort it. The image's enabled
 * flag doubles as the state of the tile: fetchAd clears it, loadAd sets it, and click does nothing
 * while it is off.
 */
#include "game/ads/Tarvix/native_ad.h"

#include <spdlog/spdlog.h>

#include <random>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/net/net_system.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/links.h"
#include "engine/prefs/prefs.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace game {

namespace {

constexpr float kRetrySeconds = 3.0f;
constexpr const char* kDeviceIdKey = "Tarvix.deviceId";
// Shorter picture addresses are taken for none.
constexpr std::size_t kShortestAddress = 6;

const engine::NetSystem* net() { return engine::Engine::current().service<engine::NetSystem>(); }

}  // namespace

std::string promotionDeviceId() {
  std::string id = engine::Prefs::getString(kDeviceIdKey);
  // Four 32-bit words of eight hex digits make 32 characters, lowest nibble first: 0x1234abcd
  // becomes dcba4321. A stored value of another length is replaced.
  if (id.size() == 32) return id;
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 4; ++i) {
    const unsigned word = random();
    for (int nibble = 0; nibble < 8; ++nibble) id += kHex[(word >> (4 * nibble)) & 15];
  }
  engine::Prefs::setString(kDeviceIdKey, id);
  return id;
}

NativeAd::NativeAd() {
  if (engine::Engine* e = engine::Engine::currentOrNull())
    if (const auto* n = e->service<engine::NetSystem>()) publisherID = n->config().publisherId;
}

// The image belongs to the copy's own object.
NativeAd::NativeAd(const NativeAd& other)
    : engine::Behaviour(other),
      engine::PointerHandler(other),
      publisherID(other.publisherID),
      placementID(other.placementID),
      mediaURL(other.mediaURL),
      clickURL(other.clickURL),
      proCode(other.proCode) {}

void NativeAd::awake() { icon = gameObject()->getComponent<engine::Image>(); }

void NativeAd::onEnable() {
  icon = gameObject()->getComponent<engine::Image>();
  FetechAd();
}

void NativeAd::onDisable() {
  // The routines stop before the abort, so none of them wakes to the aborted request and starts
  // its retry.
  stopAllRoutines();
  if (inFlight_) inFlight_->abort();
  inFlight_.reset();
}

void NativeAd::destroy() {
  if (engine::Image* image = icon.get()) image->setEnabled(false);
}

void NativeAd::onPointerClick(const engine::PointerEventData&) { click(); }

void NativeAd::click() {
  const engine::Image* image = icon.get();
  if (!image || !image->enabled()) return;
  ReportClick();
  engine::openLink(clickURL);
}

std::shared_ptr<engine::WebRequest> NativeAd::promotionRequest(const std::string& path, const char* action) {
  const engine::NetSystem* n = net();
  std::string host = n ? n->config().promotionHost : "";
  if (host.empty() || !engine::carriesUnescaped(host, engine::kUrlDelimiters) || !isHeaderValue(publisherID)) {
    spdlog::error("promotion tile: the promotion host or publisher id is not usable; no request");
    return nullptr;
  }
  // The paths begin with a slash, so one at the end of the host goes; back() is valid because an
  // empty host returned above.
  if (host.back() == '/') host.pop_back();
  auto r = engine::WebRequest::get(host + path);
  r->setRequestHeader("publisherID", publisherID);
  r->setRequestHeader("deviceId", promotionDeviceId());
  // With an action this is a report on the stored advert and carries proCode; without one it is a
  // question for a new advert and carries the placement.
  if (action) {
    r->setRequestHeader("action", action);
    r->setRequestHeader("proCode", proCode);
  } else {
    r->setRequestHeader("creative", "native");
    r->setRequestHeader("placementID", std::to_string(int(placementID)));
  }
  r->setRequestHeader("appPackage", engine::Application::identifier());
  return r;
}

engine::Routine NativeAd::sendAndWait(std::shared_ptr<engine::WebRequest> r) {
  inFlight_ = r;
  r->send();
  // Named, holding a plain pointer: see VersionManager::fetch.
  const engine::WebRequest* pending = r.get();
  const engine::WaitUntil done{[pending] { return pending->isDone(); }};
  co_await done;
  // Another request may have taken the slot during the wait; that one must stay abortable.
  if (inFlight_ == r) inFlight_.reset();
}

engine::Routine NativeAd::fetchAd() {
  if (engine::Image* image = icon.get()) image->setEnabled(false);
  auto r = promotionRequest("/api/app_get", nullptr);
  if (!r) co_return;
  co_await sendAndWait(r);
  if (r->result() != engine::WebResult::Success) {
    spdlog::error("ERROR: {}", engine::printable(r->error()));
    // sendAndWait has already freed inFlight_, and the retry is a fresh routine, so the chain does
    // not nest. Disabling the tile during the pause ends it through stopAllRoutines.
    co_await engine::WaitForSecondsRealtime{kRetrySeconds};
    FetechAd();
    co_return;
  }
  spdlog::info("{}", engine::printable(r->text()));
  const std::optional<App> app = readApp(r->text());
  if (!app || app->msg != "Success") co_return;
  // The picture wins over the video, and an address of five characters counts as missing while one
  // of six is taken.
  if (app->creative_img.size() >= kShortestAddress)
    mediaURL = app->creative_img;
  else if (app->creative_video.size() >= kShortestAddress)
    mediaURL = app->creative_video;
  clickURL = app->click_url;
  proCode = app->pro_code;
  if (mediaURL.empty()) {
    spdlog::info("promotion tile: the advert has no picture address; the tile stays hidden");
    co_return;
  }
  LoadAd();
}

engine::Routine NativeAd::loadAd() {
  auto r = engine::WebRequest::getTexture(mediaURL);
  co_await sendAndWait(r);
  if (r->result() != engine::WebResult::Success) {
    spdlog::error("ERROR: {}", engine::printable(r->error()));
    co_await engine::WaitForSecondsRealtime{kRetrySeconds};
    LoadAd();
    co_return;
  }
  // Looked up again because the image may have gone during the download.
  if (engine::Image* image = icon.get()) {
    image->setEnabled(true);
    image->texture = r->texture();
    image->uvRect = {0, 0, 1, 1};  // the whole picture
  }
  co_await statistics("impression");
  co_await engine::NextFrame{};
}

engine::Routine NativeAd::statistics(const char* action) {
  if (!isHeaderValue(proCode)) {
    spdlog::warn("promotion tile: the advert's pro_code cannot travel as a header; no {} report", action);
    co_return;
  }
  // A report never waits for its turn: a tap while the impression is still under way is logged and
  // its report dropped, which also keeps inFlight_ from being overwritten.
  if (inFlight_) {
    spdlog::info("promotion tile: a request is still running; no {} report", action);
    co_return;
  }
  auto r = promotionRequest("/api/app_statistics", action);
  if (!r) co_return;
  co_await sendAndWait(r);
  if (r->result() == engine::WebResult::ConnectionError)
    spdlog::error("ERROR: {}", engine::printable(r->error()));
  else
    spdlog::info("{}", engine::printable(r->text()));
}

VELKARO_REGISTER(NativeAd) {
  r.field("publisherID", &NativeAd::publisherID);
  r.field("placementID", &NativeAd::placementID);
  r.field("mediaURL", &NativeAd::mediaURL);
  r.field("clickURL", &NativeAd::clickURL);
  r.field("proCode", &NativeAd::proCode);
  r.field("icon", &NativeAd::icon);
  r.op("destroy", &NativeAd::destroy);
  r.op("click", &NativeAd::click);
  r.op("FetechAd", &NativeAd::FetechAd);
  r.op("LoadAd", &NativeAd::LoadAd);
  r.op("ReportClick", &NativeAd::ReportClick);
}

}  // namespace game
