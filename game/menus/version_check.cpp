/*
 * Finds out whether the store has a newer version and offers the player the store page.
 * VersionManager's fetch routine reads the installed version, requests the online one and keeps
 * both as lists of parts. CheckForUpdate counts menu openings, and on the chosen ones its delayed
 * CheckVersion asks the manager for a verdict and opens the panel. HasReliableInfo has to be asked
 * before UpdateAvailable is believed, since the part lists are empty until they are read.
 */
#include "game/menus/version_check.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/net/net_system.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/platform/links.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

constexpr float kRetrySeconds = 3.0f;

// The version address, or empty when a setting holds what a URL cannot carry as it stands.
std::string versionUrl(const std::string& host, const std::string& package) {
  // The host is a full address and may hold URL delimiters; the package id becomes a query value,
  // where a delimiter would change the meaning, so it gets the stricter check.
  if (host.empty() || !engine::carriesUnescaped(host, engine::kUrlDelimiters) || !engine::carriesUnescaped(package)) {
    spdlog::error("version check: the version host or package id holds characters an address cannot carry");
    return {};
  }
  return host + (host.back() == '/' ? "" : "/") + "get_version.php?package=" + package;
}

}  // namespace

// ---- VersionManager --------------------------------------------------------

VersionManager& VersionManager::Instance() {
  if (VersionManager* current = _instance.get()) return *current;
  engine::GameObject* object = engine::GameObject::create("VersionManager");
  engine::dontDestroyOnLoad(object);
  // Stored at once, so that a further call finds this manager instead of making another before its
  // fetch has run.
  _instance = object->addComponent<VersionManager>();
  return *_instance;
}

// Compares the parts, not the folded numbers, which can collide: 1.10 folds to 1 * 10 + 10 = 20,
// and so does 2.0.
bool VersionManager::UpdateAvailable() const { return compareVersions(installedParts_, onlineParts_) < 0; }

int VersionManager::versionNumber(std::string_view text, std::vector<int>& parts) {
  const auto read = versionParts(text);
  if (!read) {
    // Nothing here clears this flag again, so one unreadable version text, installed or online,
    // keeps HasReliableInfo false for this manager.
    parsingFailed = true;
    parts.clear();
    return 0;
  }
  parts = *read;
  long long folded = 0;  // for the log only: 1.2 gives 12
  // Clamping at every step keeps the next multiplication within a long long and the final cast
  // within an int, however many parts there are.
  for (int part : parts) folded = std::clamp(folded * 10 + part, -(1LL << 31), (1LL << 31) - 1);
  return int(folded);
}

void VersionManager::start() {
  started_ = true;
  startRoutine(fetch());
}

// started_ leaves the first fetch to start(), so that enabling does not launch a second one beside
// it.
void VersionManager::onEnable() {
  // Fetching stops while disabled and goes on once enabled again.
  if (started_ && !onlineVersionFetched && !request_) startRoutine(fetch());
}

void VersionManager::onDisable() { stopFetching(); }

void VersionManager::stopFetching() {
  // The routine is stopped before the abort, so it cannot take the aborted request for a failure
  // and begin a retry.
  stopAllRoutines();
  if (request_) request_->abort();
  request_.reset();
}

engine::Routine VersionManager::fetch() {
  engine::dontDestroyOnLoad(gameObject());
  // Covers a manager that was not made by Instance(), such as one placed in a scene.
  _instance = this;
  installedVersionString = engine::Application::version();
  installedVersion = versionNumber(installedVersionString, installedParts_);
  spdlog::info("Installed Version: {}", installedVersion);

  auto* net = engine::Engine::current().service<engine::NetSystem>();
  const std::string url = net ? versionUrl(net->config().versionHost, engine::Application::identifier()) : "";
  if (url.empty()) co_return;  // nothing to ask, no request
  // This local reference keeps the request alive for the result and text below, after request_ has
  // been reset to show that none is in flight.
  const std::shared_ptr<engine::WebRequest> request = engine::WebRequest::get(url);
  request_ = request;
  request->send();
  // A named wait holding a plain pointer: the compiler mishandles a temporary awaitable that owns a
  // reference count (it is destroyed twice and frees the request under the routine).
  const engine::WebRequest* pending = request.get();
  const engine::WaitUntil done{[pending] { return pending->isDone(); }};
  co_await done;
  request_.reset();
  if (request->result() != engine::WebResult::Success) {
    spdlog::error("ERROR: {}", engine::printable(request->error()));
    co_await engine::WaitForSecondsRealtime{kRetrySeconds};
    startRoutine(fetch());
    co_return;
  }
  // An answer shorter than two bytes counts as none: the fetched flag stays false and no retry is
  // scheduled.
  if (request->text().size() >= 2) {
    onlineVersionString = request->text();
    onlineVersion = versionNumber(onlineVersionString, onlineParts_);
    onlineVersionFetched = true;
  }
  spdlog::info("Online Version: {}", onlineVersion);
}

// ---- CheckForUpdate --------------------------------------------------------

void CheckForUpdate::awake() { saved::notificationCounter().set(saved::notificationCounter().get(0) + 1); }

void CheckForUpdate::start() {
  const int counter = saved::notificationCounter().get(0);
  if (counter == 1 || counter == 4) invoke("CheckVersion", 1.5f);
  // awake has already counted this opening, so the counter runs 1, 2, 3, 4, is put back to 1, and
  // goes on 2, 3, 4: a check on every third opening.
  if (counter == 4) saved::notificationCounter().set(1);
}

// Back to 0, so the first menu opening of the next run counts as 1 and checks again.
void CheckForUpdate::onApplicationQuit() { saved::notificationCounter().set(0); }

void CheckForUpdate::CheckVersion() {
  // If this call is what creates the manager, no answer has arrived yet and the panel stays shut
  // until a later check.
  const VersionManager& manager = VersionManager::Instance();
  if (!manager.HasReliableInfo() || !manager.UpdateAvailable()) return;
  if (engine::GameObject* panel = VersionUpdatePanel.get()) panel->setActive(true);
  // Both answers, Yes and Later, clear this flag; a new way of closing the panel has to do the
  // same.
  Mainmenuscruptad::IsversionOpen = true;
}

void CheckForUpdate::CheckVersionYes() {
  if (engine::GameObject* panel = VersionUpdatePanel.get()) panel->setActive(false);
  if (auto* net = engine::Engine::current().service<engine::NetSystem>())
    engine::openLink(engine::buildUrl(net->config().storeHost + "/store/apps/details",
                                      {{"id", engine::Application::identifier()}}));
  Mainmenuscruptad::IsversionOpen = false;
}

void CheckForUpdate::CheckVersionLater() {
  if (engine::GameObject* panel = VersionUpdatePanel.get()) panel->setActive(false);
  Mainmenuscruptad::IsversionOpen = false;
}

namespace {
bool hasReliableInfo() { return VersionManager::Instance().HasReliableInfo(); }
bool updateAvailable() { return VersionManager::Instance().UpdateAvailable(); }
}  // namespace

VELKARO_REGISTER(VersionManager) {
  r.field("installedVersionString", &VersionManager::installedVersionString);
  r.field("onlineVersionString", &VersionManager::onlineVersionString);
  r.field("installedVersion", &VersionManager::installedVersion);
  r.field("onlineVersion", &VersionManager::onlineVersion);
  r.field("parsingFailed", &VersionManager::parsingFailed);
  r.field("onlineVersionFetched", &VersionManager::onlineVersionFetched);
  r.value("HasReliableInfo", &hasReliableInfo);
  r.value("UpdateAvailable", &updateAvailable);
}

VELKARO_REGISTER(CheckForUpdate) {
  r.field("VersionUpdatePanel", &CheckForUpdate::VersionUpdatePanel);
  r.op("CheckVersion", &CheckForUpdate::CheckVersion);
  r.op("CheckVersionYes", &CheckForUpdate::CheckVersionYes);
  r.op("CheckVersionLater", &CheckForUpdate::CheckVersionLater);
}

}  // namespace game
