// The store version check: VersionManager, one per process and kept across scene loads, asks the
// version service (GET [net] version_host + "/get_version.php?package=" + the package id) for the
// store's current version once, retrying every 3 s of real time after a failure, one request at a
// time and none while it is disabled; CheckForUpdate, in the menu scene, counts the scene's
// openings ("Notification_Counter") and at the 1st, 4th, 7th … shows the update panel 1.5 s after
// the scene starts, when the answer is reliable and the store's version is the higher.
//
// Version texts are dotted numbers ("1.2", "1.0.3"). They compare part by part from the left
// (1.10 is above 1.9 and below 2.0; missing parts count as 0); a part that is not a decimal integer
// within an int ("1.2b", "99999999999") makes parsingFailed, so no panel shows in that process.
// installedVersion and onlineVersion hold the parts folded into one number (1.2 gives 12), for the
// log.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/menus/version_parts.h"
#include "game/state/process_values.h"

namespace engine {
class WebRequest;
}

namespace game {

class VersionManager : public engine::Behaviour {
  VELKARO_COMPONENT(VersionManager)
public:
  VersionManager() = default;
  VersionManager(const VersionManager&) = default;

  // The manager; made (on an object "VersionManager" that survives scene loads) when there is none.
  static VersionManager& Instance();
  bool HasReliableInfo() const { return onlineVersionFetched && !parsingFailed; }
  bool UpdateAvailable() const;

  std::string installedVersionString;
  std::string onlineVersionString;
  int installedVersion = 0;
  int onlineVersion = 0;
  bool parsingFailed = false;
  bool onlineVersionFetched = false;

  VELKARO_PROCESS_VALUE(VersionManager, engine::Ref<VersionManager>, _instance);

  void start() override;
  void onEnable() override;
  void onDisable() override;

private:
  engine::Routine fetch();
  int versionNumber(std::string_view text, std::vector<int>& parts);
  void stopFetching();

  std::vector<int> installedParts_, onlineParts_;
  std::shared_ptr<engine::WebRequest> request_;  // the one in flight, if any
  bool started_ = false;
};

class CheckForUpdate : public engine::Behaviour {
  VELKARO_COMPONENT(CheckForUpdate)
public:
  CheckForUpdate() = default;
  CheckForUpdate(const CheckForUpdate&) = default;

  engine::Ref<engine::GameObject> VersionUpdatePanel;

  void awake() override;
  void start() override;
  void onApplicationQuit() override;
  void CheckVersion();
  void CheckVersionYes();
  void CheckVersionLater();
};

}  // namespace game
