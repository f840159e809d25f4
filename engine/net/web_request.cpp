/*
 * Builds web requests and keeps their state from setup to result. A factory makes an unsent
 * request, headers are added to it, and send() passes shared ownership to the NetSystem, which
 * later ends the request through complete(). A request goes through this once: sent_ is never
 * reset. The free functions prepare text for addresses and for the log.
 */
#include "engine/net/web_request.h"

#include <spdlog/spdlog.h>

#include "engine/core/assert.h"
#include "engine/net/net_system.h"
#include "engine/platform/links.h"
#include "engine/platform/log.h"

namespace engine {

std::string printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  return out;
}

bool carriesUnescaped(std::string_view text, std::string_view extra) {
  for (const char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (!unreserved && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string buildUrl(std::string_view base, const std::vector<std::pair<std::string, std::string>>& query) {
  std::string url(base);
  // Only the first separator depends on the base: "h/p?a=1" with {b, 2} becomes "h/p?a=1&b=2". An
  // empty query returns the base unchanged.
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : query) {
    url += separator;
    url += percentEncode(key);
    url += '=';
    url += percentEncode(value);
    separator = '&';
  }
  return url;
}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
  // The constructor is private, so make_shared cannot reach it. The request must be held by a
  // shared_ptr because send() calls shared_from_this().
  return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, std::string body, std::string contentType) {
  auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url)));
  request->postBody_ = std::move(body);
  request->setRequestHeader("Content-Type", std::move(contentType));
  return request;
}

std::shared_ptr<WebRequest> WebRequest::getTexture(std::string url) {
  auto request = get(std::move(url));
  request->wantsTexture_ = true;
  return request;
}

void WebRequest::setRequestHeader(std::string name, std::string value) {
  VELKARO_ASSERT(!sent_, "set request headers before send()");
  for (auto& [existing, old] : headers_) {
    if (existing == name) {
      old = std::move(value);
      return;
    }
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::send() {
  VELKARO_ASSERT(!sent_, "a WebRequest is sent once; make a new one to ask again");
  sent_ = true;
  Engine* engine = Engine::currentOrNull();
  NetSystem* net = engine ? engine->service<NetSystem>() : nullptr;
  if (!net) {
    logOnce("net.no-service", spdlog::level::err, "web request without a NetSystem: add one to the engine");
    complete(WebResult::ConnectionError, "no network service");
    return;
  }
  net->start(shared_from_this());
}

void WebRequest::abort() {
  if (owner_) owner_->cancel(*this);
}

void WebRequest::complete(WebResult result, std::string error) {
  // Owner and result are settled before the callback runs, so inside it isDone() is true and
  // abort() does nothing.
  owner_ = nullptr;
  result_ = result;
  error_ = std::move(error);
  // Moved out first: the callback may drop the last handle to this request.
  auto callback = std::move(onComplete_);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
  onComplete_ = nullptr;
  if (callback) callback(*this);
}

}  // namespace engine
