/*
 * Shows a share request in the scene's chooser panel and carries out the player's choice.
 * startActivity passes the intent to open, which fills the labels and shows the panel. The button
 * operations take no argument: they read the process-wide lastIntent, so an intent has to be
 * recorded before they run, and they finish by closing the panel.
 */
#include "game/menus/share_sheet.h"

#include <spdlog/spdlog.h>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/platform/links.h"
#include "engine/ui/graphic.h"

namespace game {

void ShareSheet::startActivity(const ShareIntent& intent) {
  lastIntent = intent;
  if (ShareSheet* sheet = engine::findObjectOfType<ShareSheet>(true)) sheet->open(intent);
  else spdlog::info("no chooser in this scene for '{}'", intent.chooserTitle);
}

void ShareSheet::open(const ShareIntent& intent) {
  // Recorded here as well, so that a sheet opened directly, without startActivity, gives its
  // buttons the intent it displays.
  lastIntent = intent;
  if (title) title->text = intent.chooserTitle;
  if (subject) subject->text = intent.subject;
  if (text) text->text = intent.text;
  if (panel) panel->setActive(true);
}

void ShareSheet::CopyToClipboard() {
  engine::shareText(lastIntent.subject, lastIntent.text);
  Close();
}

void ShareSheet::OpenInBrowser() {
  engine::openLink(lastIntent.text);
  Close();
}

void ShareSheet::Email() {
  engine::openLink(engine::mailtoLink("", lastIntent.subject, lastIntent.text));
  Close();
}

void ShareSheet::Close() {
  if (panel) panel->setActive(false);
}

VELKARO_REGISTER(ShareSheet) {
  r.field("panel", &ShareSheet::panel);
  r.field("title", &ShareSheet::title);
  r.field("subject", &ShareSheet::subject);
  r.field("text", &ShareSheet::text);
  r.op("CopyToClipboard", &ShareSheet::CopyToClipboard);
  r.op("OpenInBrowser", &ShareSheet::OpenInBrowser);
  r.op("Email", &ShareSheet::Email);
  r.op("Close", &ShareSheet::Close);
}

}  // namespace game
