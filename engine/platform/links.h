// Links, sharing and mail: how the game hands things to the desktop around it.
//
// openLink(url): only https, http and mailto links pass, and only when every character is one a
// URL may hold (no spaces, quotes or control characters); anything else is refused and logged.
// A passing link goes to the system opener ("xdg-open") as ONE argument, started directly
// (posix_spawn, never a shell), its output kept off stdout; the call does not wait for it.
// shareText(subject, text): the desktop has no share sheet, so the text goes to the clipboard
// (when SDL video is up, i.e. a window exists) and to the log.
// mailtoLink(address, subject, body): "mailto:ADDRESS?subject=SUBJECT&body=BODY", each part
// percent-encoded ("Velkaro", " " -> "...?subject=Velkaro&body=%20").
//
// Tests install a LinkCapture: while it lives nothing is spawned or copied; it records the
// command that would have run and what would have been shared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True when the link was handed to the opener (or to a capture).
bool openLink(std::string_view url);
// True when the text reached the clipboard (or a capture).
bool shareText(std::string_view subject, std::string_view text);
std::string mailtoLink(std::string_view address, std::string_view subject, std::string_view body);
// RFC 3986 percent-encoding: every byte but letters, digits, "-._~" and those in `keep` becomes
// %XX ("a b/c" -> "a%20b%2Fc"; with keep "@", "me@host" stays as it is).
std::string percentEncode(std::string_view text, std::string_view keep = {});

class LinkCapture {
public:
  struct Shared {
    std::string subject, text;
  };
  LinkCapture();
  ~LinkCapture();
  LinkCapture(const LinkCapture&) = delete;
  LinkCapture& operator=(const LinkCapture&) = delete;

  // Each entry is the argument vector that would have been spawned: {"xdg-open", url}.
  const std::vector<std::vector<std::string>>& commands() const { return commands_; }
  const std::vector<Shared>& shared() const { return shared_; }

private:
  friend bool openLink(std::string_view);
  friend bool shareText(std::string_view, std::string_view);
  LinkCapture* previous_ = nullptr;
  std::vector<std::vector<std::string>> commands_;
  std::vector<Shared> shared_;
};

}  // namespace engine
