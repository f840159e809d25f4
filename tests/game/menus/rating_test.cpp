// The star rating and the feedback links.
#include "engine/platform/links.h"
#include "game/menus/menu_settings.h"
#include "game/menus/rating_bar.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Checks that a star rating is shown, stored and raised as an event, and that the follow-up
// actions open the right links and panels. Loading scene 1 builds a bar with five stars switched
// off and an event whose listener appends to `heard`. That list outlives a reload, so a test that
// loads twice clears it in between.
class RatingTest : public MenuWorld {
protected:
  RatingTest() {
    content[1] = [this] {
      engine::GameObject* panel = widget("Rating");
      bar = panel->addComponent<RatingBar>();
      for (int j = 0; j < 5; ++j) {
        auto* star = widget("Star " + std::to_string(j + 1), {}, {40, 40}, panel)->addComponent<engine::Image>();
        star->setEnabled(false);
        bar->stars.push_back(star);
      }
      bar->onRatingSet = panel->addComponent<RatingEvent>();
      bar->onRatingSet->handlers.addListener([this](int rating) { heard.push_back(rating); });
      bar->RatingBarpannel = widget("Stars Panel");
      bar->MailPannel = widget("Mail Panel");
    };
  }
  // An empty entry reads as false, so the result keeps one value per slot.
  std::vector<bool> shown() {
    std::vector<bool> on;
    for (auto& s : bar->stars) on.push_back(s && s->enabled());
    return on;
  }
  RatingBar* bar = nullptr;
  std::vector<int> heard;
};

TEST_F(RatingTest, TheThirdStarOfFiveShowsOneToThreeStoresThreeAndRaisesThree) {
  load(1);
  frame();
  EXPECT_EQ(heard, std::vector<int>{0}) << "a first start raises the stored 0";
  EXPECT_EQ(shown(), std::vector<bool>(5, false));
  // Lighting the fifth star first shows that a choice also switches off the stars beyond it.
  bar->stars[4]->setEnabled(true);
  // The argument counts from zero: 2 lights stars 0 to 2 and stores 3.
  bar->onStarCheck(2);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(saved::ratingStars().get(0), 3);
  EXPECT_EQ(bar->curRating, 3);
  EXPECT_EQ(heard, (std::vector<int>{0, 3}));

  // Next time the panel starts, three stars show; the others keep the scene's state.
  heard.clear();
  // The earlier builder is copied into the capture before content[1] is replaced, so calling it
  // does not call this lambda again.
  content[1] = [this, old = content[1]] {
    old();
    bar->stars[4]->setEnabled(true);
  };
  load(1);
  frame();
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(heard, std::vector<int>{3});
}

TEST_F(RatingTest, EmptyStarEntriesAreSkipped) {
  load(1);
  bar->stars[1] = nullptr;
  bar->onRatingSet = nullptr;
  // Index 3 stores 4 although just three stars light up: the rating comes from the position, not
  // from the stars present.
  bar->onStarCheck(3);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, true, false}));
  EXPECT_EQ(saved::ratingStars().get(0), 4) << "raised without an event";
}

TEST_F(RatingTest, TheFollowUpsOpenTheStorePageAndTheFeedbackMail) {
  // The capture has to exist before the calls whose links it records.
  engine::LinkCapture links;
  load(1);
  bar->OkFeedback();
  bar->sendMail();
  ASSERT_EQ(links.commands().size(), 2u);
  EXPECT_EQ(links.commands()[0][1], "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally");
  EXPECT_EQ(links.commands()[1][1], "mailto:feedback@velkaro.example?subject=Velkaro&body=%20");
  bar->nomail();
  EXPECT_TRUE(bar->RatingBarpannel->activeSelf());
  EXPECT_FALSE(bar->MailPannel->activeSelf());
}

}  // namespace
}  // namespace game::testing
