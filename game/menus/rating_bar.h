// RatingBar: the star rating of the rating panel. Tapping star j (0-based) shows stars 0..j, hides
// the rest, stores j + 1 under "rating-stars" and raises onRatingSet with it; at start the stored
// rating (0 when none) is shown and raised. OkFeedback opens the game's store page, sendMail the
// feedback mail (to the [links] feedback address, subject "Velkaro", body " "), nomail goes back
// from the mail panel to the stars.
//
// RatingEvent: the event onRatingSet names: it calls its handlers, bound in the scene, in order,
// with the rating.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class RatingEvent : public engine::Behaviour {
  VELKARO_COMPONENT(RatingEvent)
public:
  RatingEvent() = default;
  RatingEvent(const RatingEvent&) = default;
  engine::IntEvent handlers;
  int lastRating = -1;  // the rating it was raised with last; -1 before
  void Invoke(int rating);
};

class RatingBar : public engine::Behaviour {
  VELKARO_COMPONENT(RatingBar)
public:
  RatingBar() = default;
  RatingBar(const RatingBar&) = default;

  static constexpr std::string_view KEY_RATING_STARS = "rating-stars";

  engine::Ref<engine::GameObject> RatingBarpannel, MailPannel;
  std::vector<engine::Ref<engine::Image>> stars;  // first (lowest) first; entries may be empty
  int curRating = 0;
  engine::Ref<RatingEvent> onRatingSet;

  int getRating() const;
  void setRating(int rating);
  void onStarCheck(int index);
  void OkFeedback();
  void sendMail();
  void nomail();
  // Inner steps, by name too.
  void showStars(int rating);
  static void sendEmail(std::string toEmail, std::string emailSubject, std::string emailBody);

protected:
  void start() override;

private:
  void raise();
};

}  // namespace game
