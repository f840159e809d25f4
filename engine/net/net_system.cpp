/*
 * Drives HTTP requests through one curl multi handle, advanced by repeated pollInput() calls;
 * callbacks of requests that complete run from there. start() checks a request and puts it in
 * running_, or in refused_ if it breaks a rule. finish() turns curl's outcome into a result,
 * except that a good picture reply moves on to decoding_, where a worker decodes it and a later
 * poll reports it. cancel() and the destructor take requests out of whichever list holds them and
 * drop their callbacks. Limits and timeouts come from a NetConfig, which can be filled from the
 * declared settings.
 */
#include "engine/net/net_system.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/net/web_request.h"
#include "engine/platform/settings.h"

namespace engine {

namespace {

// Host as the URL parser gives it: IPv6 literals keep their brackets.
bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return false;
}

// A CR or LF would end the header line early and start another one; a NUL would cut the text
// short, since curl gets it as a C string.
bool headerTextIsClean(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// For the log: a refused address may carry line breaks meant to forge log lines.
// Curl reads 0 ms as "no timeout": a timeout outside these seconds is a mistake, not a wish.
constexpr double kShortestTimeout = 0.001, kLongestConnectTimeout = 600, kLongestTimeout = 3600;
// 65536 bytes, counted over all header lines of a reply together, not per line.
constexpr std::size_t kMaxHeaderBytes = std::size_t(64) << 10;

// NaN fails both comparisons and so also ends in the fallback. Both bounds are themselves
// accepted.
double timeoutOrDefault(double seconds, double longest, double fallback, const char* name) {
  if (seconds >= kShortestTimeout && seconds <= longest) return seconds;
  spdlog::warn("net: a {} of {} s is no timeout; using {} s", name, seconds, fallback);
  return fallback;
}

// Repairs the two timeouts only; the other fields pass through unchanged. A connect timeout of 0
// or 601, for example, is replaced by the one a default NetConfig carries.
NetConfig sane(NetConfig c) {
  const NetConfig d;
  c.connectTimeoutSeconds = timeoutOrDefault(c.connectTimeoutSeconds, kLongestConnectTimeout, d.connectTimeoutSeconds,
                                             "connect timeout");
  c.timeoutSeconds = timeoutOrDefault(c.timeoutSeconds, kLongestTimeout, d.timeoutSeconds, "timeout");
  return c;
}

// Rounds to the nearest millisecond. The shortest accepted timeout, 0.001 s, becomes 1, so a value
// that passed sane() never turns into curl's special 0.
long millis(double seconds) { return long(std::lround(seconds * 1000.0)); }

}  // namespace

// Defaults come from a default-constructed NetConfig, and the timeout ranges use the same
// constants as sane(), so the two stay in step. The names must match the "net." keys that
// netConfigFromSettings() reads.
void declareNetSettings(SettingsSchema& schema) {
  const NetConfig d;
  schema.declareFloat("net", "connect_timeout", d.connectTimeoutSeconds, kShortestTimeout, kLongestConnectTimeout,
                      "seconds to wait for a connection");
  schema.declareFloat("net", "timeout", d.timeoutSeconds, kShortestTimeout, kLongestTimeout,
                      "seconds a whole request may take");
  schema.declareInt("net", "max_text_body", int64_t(d.maxTextBytes), 1, int64_t(1) << 30,
                    "largest text reply in bytes");
  schema.declareInt("net", "max_picture_body", int64_t(d.maxPictureBytes), 1, int64_t(1) << 30,
                    "largest picture download in bytes");
  schema.declareInt("net", "low_speed_limit", d.lowSpeedBytesPerSecond, 1, int64_t(1) << 30,
                    "bytes per second below which a reply counts as stalled");
  schema.declareInt("net", "low_speed_time", d.lowSpeedSeconds, 1, 600,
                    "seconds a reply may stall before it is dropped");
  schema.declare("net", "version_host", d.versionHost, "base address of the version service");
  schema.declare("net", "promotion_host", d.promotionHost, "base address of the promotion service");
  schema.declare("net", "store_host", d.storeHost, "base address of the store pages");
  schema.declare("net", "publisher_id", d.publisherId, "the game's publisher id at the promotion service");
}

NetConfig netConfigFromSettings(const Settings& settings) {
  NetConfig c;
  c.connectTimeoutSeconds = settings.getFloat("net.connect_timeout");
  c.timeoutSeconds = settings.getFloat("net.timeout");
  // A negative number cast straight to size_t would become a huge limit; clamping first turns -1
  // into 0, which lets no body bytes through.
  c.maxTextBytes = std::size_t(std::max<int64_t>(0, settings.getInt("net.max_text_body")));
  c.maxPictureBytes = std::size_t(std::max<int64_t>(0, settings.getInt("net.max_picture_body")));
  c.lowSpeedBytesPerSecond = long(settings.getInt("net.low_speed_limit"));
  c.lowSpeedSeconds = long(settings.getInt("net.low_speed_time"));
  c.versionHost = settings.getString("net.version_host");
  c.promotionHost = settings.getString("net.promotion_host");
  c.storeHost = settings.getString("net.store_host");
  c.publisherId = settings.getString("net.publisher_id");
  return c;
}

// Everything curl needs for one running request. Curl holds raw pointers to this object and its
// error buffer, so it lives on the heap and keeps its address when its unique_ptr moves. The
// shared_ptr keeps the request alive while curl writes into its body.
struct NetSystem::Transfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  CURLU* url = nullptr;
  curl_slist* headers = nullptr;
  std::size_t maxBody = 0;
  bool overCap = false;
  std::size_t headerBytes = 0;
  bool headersDone = false;
  bool headersOverCap = false;
  char errorText[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the URL handle and the header list. A
  // handle that was added to the multi handle must have been removed from it before this runs.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (url) curl_url_cleanup(url);
    if (headers) curl_slist_free_all(headers);
  }

  // Checks before appending, so the body never grows past maxBody: with a limit of 10 and 8 bytes
  // held, 2 more fit and 3 end the transfer. overCap lets finish() tell this apart from other
  // write errors.
  static size_t write(char* bytes, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    std::string& body = t.request->body_;
    if (body.size() + n > t.maxBody) {
      t.overCap = true;
      return CURL_WRITEFUNC_ERROR;
    }
    body.append(bytes, n);
    return n;
  }

  // Curl calls this once per header line, status line included. Returning less than n makes curl
  // abort the transfer.
  static size_t header(char* bytes, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    t.headerBytes += n;
    if (t.headerBytes > kMaxHeaderBytes) {
      t.headersOverCap = true;
      return 0;
    }
    // The blank line "\r\n" ends a header block. An interim reply such as 100 sets this too, and
    // the next header line resets it.
    t.headersDone = n == 2 && bytes[0] == '\r' && bytes[1] == '\n';
    return n;
  }
};

// The timeouts are repaired before anything can use them. The global init comes before any other
// curl call here and is paired with the cleanup at the end of the destructor.
NetSystem::NetSystem(NetConfig config) : config_(sane(std::move(config))) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  VELKARO_ASSERT(multi_, "curl_multi_init failed: libcurl is unusable");
}

// Ends a request that will never complete: its callback is dropped, not run.
void NetSystem::stopUnheard(WebRequest& r, const char* why) {
  r.owner_ = nullptr;
  r.onComplete_ = nullptr;
  r.result_ = WebResult::ConnectionError;
  r.error_ = why;
}

// Handles leave the multi handle before their transfers are freed, and the multi handle itself
// goes last. Workers cannot be interrupted, so both current and abandoned decodes are waited for;
// shutdown can take as long as the slowest one.
NetSystem::~NetSystem() {
  for (auto& [easy, transfer] : running_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    stopUnheard(*transfer->request, "cancelled");
  }
  if (!running_.empty()) spdlog::info("net: {} request(s) cancelled at shutdown", running_.size());
  running_.clear();
  for (auto& [request, reason] : refused_) stopUnheard(*request, "cancelled");
  refused_.clear();
  for (Decode& d : decoding_) {
    d.result.wait();
    stopUnheard(*d.request, "cancelled");
  }
  decoding_.clear();
  for (auto& f : abandoned_) f.wait();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_global_cleanup();
}

// Never runs the callback itself: a refusal is only queued, and the next pollInput() reports it as
// a ConnectionError. On a refusal the local transfer frees whatever URL handle and headers it had
// gathered.
void NetSystem::start(std::shared_ptr<WebRequest> request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->maxBody = request->wantsTexture_ ? config_.maxPictureBytes : config_.maxTextBytes;
  request->owner_ = this;

  auto refuse = [&](std::string reason) {
    spdlog::warn("net: refused {}: {}", printable(request->url_), reason);
    refused_.emplace_back(std::move(request), std::move(reason));
  };

  // The same parsed URL that is checked here is the one curl connects to.
  transfer->url = curl_url();
  // With no flags set, curl does not guess a scheme, so "example.com/x" fails here.
  if (curl_url_set(transfer->url, CURLUPART_URL, request->url_.c_str(), 0) != CURLUE_OK)
    return refuse("not a valid absolute URL");
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(transfer->url, CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(transfer->url, CURLUPART_HOST, &host, 0);
  const std::string schemeText = scheme ? scheme : "";
  const std::string hostText = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (schemeText != "https" && !(schemeText == "http" && isLoopbackHost(hostText)))
    return refuse("only HTTPS (plain HTTP to loopback only)");

  for (const auto& [name, value] : request->headers_) {
    if (name.empty() || name.find(':') != std::string::npos || !headerTextIsClean(name) || !headerTextIsClean(value))
      return refuse("bad request header \"" + name + "\"");
    // "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  }
  // An empty "Expect:" removes the header curl may add to larger posts, which would make it wait
  // for a 100 reply before sending the body.
  transfer->headers = curl_slist_append(transfer->headers, "Expect:");

  CURL* easy = transfer->easy = curl_easy_init();
  VELKARO_ASSERT(easy, "curl_easy_init failed: out of memory");
  curl_easy_setopt(easy, CURLOPT_CURLU, transfer->url);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed, since the target would not have passed the checks above. A 302
  // therefore ends in finish() as a ProtocolError.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for timeouts, which do not mix with a process that has other
  // threads, such as the decode workers.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Loopback addresses are reached directly even when the environment names a proxy; otherwise the
  // plain HTTP allowed for them would leave the machine.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(config_.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(config_.timeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, config_.lowSpeedBytesPerSecond);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, config_.lowSpeedSeconds);
  // Stops early when the reply announces a length over the limit; Transfer::write covers replies
  // that announce none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer->maxBody));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velkaro");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  if (request->method_ == WebRequest::Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes. Without it curl
    // would measure with strlen and cut a body at its first NUL.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request->postBody_.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->postBody_.c_str());
  }
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  running_.emplace(easy, std::move(transfer));
}

// A request is in at most one of the lists, so the first match ends the search; a request found in
// none is left as it is. stopUnheard() runs before each erase because the erase may release the
// last reference to the request.
void NetSystem::cancel(WebRequest& request) {
  for (auto it = refused_.begin(); it != refused_.end(); ++it) {
    if (it->first.get() == &request) {
      stopUnheard(request, "aborted");
      refused_.erase(it);
      return;
    }
  }
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->second->request.get() == &request) {
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
      stopUnheard(request, "aborted");
      running_.erase(it);
      return;
    }
  }
  for (auto it = decoding_.begin(); it != decoding_.end(); ++it) {
    if (it->request.get() == &request) {
      // The worker keeps running, and destroying a std::async future blocks until its task ends.
      // Parking it here lets cancel() return at once.
      abandoned_.push_back(std::move(it->result));
      stopUnheard(request, "aborted");
      decoding_.erase(it);
      return;
    }
  }
}

// Polls with a zero wait, so an unfinished decode never holds up the caller. Abandoned futures are
// dropped only once ready, when destroying them no longer blocks.
void NetSystem::collectDecodes() {
  std::erase_if(abandoned_, [](auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  // Finished decodes leave decoding_ before any callback runs, because a callback may cancel
  // another request and change that list mid-loop.
  std::vector<Decode> ready;
  for (auto it = decoding_.begin(); it != decoding_.end();) {
    if (it->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      ready.push_back(std::move(*it));
      it = decoding_.erase(it);
    } else {
      ++it;
    }
  }
  for (Decode& d : ready) {
    DecodedPicture picture = d.result.get();
    WebRequest& request = *d.request;
    request.texture_ = std::move(picture.texture);
    if (request.texture_) {
      request.complete(WebResult::Success, {});
    } else {
      spdlog::warn("net: picture from {} refused: {}", printable(request.url_), picture.refusal);
      request.complete(WebResult::DataProcessingError, "the reply is not a picture within the limits: " + picture.refusal);
    }
  }
}

// Refusals and finished decodes come before the early return, so they are reported even when no
// transfer is running. A picture whose download ends in this call is reported by a later call at
// the earliest.
void NetSystem::pollInput() {
  // Callbacks may send or abort requests, so each list is taken before any callback runs.
  auto refused = std::move(refused_);
  refused_.clear();
  for (auto& [request, reason] : refused) request->complete(WebResult::ConnectionError, reason);
  collectDecodes();

  if (running_.empty()) return;
  int stillRunning = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &stillRunning);
  // Messages are copied out first: removing a handle from the multi handle invalidates the message
  // that belongs to it.
  std::vector<std::pair<void*, CURLcode>> done;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued))
    if (message->msg == CURLMSG_DONE) done.emplace_back(message->easy_handle, message->data.result);
  for (auto [easy, code] : done) {
    auto it = running_.find(easy);
    if (it == running_.end()) continue;  // aborted by an earlier callback
    // Taken out of running_ before finish(), so a callback that starts or cancels requests can
    // change the map while this transfer stays alive in the local pointer.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    finish(*transfer, code);
  }
}

// The order of the branches matters: passing a cap also shows up as a curl error, so the caps are
// tested first, or an oversized reply would be reported as a ConnectionError. The response code is
// stored for every outcome and is 0 when no reply arrived.
void NetSystem::finish(Transfer& transfer, int curlCode) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  WebRequest& request = *transfer.request;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  request.responseCode_ = status;

  const auto code = CURLcode(curlCode);
  if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    request.body_.clear();
    request.body_.shrink_to_fit();
    request.complete(WebResult::DataProcessingError,
                     "reply body over the limit of " + std::to_string(transfer.maxBody) + " bytes");
  } else if (transfer.headersOverCap || (code == CURLE_OUT_OF_MEMORY && !transfer.headersDone)) {
    // Curl refuses a single header line over its own limit as "out of memory" before we see it.
    request.complete(WebResult::DataProcessingError,
                     "reply headers over the limit of " + std::to_string(kMaxHeaderBytes) + " bytes");
  } else if (code != CURLE_OK) {
    std::string reason = curl_easy_strerror(code);
    if (transfer.errorText[0]) reason += std::string(": ") + transfer.errorText;
    request.complete(WebResult::ConnectionError, std::move(reason));
  } else if (status < 200 || status >= 300) {
    request.complete(WebResult::ProtocolError, "HTTP " + std::to_string(status));
  } else if (request.wantsTexture_) {
    // The body goes to the worker: nothing else reads it until the request completes.
    auto decode = [body = std::move(request.body_), limits = config_.pictureLimits] {
      return tryDecodePicture({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, limits);
    };
    // A moved-from string has an unspecified value; clearing makes the body reliably empty for the
    // callback.
    request.body_.clear();
    decoding_.push_back({transfer.request, std::async(std::launch::async, std::move(decode))});
  } else {
    request.complete(WebResult::Success, {});
  }
}

}  // namespace engine
