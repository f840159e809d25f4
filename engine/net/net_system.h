// NetSystem: the engine's web client. It owns one curl multi handle and advances every running
// WebRequest once per frame (in the input poll, so a routine waiting on a request resumes in the
// same frame), never blocking the frame. Completion callbacks run there, on the main thread.
//
// Rules every request obeys: HTTPS only, except plain HTTP to loopback (127.0.0.0/8, ::1,
// localhost) for tests; certificate checks on; no redirects (a 3xx is a ProtocolError); a connect
// timeout (5 s) and a total timeout (15 s), which a server trickling its reply cannot stretch; a
// body cap (4 MiB): a longer body fails as a DataProcessingError without being read to the end;
// reply headers over 64 KiB fail the same way. Requests still running when the service goes down
// are cancelled: they read ConnectionError "cancelled" and their callbacks never run.
//
// [net] settings (declareNetSettings): connect_timeout = 5.0 (0.001..600 s), timeout = 15.0
// (0.001..3600 s), max_body = 4194304 (1 B..1 GiB), and the base addresses of the outside services
// (scheme and host, e.g. "https://store.velkaro.example"): version_host, promotion_host,
// store_host. A NetConfig timeout outside those ranges (0, negative, NaN: "none" to curl) falls
// back to its default with a warning.
#pragma once

#include <cstddef>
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
  std::size_t maxBodyBytes = std::size_t(4) << 20;
  PictureLimits pictureLimits;
  std::string versionHost = "https://version.velkaro.example";
  std::string promotionHost = "https://promo.velkaro.example";
  std::string storeHost = "https://store.velkaro.example";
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
  std::size_t runningCount() const { return running_.size() + refused_.size(); }

  void pollInput() override;

private:
  friend class WebRequest;
  struct Transfer;
  void start(std::shared_ptr<WebRequest> request);
  void cancel(WebRequest& request);
  void finish(Transfer& transfer, int curlCode);
  static void stopUnheard(WebRequest& request, const char* why);

  NetConfig config_;
  void* multi_ = nullptr;  // CURLM*; no curl header outside engine/net's sources
  std::map<void*, std::unique_ptr<Transfer>> running_;  // by CURL* easy handle
  // Refused at send(), with the reason; completed at the next poll.
  std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> refused_;
};

}  // namespace engine
