/*
 * Opens links in the desktop's handler, shares text through the clipboard and builds mailto links.
 * A link is first checked for length, characters, scheme and host; only then is it recorded by the
 * active LinkCapture or passed to a spawned opener process. Started openers are remembered and
 * collected on later calls, so opening a link does not wait for them. The capture pointer and the
 * opener list are shared without locking.
 */
#include "engine/platform/links.h"

#include <SDL.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

extern char** environ;

namespace engine {

namespace {

LinkCapture* activeCapture = nullptr;

// Openers still running; reaped on later calls so that none is left a zombie for long.
std::vector<pid_t> openers;

void reapOpeners() {
  // With WNOHANG, waitpid returns 0 while the child still runs. The pid of an ended child and the
  // -1 of an error both drop the entry.
  std::erase_if(openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// By value, whatever the locale says a letter is.
bool isAsciiAlnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// RFC 3986: unreserved, reserved and '%'. Everything else (space, quotes, backslash, braces,
// '<', '>', '|', '^', '`', controls, non-ASCII) is refused rather than guessed at.
bool isUrlCharacter(unsigned char c) {
  if (isAsciiAlnum(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(char(c)) != std::string_view::npos;
}

std::string lowerScheme(std::string_view url) {
  const auto colon = url.find(':');
  // Text without a colon gives an empty scheme, which refusal() then rejects as not allowed.
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return scheme;
}

// Why a link may not be opened, or empty when it may.
std::string refusal(std::string_view url) {
  if (url.empty()) return "empty link";
  if (url.size() > 8192) return "link too long";
  if (!std::all_of(url.begin(), url.end(), [](char c) { return isUrlCharacter((unsigned char)c); }))
    return "character not allowed in a link";
  const std::string scheme = lowerScheme(url);
  // "mailto:" is 7 characters long, so a longer link has something after the colon.
  if (scheme == "mailto") return url.size() > 7 ? "" : "mailto link without an address";
  if (scheme != "https" && scheme != "http") return "scheme not allowed (https, http, mailto only)";
  const std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return "web link without a host";
  return {};
}

// For the log: a refused link may carry line breaks meant to forge log lines.
std::string printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

std::string percentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = isAsciiAlnum(c) || std::string_view("-._~").find(char(c)) != std::string_view::npos;
    if (unreserved || keep.find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second, so a space (0x20)
      // becomes "%20". A multi-byte UTF-8 character is encoded byte by byte.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Captures nest like a stack: each restores the one before it, so they must be destroyed in
// reverse order of creation.
LinkCapture::LinkCapture() : previous_(activeCapture) { activeCapture = this; }
LinkCapture::~LinkCapture() { activeCapture = previous_; }

bool openLink(std::string_view url) {
  if (const std::string why = refusal(url); !why.empty()) {
    spdlog::warn("link refused ({}): {}", why, printable(url));
    return false;
  }
  std::string opener = "xdg-open";
  std::string link(url);
  // The check comes after the refusal, so a capture records only links that would have been passed
  // to the opener.
  if (activeCapture) {
    activeCapture->commands_.push_back({opener, link});
    return true;
  }
  reapOpeners();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout carries automation output; the opener's chatter goes nowhere.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The link is an argument of its own and no shell parses it, so characters such as '&' and ';'
  // reach the opener unchanged.
  char* argv[] = {opener.data(), link.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno.
  const int error = posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    spdlog::warn("link not opened: cannot start {}: {}", opener, std::strerror(error));
    return false;
  }
  openers.push_back(pid);
  spdlog::info("link opened: {}", printable(url));
  // True means that the opener was started; its exit status is not looked at.
  return true;
}

bool shareText(std::string_view subject, std::string_view text) {
  if (activeCapture) {
    activeCapture->shared_.push_back({std::string(subject), std::string(text)});
    return true;
  }
  // The video check comes first, so the clipboard is not touched without a window system.
  const bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(std::string(text).c_str()) == 0;
  spdlog::info("share \"{}\": {}{}", subject, text, copied ? " (copied to the clipboard)" : " (no window: not copied)");
  return copied;
}

std::string mailtoLink(std::string_view address, std::string_view subject, std::string_view body) {
  // Only the address keeps its '@'. An '&' in the subject or body becomes "%26", so it cannot
  // begin another field.
  return "mailto:" + percentEncode(address, "@") + "?subject=" + percentEncode(subject) +
         "&body=" + percentEncode(body);
}

}  // namespace engine
