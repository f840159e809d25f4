/*
 * Turns the service's reply into an App and decides which strings may go out as header values.
 */
#include "game/ads/Tarvix/app_reply.h"

#include "engine/net/flat_json.h"

namespace game {

namespace {
constexpr std::size_t kMaxHeaderValue = 256;
}  // namespace

std::optional<App> readApp(std::string_view body) {
  const auto object = engine::parseFlatJsonObject(body);
  if (!object) return std::nullopt;
  auto field = [&](const char* key) {
    auto it = object->find(key);
    return it == object->end() ? std::string() : it->second;
  };
  return App{field("msg"),       field("creative_video"), field("creative_img"),
             field("click_url"), field("creative_type"),  field("pro_code")};
}

bool isHeaderValue(std::string_view value) {
  if (value.size() > kMaxHeaderValue) return false;
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there and be
  // refused as a control character.
  for (const char c : value)
    if ((unsigned char)c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace game
