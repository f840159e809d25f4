// The social service stand-in (sign-in, reports, the leaderboard screen) and the daily-reward
// calendar (one claim per calendar day, its streak and its stored state).
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/services/daily_rewards.h"
#include "engine/ui/graphic.h"
#include "tests/engine/services/services_world.h"

namespace engine::testing {
namespace {

using namespace std::chrono;

// Runs the social service and the daily-reward calendar against in-memory prefs, with the frame
// clock driving sign-in and a settable "today" driving the calendar. Sign-in starts with the world
// and settles after its delay; reports made afterwards succeed or fail with it, and the best
// scores appear on the same overlay that adverts use. Calendar claims go through the stored state,
// so several calendars in one world share a single streak, and each paid claim reaches the
// fixture's list through a listener.
ServicesSettings signIn(bool succeeds) {
  ServicesSettings s = quickSettings();
  s.signIn = succeeds;
  s.signInDelaySeconds = 0.5f;
  return s;
}

TEST(SocialService, ReportsOnlyWhenSignedIn) {
  for (bool signsIn : {false, true}) {
    SCOPED_TRACE(signsIn ? "signed in" : "sign-in failed");
    ServicesWorld w(signIn(signsIn));
    SocialService& social = w.services.social();
    EXPECT_FALSE(social.isAuthenticated());
    // The half-second delay is 30 frames, so 40 are enough for the sign-in to settle either way.
    // No test call started it.
    w.frames(40);
    EXPECT_EQ(social.isAuthenticated(), signsIn);

    std::vector<bool> completions;
    social.reportScore(350, "coins", [&](bool ok) { completions.push_back(ok); });
    social.reportProgress("first-win", 100.0, [&](bool ok) { completions.push_back(ok); });
    EXPECT_TRUE(completions.empty()) << "completions come in a later frame";
    w.frames(2);
    // A report made while signed out still completes, with false, and stores nothing, so a caller
    // waiting for the callback is never left hanging.
    EXPECT_EQ(completions, (std::vector<bool>{signsIn, signsIn}));
    EXPECT_EQ(social.scores().size(), signsIn ? 1u : 0u);
    EXPECT_EQ(social.achievements().size(), signsIn ? 1u : 0u);
  }
}

TEST(SocialService, LeaderboardScreenListsEachBoardsBestScore) {
  ServicesWorld w(signIn(true));
  SocialService& social = w.services.social();
  bool authenticated = false;
  // Called while the launch sign-in is still pending; the callback joins that attempt and hears
  // its result.
  social.authenticate([&](bool ok) { authenticated = ok; });
  w.frames(40);
  ASSERT_TRUE(authenticated) << "a caller waiting on the launch sign-in hears it";
  social.reportScore(120, "coins");
  // The best score sits between two lower ones, so keeping either the first or the latest report
  // would fail the check.
  social.reportScore(900, "coins");
  social.reportScore(300, "coins");
  ASSERT_TRUE(social.showLeaderboard());
  AdOverlay* screen = w.services.overlay();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(screen->body()->text.find("coins    900"), std::string::npos) << screen->body()->text;
  EXPECT_EQ(screen->body()->text.find("120"), std::string::npos);
  EXPECT_FALSE(social.showLeaderboard()) << "already up";
  screen->close();
  w.frame();
  EXPECT_EQ(w.services.overlay(), nullptr);
}

class CalendarTest : public ::testing::Test {
protected:
  // The day is fixed before any calendar exists, so results do not depend on the machine's clock.
  CalendarTest() { w.services.setToday(firstDay); }
  DailyRewards* makeCalendar() {
    auto* c = GameObject::create("Calendar")->addComponent<DailyRewards>();
    // Three prizes make day indexes 0 to 2, short enough for a streak to run past the end within a
    // test.
    c->prizes = {{"coins", 100}, {"coins", 200}, {"gems", 300}};
    c->addClaimListener([this](int day, const DailyPrize& p) { paid.push_back({day, p.reward}); });
    return c;
  }
  void setDay(int offset) { w.services.setToday(firstDay + days(offset)); }

  ServicesWorld w;
  const sys_days firstDay = sys_days(year(2026) / December / 23);
  std::vector<std::pair<int, int>> paid;  // day index, amount
};

TEST_F(CalendarTest, PaysOncePerDayAndFollowsTheStreak) {
  struct Step {
    int dayOffset;
    bool pays;
    int streakDay;  // the day index paid
  };
  // The order matters, as each step builds on the last paid claim. After day 5 restarts at index
  // 0, the refused claim on day 4 must leave the streak alone, so day 6 still follows day 5 and
  // pays index 1.
  const Step steps[] = {
      {0, true, 0},   {0, false, 0},  // a second claim the same day
      {1, true, 1},   {2, true, 2},   {3, true, 0},  // the table starts over after its last prize
      {5, true, 0},                                  // a missed day breaks the streak
      {4, false, 0},                                 // a clock set back pays nothing
      {6, true, 1},
  };
  DailyRewards* calendar = makeCalendar();
  for (const Step& s : steps) {
    SCOPED_TRACE("day " + std::to_string(s.dayOffset));
    setDay(s.dayOffset);
    const std::size_t before = paid.size();
    // Asked before the claim, because a successful claim makes the answer false for the rest of
    // the day.
    EXPECT_EQ(calendar->canClaim(), s.pays);
    EXPECT_EQ(calendar->claim(), s.pays);
    // Stops the test if nothing was paid, before back() is called on a list that could be empty.
    ASSERT_EQ(paid.size(), before + (s.pays ? 1 : 0));
    if (s.pays) {
      EXPECT_EQ(paid.back().first, s.streakDay);
      EXPECT_EQ(paid.back().second, calendar->prizes[std::size_t(s.streakDay)].reward);
      EXPECT_FALSE(w.prefs.store().dirty()) << "flushed after the claim";
    }
  }
}

TEST_F(CalendarTest, ItsStateIsStoredSoANewCalendarCarriesOn) {
  makeCalendar()->claim();
  // The new component has claimed nothing itself, so its refusal can come only from the state the
  // first one stored in the shared prefs.
  DailyRewards* later = makeCalendar();  // the menu scene made again
  EXPECT_FALSE(later->claim()) << "already claimed today";
  setDay(1);
  // The stored streak moves to the next index once the day changes, before anything is claimed;
  // the claim then pays the second prize, 200.
  EXPECT_EQ(later->currentDay(), 1);
  ASSERT_TRUE(callOperation("DailyRewards.Claim", later, {}).ok);
  EXPECT_EQ(paid.back(), (std::pair<int, int>{1, 200}));
  EXPECT_NE(later->prize(2), nullptr);
  EXPECT_EQ(later->prize(3), nullptr) << "no record, no prize";
}

TEST_F(CalendarTest, ARemovedListenerHearsNoClaim) {
  DailyRewards* calendar = makeCalendar();
  int heard = 0;
  const int id = calendar->addClaimListener([&](int, const DailyPrize&) { ++heard; });
  calendar->removeClaimListener(id);
  EXPECT_TRUE(calendar->claim());
  EXPECT_EQ(heard, 0);
  // The listener added by makeCalendar is still there, so removing one by its id must not silence
  // the others.
  EXPECT_EQ(paid.size(), 1u);
}

}  // namespace
}  // namespace engine::testing
