// The advert overlay as the player sees it: it covers the game and takes every press, its close
// button closes it, and a video's button counts down in real time before it works.
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "tests/engine/services/services_world.h"

namespace engine::testing {
namespace {

// Puts a full-screen game button under the advert overlay and clicks through the real input and UI
// path to see which of the two receives each press. The fixture counts the game's clicks and
// records the finished flag from every close, so a test can tell a blocked press from a delivered
// one and a watched video from a skipped one. Overlays are held through Ref where they may be
// destroyed, since a raw pointer would dangle after that.
class OverlayTest : public ::testing::Test {
protected:
  // The body runs after the members are built, so the engine and UI in w already exist when these
  // objects are created.
  OverlayTest() {
    GameObject* canvas = GameObject::create("GameCanvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>()->sortingOrder = 100;  // the game's own HUD
    GameObject* o = GameObject::create("Pause", canvas->transform());
    o->addComponent<RectTransform>()->stretch();  // everywhere, so any press would reach it
    o->addComponent<Image>();
    gameButton = o->addComponent<Button>();
    gameButton->onClick.addListener([this] { ++gameClicks; });
  }
  AdOverlay* open(float videoSeconds) {
    // A length of zero means a plain advert that can be closed at once.
    return AdOverlay::open({"Advert", "", videoSeconds}, [this](bool finished) { closedWith.push_back(finished); });
  }
  Vector2 closeButtonCentre(AdOverlay* o) { return screenRectOf(*o->closeButton()->gameObject())->center(); }

  ServicesWorld w;
  Button* gameButton = nullptr;
  int gameClicks = 0;
  std::vector<bool> closedWith;
};

TEST_F(OverlayTest, CoversTheGameAndItsCloseButtonClosesIt) {
  // Proves that this point reaches the game's button, so the later clicks there that count nothing
  // must have been blocked by the overlay.
  w.click({640, 360});
  ASSERT_EQ(gameClicks, 1) << "the game's button works without an overlay";

  const std::size_t hudOnly = w.ui.buildDrawList().indices.size();
  Ref<AdOverlay> overlay(open(0));
  EXPECT_GT(w.ui.buildDrawList().indices.size(), hudOnly) << "it draws: backing, title, button";
  w.frame();
  w.click({640, 360});
  w.click({20, 20});
  EXPECT_EQ(gameClicks, 1) << "the overlay takes every press";
  EXPECT_TRUE(closedWith.empty());

  w.click(closeButtonCentre(overlay.get()));
  // A plain advert has nothing to skip, so closing it counts as finished.
  EXPECT_EQ(closedWith, std::vector<bool>{true});
  EXPECT_EQ(overlay.get(), nullptr) << "gone at the end of the frame";
  w.click({640, 360});
  EXPECT_EQ(gameClicks, 2);
}

TEST_F(OverlayTest, AVideoCountsDownInRealTimeBeforeItCanBeClosed) {
  Time::setTimeScale(0);  // the caller pauses the game while an advert shows
  AdOverlay* overlay = open(5);
  const Vector2 close = closeButtonCentre(overlay);
  w.frame();
  EXPECT_EQ(overlay->closeButton()->getComponentInChildren<Text>()->text, "5");
  EXPECT_FALSE(overlay->closeButton()->interactable);

  w.click(close);
  overlay->close();
  ASSERT_TRUE(closedWith.empty()) << "neither the button nor Close work during the countdown";
  w.frames(4 * 60);
  // The label rounds the remaining seconds up. One frame, two for the click and 240 more make 243
  // frames, or 4.05 s, leaving 0.95 s, shown as "1". Another 62 frames pass the five-second mark.
  EXPECT_EQ(overlay->closeButton()->getComponentInChildren<Text>()->text, "1");
  w.frames(62);
  EXPECT_TRUE(overlay->closeButton()->interactable);
  EXPECT_EQ(overlay->closeButton()->getComponentInChildren<Text>()->text, "Close");
  w.click(close);
  EXPECT_EQ(closedWith, std::vector<bool>{true}) << "watched to the end";
}

TEST_F(OverlayTest, SkipLeavesAVideoUnfinishedAndClosesOnlyOnce) {
  Ref<AdOverlay> overlay(open(5));
  w.frames(60);
  ASSERT_TRUE(callOperation("AdOverlay.Skip", overlay.get(), {}).ok);
  // The skipped overlay lives until the end of the frame, so this call still reaches it. It must
  // neither report a second time nor turn the false into true.
  overlay->finish();  // a second press in the same frame
  EXPECT_EQ(closedWith, std::vector<bool>{false});
}

TEST_F(OverlayTest, StaysUpAcrossASceneLoad) {
  w.engine.scenes().registerScene(1, "next", [](Scene&) {});
  Ref<AdOverlay> overlay(open(0));
  // Taken before the load so that it becomes null when the button is destroyed, proving that the
  // old scene really went while the overlay stayed.
  Ref<Button> hud(gameButton);
  w.engine.scenes().loadScene(1);
  w.frames(2);
  EXPECT_EQ(hud.get(), nullptr) << "the old scene is gone";
  EXPECT_NE(overlay.get(), nullptr);
}

}  // namespace
}  // namespace engine::testing
