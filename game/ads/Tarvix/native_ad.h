// NativeAd: the in-house promotion tile, on an object that also carries the Image it shows in.
// Each time it is enabled it asks the promotion service ([net] promotion_host + "/api/app_get")
// for an advert for its placement, downloads the advert's picture into the image, reports an
// impression; a tap on the shown tile reports a click ("/api/app_statistics") and opens the
// advert's link through the link opener (https, http and mailto only). Parameters travel as
// request headers, in a fixed order. Failed requests retry every 3 s of real time (also at time
// scale 0), one request in flight at a time and none once the tile is disabled; a reply without
// "msg": "Success" (exactly) leaves the tile hidden.
//
// Outside text is checked before it goes anywhere: a pro_code that is not a printable header
// value of at most 256 bytes skips the statistics report; with no picture address at all the tile
// stays hidden and nothing is requested. The "deviceId" header is a random id made at the first
// start and kept in the store ("Tarvix.deviceId"), never a hardware id.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/pointer_events.h"
#include "game/ads/Tarvix/app_reply.h"

namespace engine {
class Image;
class WebRequest;
}  // namespace engine

namespace game {

enum class PlacementID { MainMenu = 1, Pause = 2, LevelFinish = 3, Exit = 4 };

// The random id the promotion requests carry; made and stored on first use.
std::string promotionDeviceId();

class NativeAd : public engine::Behaviour, public engine::PointerHandler {
  VELKARO_COMPONENT(NativeAd)
public:
  NativeAd();  // publisherID from the current engine's [net] publisher_id
  NativeAd(const NativeAd& other);

  std::string publisherID;
  PlacementID placementID = PlacementID::Exit;
  std::string mediaURL;
  std::string clickURL;
  std::string proCode;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void destroy();

  engine::PointerEventMask handledPointerEvents() const override {
    return engine::PointerEventMask(engine::PointerEventKind::Click);
  }
  void onPointerClick(const engine::PointerEventData&) override;
  void click();  // what a tap does

  // Start the stepwise routines.
  void FetechAd() { startRoutine(fetchAd()); }
  void LoadAd() { startRoutine(loadAd()); }
  void ReportClick() { startRoutine(statistics("click")); }

  engine::Ref<engine::Image> icon;  // the image of the same object, taken at creation and enabling

private:
  engine::Routine fetchAd();
  engine::Routine loadAd();
  engine::Routine statistics(const char* action);
  // Nothing to ask (a setting an address cannot carry): null.
  std::shared_ptr<engine::WebRequest> promotionRequest(const std::string& path, const char* action);
  // Sends it as the one request in flight and waits for it.
  engine::Routine sendAndWait(std::shared_ptr<engine::WebRequest> request);

  std::shared_ptr<engine::WebRequest> inFlight_;
};

}  // namespace game
