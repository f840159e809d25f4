// The promotion service's reply (App) and the check of what goes back to it as a header. The
// reply is outside input: one flat JSON object of strings, read with engine/net's flat reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The service's reply: one flat JSON object of strings; absent keys read as empty.
struct App {
  std::string msg, creative_video, creative_img, click_url, creative_type, pro_code;
};
// Nullopt for a reply that is not one flat JSON object.
std::optional<App> readApp(std::string_view body);
// A value that may travel as a request header: printable, at most 256 bytes.
bool isHeaderValue(std::string_view value);
}  // namespace game
