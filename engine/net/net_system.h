// NetSystem: the engine's web client. It owns one curl multi handle and advances every running
// WebRequest once per frame (in the input poll, so a routine waiting on a request resumes in the
// same frame), never blocking the frame. Completion callbacks run there, on the main thread.
//
// Rules every request obeys: HTTPS only, except plain HTTP to loopback (127.0.0.0/8, ::1,
// localhost) for tests; certificate checks on; no redirects (a 3xx is a ProtocolError); a connect
// timeout (5 s), a total timeout (15 s), and a low-speed cut-off (under 256 bytes/s for 5 s ends
// the request), so a server trickling its reply is dropped well before the total timeout. Body
// caps: 64 KiB for text replies, 2 MiB for pictures (getTexture); a longer body fails as a
// DataProcessingError ("reply body over the limit of 65536 bytes") without being read to the end;
// reply headers over 64 KiB fail the same way. Pictures decode on a worker thread, so a large one
// never stalls a frame; the request completes at the first poll after its decode. Requests still
// running when the service goes down are cancelled: they read ConnectionError "cancelled" and
// their callbacks never run.
//
// [net] settings (declareNetSettings): connect_timeout = 5.0 (0.001..600 s), timeout = 15.0
// (0.001..3600 s), max_text_body = 65536 and max_picture_body = 2097152 (1 B..1 GiB),
// low_speed_limit = 256 (1..1 GiB bytes/s), low_speed_time = 5 (1..600 s), the base addresses of
// the outside services (scheme and host, e.g. "https://store.velkaro.example"): version_host,
// promotion_host, store_host, and publisher_id, the game's id at the promotion service. A
// NetConfig timeout outside those ranges (0, negative, NaN: "none" to curl) falls back to its
// default with a warning.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"

namespace engine {

class Settings;
class SettingsSchema;
class WebRequest;

struct NetConfig {
  double connectTimeoutSeconds = 5.0;
  double timeoutSeconds = 15.0;
  std::size_t maxTextBytes = std::size_t(64) << 10;
  std::size_t maxPictureBytes = std::size_t(2) << 20;
  long lowSpeedBytesPerSecond = 256;
  long lowSpeedSeconds = 5;
  PictureLimits pictureLimits;
  std::string versionHost = "https://version.velkaro.example";
  std::string promotionHost = "https://promo.velkaro.example";
  std::string storeHost = "https://store.velkaro.example";
  std::string publisherId = "5e1ca70";
};

void declareNetSettings(SettingsSchema& schema);
NetConfig netConfigFromSettings(const Settings& settings);

class NetSystem final : public EngineSystem {
public:
  explicit NetSystem(NetConfig config = {});
  ~NetSystem() override;
  NetSystem(const NetSystem&) = delete;
  NetSystem& operator=(const NetSystem&) = delete;

  const NetConfig& config() const { return config_; }
  std::size_t runningCount() const { return running_.size() + refused_.size() + decoding_.size(); }

  void pollInput() override;

private:
  friend class WebRequest;
  struct Transfer;
  void start(std::shared_ptr<WebRequest> request);
  void cancel(WebRequest& request);
  void finish(Transfer& transfer, int curlCode);
  void collectDecodes();
  static void stopUnheard(WebRequest& request, const char* why);

  struct Decode {
    std::shared_ptr<WebRequest> request;
    std::future<DecodedPicture> result;
  };

  NetConfig config_;
  void* multi_ = nullptr;  // CURLM*; no curl header outside engine/net's sources
  std::map<void*, std::unique_ptr<Transfer>> running_;  // by CURL* easy handle
  // Refused at send(), with the reason; completed at the next poll.
  std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> refused_;
  std::vector<Decode> decoding_;
  // Decodes of aborted requests: kept until their worker ends, so abort() never waits for one.
  std::vector<std::future<DecodedPicture>> abandoned_;
};

}  // namespace engine
