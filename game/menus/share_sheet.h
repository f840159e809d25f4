// The share sheet: what sharing hands the platform, and the desktop's chooser for it.
//
// ShareIntent: a send action of type "text/plain" with a subject and a text, offered in a chooser
// with a title ("Share Via"). ShareSheet (a scene's chooser panel) records the last intent it was
// given (ShareSheet.lastIntent, by name) and shows its title, subject and text with three
// choices: copy to the clipboard, open the text in the browser (it is the store page's address),
// or e-mail it (a mailto link with the subject and the text as body), and a close button.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "game/state/process_values.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

struct ShareIntent {
  std::string action = "send";
  std::string type = "text/plain";
  std::string subject;
  std::string text;
  std::string chooserTitle;
};

}  // namespace game

template <> struct engine::ValueTraits<game::ShareIntent> : engine::RecordTraits<game::ShareIntent> {
  static constexpr auto members = std::tuple{
      recordMember("action", &game::ShareIntent::action), recordMember("type", &game::ShareIntent::type),
      recordMember("subject", &game::ShareIntent::subject), recordMember("text", &game::ShareIntent::text),
      recordMember("chooserTitle", &game::ShareIntent::chooserTitle)};
};

namespace game {

class ShareSheet : public engine::Behaviour {
  VELKARO_COMPONENT(ShareSheet)
public:
  ShareSheet() = default;
  ShareSheet(const ShareSheet&) = default;

  // The last intent handed to a chooser in this process.
  VELKARO_PROCESS_VALUE(ShareSheet, ShareIntent, lastIntent);

  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Text> title, subject, text;

  // Records the intent and opens the scene's chooser (the first ShareSheet, active or not).
  static void startActivity(const ShareIntent& intent);
  void open(const ShareIntent& intent);

  void CopyToClipboard();
  void OpenInBrowser();
  void Email();
  void Close();
};

}  // namespace game
