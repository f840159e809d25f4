/*
 * Keeps the star images, curRating and the saved rating in step and tells listeners about each
 * change. A tap updates all three before the event goes out, so a handler that reads the rating
 * finds the new one. At start the saved rating takes the same way out, which gives listeners their
 * first value without a tap.
 */
#include "game/menus/rating_bar.h"

#include "engine/core/game_object.h"
#include "engine/platform/links.h"
#include "engine/ui/graphic.h"
#include "game/menus/menu_settings.h"
#include "game/state/saved_state.h"

namespace game {

void RatingEvent::Invoke(int rating) {
  // Set before the handlers run, so they can already read it here.
  lastRating = rating;
  handlers.invoke(rating);
}

void RatingBar::start() {
  curRating = getRating();
  showStars(curRating);
  raise();
}

int RatingBar::getRating() const { return saved::ratingStars().get(0); }
void RatingBar::setRating(int rating) { saved::ratingStars().set(rating); }

// Only switches stars on; those beyond the rating keep their state. A rating above the number of
// stars lights them all.
void RatingBar::showStars(int rating) {
  for (int j = 0; j < int(stars.size()) && j < rating; ++j)
    if (stars[std::size_t(j)]) stars[std::size_t(j)]->setEnabled(true);
}

void RatingBar::raise() {
  if (onRatingSet) onRatingSet->Invoke(curRating);
}

// The index counts from 0, the rating from 1: index 2 lights stars 0 to 2 and stores 3.
void RatingBar::onStarCheck(int index) {
  for (int j = 0; j < int(stars.size()); ++j)
    if (stars[std::size_t(j)]) stars[std::size_t(j)]->setEnabled(j <= index);
  curRating = index + 1;
  setRating(index + 1);
  raise();
}

void RatingBar::OkFeedback() { engine::openLink(storeGamePage()); }

void RatingBar::sendMail() { sendEmail(MenuSettings::instance().feedbackAddress, "Velkaro", " "); }

// The parts go into the link percent-encoded: the opener takes no raw spaces (the body is one),
// and the composer decodes them back to the same subject and body.
void RatingBar::sendEmail(std::string toEmail, std::string emailSubject, std::string emailBody) {
  engine::openLink(engine::mailtoLink(toEmail, emailSubject, emailBody));
}

// Each panel is optional; a missing one doesn't stop the other from switching.
void RatingBar::nomail() {
  if (RatingBarpannel) RatingBarpannel->setActive(true);
  if (MailPannel) MailPannel->setActive(false);
}

VELKARO_REGISTER(RatingEvent) {
  r.field("lastRating", &RatingEvent::lastRating);
  r.op("Invoke", &RatingEvent::Invoke);
}

VELKARO_REGISTER(RatingBar) {
  r.field("RatingBarpannel", &RatingBar::RatingBarpannel);
  r.field("MailPannel", &RatingBar::MailPannel);
  // Registered as a function that makes a string from the constant, since there is no member
  // object to point to.
  r.value("KEY_RATING_STARS", +[]() { return std::string(RatingBar::KEY_RATING_STARS); });
  r.field("stars", &RatingBar::stars);
  r.field("curRating", &RatingBar::curRating);
  r.field("onRatingSet", &RatingBar::onRatingSet);
  r.op("getRating", &RatingBar::getRating);
  r.op("setRating", &RatingBar::setRating);
  r.op("onStarCheck", &RatingBar::onStarCheck);
  r.op("OkFeedback", &RatingBar::OkFeedback);
  r.op("sendMail", &RatingBar::sendMail);
  r.op("nomail", &RatingBar::nomail);
  r.op("showStars", &RatingBar::showStars);
  r.op("sendEmail", &RatingBar::sendEmail);
}

}  // namespace game
