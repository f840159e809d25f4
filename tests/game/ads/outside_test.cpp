// The version check, the promotion tile and the leaderboard and daily prizes, against a loopback
// server and the services' stand-ins; nothing leaves the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/links.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/daily_rewards.h"
#include "engine/ui/graphic.h"
#include "game/ads/Tarvix/native_ad.h"
#include "game/menus/leader_board.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/version_check.h"
#include "game/state/saved_state.h"
#include "tests/engine/net/loopback_server.h"
#include "tests/game/ads/outside_fixture.h"

namespace game::testing {
namespace {

using velkaro_test::HttpRequest;
using velkaro_test::LoopbackServer;

// Frames of `dt` game and real time, with a little wall time between them for the loopback
// server, until `done` holds (or `wallSeconds` pass).
template <class F>
bool until(Outside& w, F done, double wallSeconds = 5.0, double dt = 0.05) {
  // The limit is measured on the wall clock, apart from the time fed to the engine. With the
  // default step, 60 frames cover 3 s of engine time in little more than 60 ms of sleeping.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  // The condition is tested before the first frame, so one that already holds costs no frame and
  // leaves the engine's time where it was.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    w.engine.frame(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Says only that nothing is running at this moment. It also holds before the first request and
// between two retries, so callers pair it with a request count or a run of quiet frames.
bool idle(Outside& w) { return w.engine.service<engine::NetSystem>()->runningCount() == 0; }

// ---- version check ----------------------------------------------------------

std::vector<int> must(std::string_view text) { return versionParts(text).value(); }

TEST(VersionNumbers, ComparePartByPartFromTheLeft) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Parts compare as numbers, so 1.10 is above 1.9. Missing parts count as zero, which makes "1"
  // equal to "1.0.0", and blanks around a part are skipped.
  for (const Case c : {Case{"1.2", "1.3", -1}, {"1.2", "1.2", 0}, {"1.2", "1.1", 1}, {"2.0", "1.11", 1},
                       {"1.10", "1.9", 1}, {"1.10", "2.0", -1}, {"1", "1.0.0", 0}, {" 1 . 2 ", "1.2", 0}}) {
    EXPECT_EQ(compareVersions(must(c.a), must(c.b)), c.order) << c.a << " vs " << c.b;
  }
  // An empty part fails wherever it stands, as in "1..2" and "1.2.". 2147483648 is one more than a
  // 32-bit int holds, and the line after the loop shows that the largest value itself is still
  // read.
  for (const char* bad : {"1.2b", "", "1..2", "99999999999", "2147483648.1", "0x1", "1.2."})
    EXPECT_FALSE(versionParts(bad)) << '"' << bad << '"';
  EXPECT_EQ(must("2147483647"), std::vector<int>{2147483647});
}

// A version service on loopback that fails `failures` times, then answers `answer`.
struct VersionWorld {
  explicit VersionWorld(std::string answerText = "1.3", std::string installed = "1.2", int failing = 0)
      : failures(failing), answer(std::move(answerText)), server([this](int socket, const HttpRequest&) {
          // The count goes up before it is compared, so with failures at 2 the first and second
          // requests get a 500 and the third gets the answer.
          if (++asked <= failures)
            LoopbackServer::reply(socket, 500, "busy");
          else
            LoopbackServer::reply(socket, 200, answer);
        }) {
    OutsideOptions options;
    // The server is already listening when this body runs, so its address can go into the options
    // before the engine and its web client are built from them.
    options.net.versionHost = server.url("");
    options.app.version = std::move(installed);
    w = std::make_unique<Outside>(options);
  }
  // Asking for the instance is what starts the request. The wait needs both a count above the
  // failures and an idle client, and the two extra frames give the manager time to take the answer
  // in. With failures that never end this would only run into its time limit.
  VersionManager& fetch() {
    VersionManager& manager = VersionManager::Instance();
    EXPECT_TRUE(until(*w, [&] { return asked > failures && idle(*w); }, 5.0, 0.1));
    w->frames(2);
    return manager;
  }

  // The order of these members matters. The server's handler uses the three above it, so they must
  // be built before it and outlive it, and w comes last so that the client is gone before the
  // server it talks to.
  std::atomic<int> asked{0};
  int failures;
  std::string answer;
  LoopbackServer server;
  std::unique_ptr<Outside> w;
};

TEST(VersionCheck, TheAnswerDecidesWhetherAnUpdateIsOffered) {
  struct Case {
    const char* installed;
    const char* answer;
    bool reliable;
    bool update;
  };
  // The unreliable rows fail for different reasons: "2" is a well-formed number but is still not
  // accepted against "1.2", "1.2b" does not parse, and 99999999999 overflows. A line break at the
  // end of the answer does no harm.
  for (const Case c : {Case{"1.2", "1.3", true, true}, {"1.2", "1.2", true, false}, {"1.2", "1.1", true, false},
                       {"1.2", "2", false, false}, {"1.2", "1.2b", false, false}, {"1.2", "99999999999", false, false},
                       {"1.2", "1.10\n", true, true}, {"2.0", "1.11", true, false}, {"1.2b", "1.3", false, false}}) {
    SCOPED_TRACE(std::string(c.installed) + " against " + c.answer);
    VersionWorld v(c.answer, c.installed);
    VersionManager& manager = v.fetch();
    EXPECT_EQ(v.asked, 1);
    EXPECT_EQ(manager.HasReliableInfo(), c.reliable);
    // UpdateAvailable is asked only when the information is reliable, the order a caller should
    // keep too; for an unreliable row the whole expression is simply false.
    EXPECT_EQ(manager.HasReliableInfo() && manager.UpdateAvailable(), c.update);
    const std::vector<HttpRequest> requests = v.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/get_version.php?package=com.velkaro.rally");
  }
}

TEST(VersionCheck, ErrorsAreRetriedEvery3sOfRealTimeAndTheInstalledNumberStaysTheSame) {
  VersionWorld v("1.3", "1.2", 2);
  engine::Time::setTimeScale(0);  // the retries go on while the game stands still
  VersionManager& manager = v.fetch();
  EXPECT_EQ(v.asked, 3);
  // The number 12 belongs to "1.2" and 13 to "1.3". Two failed tries came first, so this also
  // shows that a retry leaves the installed number alone.
  EXPECT_EQ(manager.installedVersion, 12);
  EXPECT_EQ(manager.onlineVersion, 13);
  EXPECT_TRUE(manager.HasReliableInfo());
  EXPECT_TRUE(manager.UpdateAvailable());
  // 4 s is longer than the 3 s between tries, so a retry still pending would have reached the
  // server by now.
  v.w->seconds(4);
  EXPECT_EQ(v.asked, 3) << "no request after the answer";
}

TEST(VersionCheck, ADisabledManagerStopsRetrying) {
  VersionWorld v("1.3", "1.2", 100);
  VersionManager& manager = VersionManager::Instance();
  // Waiting for idle as well makes sure the first failure has come back before the manager is
  // disabled, so what gets stopped is the pending retry and not a running request.
  ASSERT_TRUE(until(*v.w, [&] { return v.asked >= 1 && idle(*v.w); }));
  manager.setEnabled(false);
  // 7 s would hold two more tries, at 3 s and 6 s, if disabling did not end them.
  v.w->seconds(7);
  EXPECT_EQ(v.asked, 1);
}

TEST(VersionCheck, ThePanelShowsAtThe1st4thAnd7thOpeningOnceTheAnswerIsIn) {
  VersionWorld v;
  CheckForUpdate* check = nullptr;
  // Runs at each load of the menu scene, so every opening gets a new panel and a new check, and
  // the pointer moves on to the one in the current scene.
  v.w->menu = [&] {
    engine::GameObject* panel = engine::GameObject::create("VersionUpdatePanel");
    panel->setActive(false);
    check = engine::GameObject::create("check")->addComponent<CheckForUpdate>();
    check->VersionUpdatePanel = panel;
  };
  std::vector<int> shown;
  for (int opening = 1; opening <= 7; ++opening) {
    // A shown panel leaves this flag set, and it is not tied to a scene, so it is cleared to start
    // each opening alike.
    Mainmenuscruptad::IsversionOpen = false;
    v.w->engine.scenes().loadSceneNow(1);
    // The condition never holds, so this always uses up its 0.3 s and the false it returns is
    // expected and ignored.
    until(*v.w, [] { return false; }, 0.3, 0.1);  // 2 s of game time and more, with room for the fetch
    ASSERT_TRUE(until(*v.w, [&] { return idle(*v.w); }));
    if (check->VersionUpdatePanel->activeSelf()) {
      shown.push_back(opening);
      EXPECT_TRUE(Mainmenuscruptad::IsversionOpen);
    }
  }
  // The first check made the manager, whose answer came only after it.
  EXPECT_EQ(shown, (std::vector<int>{4, 7}));
  // One request for seven openings: the manager and its answer outlive the scenes, while the
  // checks are made anew.
  EXPECT_EQ(v.asked, 1);

  // While this object lives, opened links are collected in it, so it has to exist before the
  // button is pressed. The address is the last word of the collected command.
  engine::LinkCapture links;
  check->CheckVersionYes();
  EXPECT_FALSE(check->VersionUpdatePanel->activeSelf());
  EXPECT_FALSE(Mainmenuscruptad::IsversionOpen);
  ASSERT_EQ(links.commands().size(), 1u);
  EXPECT_EQ(links.commands()[0].back(), "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally");

  check->onApplicationQuit();
  // The fallback of -1 tells a stored 0 apart from a value that is not there at all.
  EXPECT_EQ(saved::notificationCounter().get(-1), 0);
}

TEST(VersionCheckSettings, APackageAnAddressCannotCarryAsItStandsAsksNothing) {
  std::atomic<int> asked{0};
  LoopbackServer server([&](int socket, const HttpRequest&) {
    ++asked;
    LoopbackServer::reply(socket, 200, "1.3");
  });
  OutsideOptions options;
  options.net.versionHost = server.url("");
  // Inside a query the & would end the package value and start a second parameter, so the manager
  // sends nothing and its information stays unreliable.
  options.app.identifier = "com.velkaro&x=1";
  Outside w(options);
  VersionManager::Instance();
  w.seconds(1);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(VersionManager::Instance().HasReliableInfo());
}

// ---- promotion tile -----------------------------------------------------------

std::string tinyPng() {
  // Three by two pixels at four bytes each, every byte 200. The uneven sides let a test recognise
  // the picture by its width of 3.
  engine::PixelImage image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)};
  // The process id in the name keeps test processes that run side by side from overwriting or
  // removing each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("velkaro-tile-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(engine::writePng(path, image));
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  return bytes;
}

class PromotionTile : public ::testing::Test {
protected:
  PromotionTile()
      : picture(tinyPng()), server([this](int socket, const HttpRequest& r) {
          if (r.target == "/api/app_get") {
            // Only fetches of the advert are counted and made to fail; the picture and the report
            // are answered normally whatever the failure count is.
            if (++fetches <= fetchFailures) return LoopbackServer::reply(socket, 503, "down");
            return LoopbackServer::reply(socket, 200, reply);
          }
          if (r.target == "/api/app_statistics") return LoopbackServer::reply(socket, 200, "{\"ok\":true}");
          if (r.target == "/tile.png") return LoopbackServer::reply(socket, 200, picture);
          LoopbackServer::reply(socket, 404, "");
        }) {
    OutsideOptions options;
    options.net.promotionHost = server.url("");
    options.net.publisherId = "5e1ca70";
    w = std::make_unique<Outside>(options);
  }
  // Builds the JSON by plain joining, so nothing is escaped: a backslash sequence in an argument
  // reaches the reader as a JSON escape.
  std::string served(std::string img, std::string video, std::string msg = "Success", std::string code = "P42") {
    return R"({"msg":")" + msg + R"(","creative_img":")" + img + R"(","creative_video":")" + video +
           R"(","click_url":"https://store.velkaro.example/other","creative_type":"img","pro_code":")" + code + R"("})";
  }
  NativeAd* place() {
    engine::GameObject* go = engine::GameObject::create("tile");
    // The image goes on before the tile, and no test sets icon, so the tile has to get hold of it
    // by itself.
    go->addComponent<engine::Image>();
    return go->addComponent<NativeAd>();
  }
  std::vector<std::string> targets() {
    std::vector<std::string> t;
    for (const HttpRequest& r : server.requests()) t.push_back(r.target);
    return t;
  }
  // Until no request has run for ten frames in a row: a routine's next request starts frames
  // after the last one ended.
  void settle() {
    // One busy frame sets the count back to 0. Ten frames are 0.5 s of engine time, well short of
    // the 3 s between retries, so this also returns while a retry is still pending; tests of
    // retries wait for their own condition.
    int quiet = 0;
    ASSERT_TRUE(until(*w, [&] { return (quiet = idle(*w) ? quiet + 1 : 0) >= 10; }));
  }

  std::string picture;
  std::string reply;
  std::atomic<int> fetches{0};
  int fetchFailures = 0;
  LoopbackServer server;
  std::unique_ptr<Outside> w;
};

TEST_F(PromotionTile, AServedAdvertShowsItsPictureAndReportsAnImpressionWithHeadersInOrder) {
  reply = served("x.png", server.url("/tile.png"));  // 5 characters: the video address is taken
  NativeAd* tile = place();
  settle();
  EXPECT_EQ(tile->mediaURL, server.url("/tile.png"));
  ASSERT_TRUE(tile->icon->enabled());
  ASSERT_TRUE(tile->icon->texture);
  EXPECT_EQ(tile->icon->texture->width(), 3);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/api/app_get", "/tile.png", "/api/app_statistics"}));

  const std::vector<HttpRequest> r = server.requests();
  ASSERT_EQ(r.size(), 3u);
  // Picks the listed names out of the headers in the order they arrived and compares the result
  // with the list. Other headers in between do not matter, but a missing, repeated or swapped one
  // fails.
  auto order = [](const HttpRequest& q, std::vector<std::string> names) {
    std::vector<std::string> seen;
    for (const std::string& h : q.headerOrder)
      if (std::find(names.begin(), names.end(), h) != names.end()) seen.push_back(h);
    return seen == names;
  };
  EXPECT_TRUE(order(r[0], {"publisherID", "deviceId", "creative", "placementID", "appPackage"}));
  EXPECT_TRUE(order(r[2], {"publisherID", "deviceId", "action", "proCode", "appPackage"}));
  EXPECT_EQ(r[0].headers.at("placementID"), "4");
  EXPECT_EQ(r[0].headers.at("creative"), "native");
  EXPECT_EQ(r[0].headers.at("publisherID"), "5e1ca70");
  EXPECT_EQ(r[0].headers.at("appPackage"), "com.velkaro.rally");
  EXPECT_EQ(r[2].headers.at("action"), "impression");
  EXPECT_EQ(r[2].headers.at("proCode"), "P42");
  // A random id kept in the store, the same on every request.
  const std::string device = r[0].headers.at("deviceId");
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(r[2].headers.at("deviceId"), device);
  EXPECT_EQ(engine::Prefs::getString("Tarvix.deviceId"), device);

  engine::LinkCapture links;
  tile->click();
  // The tap both opens the link and sends a report; the link is collected at once, while the
  // report needs frames to reach the server as the fourth request.
  settle();
  ASSERT_EQ(links.commands().size(), 1u);
  EXPECT_EQ(links.commands()[0].back(), "https://store.velkaro.example/other");
  ASSERT_EQ(server.requests().size(), 4u);
  EXPECT_EQ(server.requests()[3].headers.at("action"), "click");

  tile->destroy();
  tile->click();
  settle();
  EXPECT_EQ(links.commands().size(), 1u) << "a destroyed tile ignores taps";
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(PromotionTile, RepliesThatServeNothingLeaveTheTileHiddenWithoutAPictureRequest) {
  struct Case {
    const char* name;
    std::string reply;
  };
  const Case cases[] = {
      {"msg in another case", served("https://promo.velkaro.example/a.png", "", "success")},
      {"no picture address at all", served("", "")},
      {"not a flat object", R"({"msg":"Success","creative_img":["x"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reply = c.reply;
    // The server's list keeps growing over the cases, so each round compares with the length it
    // found at its start.
    const std::size_t before = server.requests().size();
    NativeAd* tile = place();
    settle();
    EXPECT_FALSE(tile->icon->enabled());
    EXPECT_EQ(server.requests().size(), before + 1) << "the fetch alone";
    engine::LinkCapture links;
    tile->click();
    EXPECT_TRUE(links.commands().empty()) << "a tap before the picture does nothing";
  }
}

TEST_F(PromotionTile, AProCodeThatCannotTravelAsAHeaderSkipsTheReportButShowsTheTile) {
  // The doubled backslashes put the characters \r\n into the JSON as escapes, which turn into a
  // real line break only once the reply is decoded. The second code is ordinary text that is too
  // long.
  for (const std::string& code : {std::string("P\\r\\nX-Injected: 1"), std::string(257, 'p')}) {
    reply = served(server.url("/tile.png"), "", "Success", code);
    const std::size_t before = server.requests().size();
    NativeAd* tile = place();
    settle();
    EXPECT_TRUE(tile->icon->enabled());
    EXPECT_EQ(server.requests().size(), before + 2) << "fetch and picture, no report";
  }
}

TEST_F(PromotionTile, FailedFetchesRetryEvery3sOfRealTimeAndStopWhenDisabled) {
  fetchFailures = 2;
  reply = served(server.url("/tile.png"), "");
  engine::Time::setTimeScale(0);
  NativeAd* tile = place();
  // The wait is for the picture and not for silence, because the client is also idle in the two 3
  // s gaps between failed fetches.
  ASSERT_TRUE(until(*w, [&] { return tile->icon->enabled(); }, 5.0, 0.1));
  EXPECT_EQ(fetches, 3);

  fetchFailures = 100;
  tile->setEnabled(false);
  // The count is 3 by now, so the fetch started here is the fourth and, with failures raised to
  // 100, fails and leaves a retry pending for the disabling below to cancel.
  tile->setEnabled(true);  // a new fetch at each enabling
  ASSERT_TRUE(until(*w, [&] { return fetches == 4 && idle(*w); }));
  tile->setEnabled(false);
  w->seconds(7);
  EXPECT_EQ(fetches, 4) << "no retry once disabled";
}

// ---- leaderboard and daily prizes ---------------------------------------------

TEST(LeaderBoardTest, ReportsTheCoinsWhenSignedInAndOpensTheScreen) {
  struct Case {
    const char* name;
    bool signIn;
    int coins;
    bool reported;
    bool screen;
  };
  // Signing in decides whether the screen opens, and the coins decide whether a score goes out:
  // with 0 coins the screen still opens but lists no scores.
  for (const Case c : {Case{"not signed in", false, 500, false, false}, {"no coins", true, 0, false, true},
                       {"coins", true, 250, true, true}}) {
    SCOPED_TRACE(c.name);
    OutsideOptions options;
    options.services.signIn = c.signIn;
    Outside w(options);
    w.frames(2);  // the sign-in's outcome
    saved::coins().set(c.coins);
    auto* board = engine::GameObject::create("board")->addComponent<LeaderBoard>();
    // The text passed in has no effect; the score that arrives is the saved number of coins, 250
    // in the last case.
    board->GC_ReportHighScore("ignored");
    w.frames(2);
    const auto& scores = engine::Services::social().scores();
    ASSERT_EQ(scores.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(scores[0].score, 250);
      EXPECT_EQ(scores[0].leaderboardId, "velkaro-coins");
    }
    engine::AdOverlay* screen = w.services->overlay();
    EXPECT_EQ(screen != nullptr, c.screen);
    if (screen) {
      EXPECT_NE(screen->body()->text.find(c.reported ? "velkaro-coins    250" : "No scores yet"), std::string::npos)
          << screen->body()->text;
      // The first screen is closed and a frame stepped so that the overlay found after showl is
      // one that showl opened.
      screen->close();
      w.frames(1);
    }
    board->showl();  // opens it whether signed in or not
    EXPECT_NE(w.services->overlay(), nullptr);
  }
}

TEST(DailyPrizes, AClaimPaysItsAmountInCoinsOncePerDayAndIsSavedAtOnce) {
  Outside w;
  // The day is set by hand, so the once-a-day rule can be tested by moving it on and does not
  // depend on the machine's clock.
  w.services->setToday(std::chrono::sys_days(std::chrono::year(2026) / 12 / 24));
  saved::coins().set(250);
  auto* calendar = engine::GameObject::create("calendar")->addComponent<engine::DailyRewards>();
  calendar->prizes = {{"coins", 100}, {"gems", 40}};
  auto* manager = engine::GameObject::create("manager")->addComponent<gamemanager>();

  EXPECT_TRUE(calendar->claim());
  EXPECT_EQ(saved::coins().get(0), 350);
  EXPECT_FALSE(w.prefs->store().dirty()) << "flushed at once";
  EXPECT_FALSE(calendar->claim()) << "the same day again";
  EXPECT_EQ(saved::coins().get(0), 350);

  w.services->setToday(std::chrono::sys_days(std::chrono::year(2026) / 12 / 25));
  // The claim itself still succeeds and uses up the day; only the payment hangs on the manager
  // being enabled, so the coins stay at 350.
  manager->setEnabled(false);
  EXPECT_TRUE(calendar->claim());
  EXPECT_EQ(saved::coins().get(0), 350) << "paid only while the manager is active";
  manager->setEnabled(true);
  // Records are counted from 0, so 1 is the gems entry and its 40 are added to the coins: 350
  // becomes 390. With two records, 9 lies outside the list and changes nothing.
  manager->OnClaimPrizeDailyRewards(1);  // the unit is not read: gems pay coins
  EXPECT_EQ(saved::coins().get(0), 390);
  manager->OnClaimPrizeDailyRewards(9);  // no record, no coins
  EXPECT_EQ(saved::coins().get(0), 390);
}

}  // namespace
}  // namespace game::testing
