// WebRequest: one HTTP GET or POST run by the NetSystem of the current engine. Build it, set
// headers, send(); then either give it a completion callback (runs on the main thread during a
// frame's input poll) or wait for it in a routine:
//
//   auto request = WebRequest::get(buildUrl(versionHost + "/get_version.php", {{"package", id}}));
//   request->setRequestHeader("deviceId", deviceId);
//   request->send();
//   co_await WaitUntil{[request] { return request->isDone(); }};
//   if (request->result() == WebResult::Success) use(request->text());
//
// The service keeps a sent request alive until it is done, and runs its callback even when the
// object that set it is gone: capture a Ref<>, not a raw pointer.
//
// Results: Success (a 2xx reply, body read), ConnectionError (no connection, timeout, refused
// address, cancelled), ProtocolError (any other status; the body is still there), and
// DataProcessingError (body over the cap, headers over 64 KiB, picture that does not decode). getTexture() decodes
// the body through decodePicture() with the service's picture limits.
// A request is done only after a frame's poll, even one refused at send(); only when the engine
// has no NetSystem does send() fail at once (ConnectionError "no network service").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class NetSystem;
class Texture;

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// True when every byte of `text` may stand in a URL as it is: letters, digits, "-._~" and the
// bytes of `extra`. Settings appended to an address without escaping are checked with it: a base
// address with kUrlDelimiters, a query value with none ("com.velkaro.rally" passes, "a&b" not).
inline constexpr std::string_view kUrlDelimiters = ":/?#[]@!$&'()*+,;=%";
bool carriesUnescaped(std::string_view text, std::string_view extra = {});

// Outside text as it may stand in the log: its first 200 bytes, control characters as "?", so a
// reply cannot write lines of its own into the log.
std::string printable(std::string_view text);

// base + "?" (or "&" when base has a query) + escaped key=value pairs joined by "&".
std::string buildUrl(std::string_view base, const std::vector<std::pair<std::string, std::string>>& query);

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
  enum class Method { Get, Post };

  static std::shared_ptr<WebRequest> get(std::string url);
  static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                          std::string contentType = "application/x-www-form-urlencoded");
  // A GET whose body is decoded into texture() on success.
  static std::shared_ptr<WebRequest> getTexture(std::string url);

  // Later values of the same name replace earlier ones; the order of first setting is kept.
  void setRequestHeader(std::string name, std::string value);
  void onComplete(std::function<void(WebRequest&)> callback) { onComplete_ = std::move(callback); }

  // Hands the request to the current engine's NetSystem. Sending twice is a programming error.
  void send();
  // Stops a running request: it reads ConnectionError "aborted" and its callback does not run.
  void abort();

  const std::string& url() const { return url_; }
  bool isDone() const { return result_ != WebResult::InProgress; }
  WebResult result() const { return result_; }
  long responseCode() const { return responseCode_; }  // 0 when no reply arrived
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> data() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  const std::string& error() const { return error_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
  friend class NetSystem;
  WebRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}
  void complete(WebResult result, std::string error);

  Method method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string postBody_;
  bool wantsTexture_ = false;
  bool sent_ = false;
  NetSystem* owner_ = nullptr;  // set while running; the service clears it before it goes
  std::function<void(WebRequest&)> onComplete_;

  WebResult result_ = WebResult::InProgress;
  long responseCode_ = 0;
  std::string body_;
  std::string error_;
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
