// Pointer routing as a player's presses reach the widgets: the top-most target, blocking and
// interactable rules, the widget pressed last, drags and their threshold, several fingers.
#include <functional>
#include <vector>

#include "tests/engine/ui/ui_test_support.h"

namespace engine::testing {

// Publishes count as an operation, so the "ClickCounter.Count" binding that button() sets by name
// has something to resolve to.
VELKARO_REGISTER(ClickCounter) {
  r.op("Count", &ClickCounter::count);
}

namespace {

class EventsTest : public UiWorld {};

TEST_F(EventsTest, ClickReachesTheTopMostButtonAndRunsItsBindings) {
  // Under spans x 100 to 300 and Over x 200 to 400, so they share x 200 to 300. The click at 250
  // falls in that strip, and the one at 150 on Under alone.
  Button* under = button("Under", {100, 100, 200, 100});
  Button* over = button("Over", {200, 100, 200, 100});  // later sibling: drawn and hit on top
  Ref<GameObject> pressedDuringClick;
  // Reads lastPressed while onClick is still running, since a check after click() could not tell
  // whether it was set in time for the listeners.
  over->onClick.addListener([&] { pressedDuringClick = ui.lastPressed(); });

  click({250, 150});  // where both overlap
  EXPECT_EQ(clicks(over), 1);
  EXPECT_EQ(clicks(under), 0);
  EXPECT_EQ(pressedDuringClick.get(), over->gameObject()) << "the game reads it inside the click";

  click({150, 150});  // only the one beneath
  EXPECT_EQ(clicks(under), 1);
  EXPECT_EQ(clicks(over), 1);
}

TEST_F(EventsTest, LabelOnAButtonPassesThePressToIt) {
  // The label and the icon are graphics in front of the button, but neither has a handler for the
  // press, so it climbs to the button above them in the hierarchy. Two clicks in the end mean that
  // both presses arrived.
  Button* b = button("Play", {100, 100, 200, 80});
  GameObject* label = GameObject::create("Label", b->transform());
  label->addComponent<RectTransform>()->stretch();
  label->addComponent<Text>("PLAY");
  GameObject* icon = widget("Icon", {10, 10, 40, 40}, b->gameObject());  // a hit child image
  click({150, 140});
  // The icon's place is relative to the button, so its screen rect is asked for rather than worked
  // out by hand.
  click(screenRectOf(*icon)->center());
  EXPECT_EQ(clicks(b), 2);
}

// What sits on top of a button beneath, and whether the button beneath then gets the click.
TEST_F(EventsTest, WhatLetsThePointerThroughToTheWidgetBeneath) {
  struct Case {
    const char* what;
    std::function<void(Button& top)> setup;
    // Two zeros mean that the press stopped at the top without a click; 0 and 1 mean that it
    // passed through to the button beneath.
    int topClicks, beneathClicks;
  };
  // Each setup changes one property of the top button, its image or the panel that holds it. The
  // panel's CanvasGroup is reached through getComponentInParent, because the button has none of
  // its own.
  const Case cases[] = {
      {"an interactable button takes it", [](Button&) {}, 1, 0},
      {"a non-interactable button blocks and does nothing", [](Button& b) { b.interactable = false; }, 0, 0},
      {"a group that is not interactable blocks and does nothing",
       [](Button& b) { b.getComponentInParent<CanvasGroup>()->interactable = false; }, 0, 0},
      {"a group that does not block lets it through",
       [](Button& b) { b.getComponentInParent<CanvasGroup>()->blocksRaycasts = false; }, 0, 1},
      {"an invisible group still blocks",
       [](Button& b) { b.getComponentInParent<CanvasGroup>()->alpha = 0; }, 1, 0},
      {"an image that is not a raycast target lets it through",
       [](Button& b) { b.getComponent<Image>()->raycastTarget = false; }, 0, 1},
      {"a disabled image lets it through", [](Button& b) { b.getComponent<Image>()->setEnabled(false); }, 0, 1},
      {"a disabled button's image still blocks", [](Button& b) { b.setEnabled(false); }, 0, 0},
      {"an inactive panel lets it through", [](Button& b) { b.gameObject()->parentObject()->setActive(false); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Objects are created below without naming an engine, so this one has to exist before the
    // first of them. The fixture's own engine and input play no part in the case.
    Engine fresh;  // each case in its own world
    auto& freshInput = fresh.addService(std::make_unique<InputSystem>());
    fresh.addService(std::make_unique<UiSystem>());
    GameObject* root = GameObject::create("Canvas");
    root->addComponent<Canvas>();
    auto make = [&](const char* name, GameObject* parent) {
      GameObject* o = GameObject::create(name, parent->transform());
      // Both buttons get the same rectangle, x 100 to 300 and y 100 to 200, so drawing order and
      // the case's setup alone decide who gets the press at (150, 150).
      o->addComponent<RectTransform>()->place({0, 0}, {200, 100}, {100, 100});
      o->addComponent<Image>();
      auto* counter = o->addComponent<ClickCounter>();
      auto* b = o->addComponent<Button>();
      b->onClick.add(counter, "ClickCounter.Count");
      return b;
    };
    Button* beneath = make("Beneath", root);
    // The panel comes after Beneath and so lies over it. It has no graphic of its own and cannot
    // stop the pointer by itself, which leaves Top as the one thing in the way.
    GameObject* panel = GameObject::create("Panel", root->transform());
    panel->addComponent<RectTransform>()->stretch();
    panel->addComponent<CanvasGroup>();
    Button* top = make("Top", panel);
    c.setup(*top);
    // Press and release are both queued before a single frame, so this also needs a click to work
    // when the two arrive together; the fixture's click() spends a frame on each.
    freshInput.pointerDown(150, 150);
    freshInput.pointerUp(150, 150);
    fresh.frame(1.0 / 60);
    EXPECT_EQ(clicks(top), c.topClicks);
    EXPECT_EQ(clicks(beneath), c.beneathClicks);
  }
}

TEST_F(EventsTest, WidgetPressedLastIsRememberedAcrossPressesOnNothingOrOnDisabledWidgets) {
  Button* a = button("A", {0, 0, 100, 100});
  Button* locked = button("Locked", {200, 0, 100, 100});
  locked->interactable = false;
  Button* c = button("C", {400, 0, 100, 100});
  // Nothing has been pressed yet, so the reference starts out empty.
  EXPECT_FALSE(ui.lastPressed());

  click({50, 50});
  EXPECT_EQ(ui.lastPressed().get(), a->gameObject());
  click({700, 500});  // empty canvas
  EXPECT_EQ(ui.lastPressed().get(), a->gameObject());
  // The press lands on Locked, which is not interactable, so A stays the remembered widget.
  click({250, 50});
  EXPECT_EQ(ui.lastPressed().get(), a->gameObject());
  input.pointerDown(450, 50);  // set on the press, before any release
  frame();
  EXPECT_EQ(ui.lastPressed().get(), c->gameObject());
  // This component is created after the press on C and still reports C, so the answer cannot
  // depend on the component having been there to see the press.
  auto* es = GameObject::create("EventSystem")->addComponent<EventSystem>();
  EXPECT_EQ(es->lastPressed().get(), c->gameObject());
}

TEST_F(EventsTest, ReleaseAwayFromThePressedButtonIsNoClick) {
  Button* a = button("A", {0, 0, 100, 100});
  Button* b = button("B", {200, 0, 100, 100});
  // The button's state is checked after each frame, because the queued pointer events take effect
  // when a frame runs.
  input.pointerDown(50, 50);
  frame();
  EXPECT_EQ(a->state(), SelectionState::Pressed);
  input.pointerMove(250, 50);
  frame();
  EXPECT_EQ(a->state(), SelectionState::Normal) << "pressed but no longer under the pointer";
  // The release happens over B, but the press began on A. A click needs both on the same button,
  // so neither counts one.
  input.pointerUp(250, 50);
  frame();
  EXPECT_EQ(clicks(a), 0);
  EXPECT_EQ(clicks(b), 0);
}

TEST_F(EventsTest, HoverHighlightsAndDisabledReadsDisabled) {
  Button* b = button("B", {0, 0, 100, 100});
  input.pointerMove(50, 50);  // a mouse without a press
  frame();
  EXPECT_EQ(b->state(), SelectionState::Highlighted);
  input.pointerMove(500, 500);
  frame();
  EXPECT_EQ(b->state(), SelectionState::Normal);
  // No frame runs between this write and the check, so state() has to follow the flag at once.
  b->interactable = false;
  EXPECT_EQ(b->state(), SelectionState::Disabled);
}

// Records what a trigger hears. The two vectors grow together, so data[i] belongs to events[i].
// The handlers keep a pointer to the log, so it must stay in place for as long as the trigger can
// still fire.
struct TriggerLog {
  std::vector<std::string> events;
  std::vector<PointerEventData> data;
  void watch(EventTrigger& t, EventTriggerType type, std::string name) {
    t.addHandler(type, [this, name](const PointerEventData& d) {
      events.push_back(name);
      data.push_back(d);
    });
  }
};

TEST_F(EventsTest, DragStartsAtTheThresholdDistanceAndCarriesThePointer) {
  auto* trigger = widget("Wheel", {0, 0, 400, 400})->addComponent<EventTrigger>();
  TriggerLog log;
  log.watch(*trigger, EventTriggerType::PointerDown, "down");
  log.watch(*trigger, EventTriggerType::BeginDrag, "begin");
  log.watch(*trigger, EventTriggerType::Drag, "drag");
  log.watch(*trigger, EventTriggerType::PointerUp, "up");
  log.watch(*trigger, EventTriggerType::EndDrag, "end");
  // The distances below are chosen for a threshold of 10, so another default ends the test here
  // instead of failing in a confusing way.
  ASSERT_EQ(ui.dragThreshold(), 10);

  input.pointerDown(100, 100);
  // The offset is (5.9, 8), about 9.94 px long, so no drag begins yet.
  input.pointerMove(105.9f, 108);  // just short of 10 px away
  frame();
  EXPECT_EQ(log.events, (std::vector<std::string>{"down"}));
  // The offset (6, 8) is exactly 10 px long, so the threshold itself already counts. This move
  // gives "begin" and a first "drag", the next one a second "drag".
  input.pointerMove(106, 108);  // exactly 10 px from the press
  input.pointerMove(150, 120);
  input.pointerUp(150, 120);
  frame();
  EXPECT_EQ(log.events, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));
  // Index 3 is the second drag. Its delta runs from the previous move, 150 - 106 = 44, while
  // pressPosition stays at the point where the press began.
  const PointerEventData& last = log.data[3];
  EXPECT_FLOAT_EQ(last.position.x, 150);
  EXPECT_FLOAT_EQ(last.pressPosition.x, 100);
  EXPECT_FLOAT_EQ(last.delta.x, 44);
  EXPECT_TRUE(last.dragging);
}

TEST_F(EventsTest, SceneEventSystemSetsTheDragThreshold) {
  // An enabled EventSystem overrides the threshold as soon as its field is set; once disabled, the
  // service is back at 10. No frame is needed for either.
  auto* es = GameObject::create("EventSystem")->addComponent<EventSystem>();
  es->pixelDragThreshold = 24;
  EXPECT_EQ(ui.dragThreshold(), 24);
  es->setEnabled(false);
  EXPECT_EQ(ui.dragThreshold(), 10);
}

TEST_F(EventsTest, DragTakenByAPanelCancelsTheClickOfTheButtonInIt) {
  GameObject* list = widget("List", {0, 0, 600, 600});
  // The list handles Drag and the button in it does not, so a drag that starts on the button goes
  // to the list.
  auto* scroll = list->addComponent<EventTrigger>();
  TriggerLog log;
  log.watch(*scroll, EventTriggerType::Drag, "drag");
  Button* item = button("Item", {100, 100, 200, 100}, list);

  input.pointerDown(150, 150);
  // 15 px is past the threshold of 10. The pointer is still inside the item, whose top is at y =
  // 200, so it is the drag and not the place of release that costs the click.
  input.pointerMove(150, 165);
  input.pointerUp(150, 165);
  frame();
  EXPECT_EQ(clicks(item), 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"drag"}));
  EXPECT_EQ(item->state(), SelectionState::Highlighted) << "released, still under the mouse";

  input.pointerDown(150, 150);  // a small wobble is still a click
  // 5 px stays under the threshold, so no drag begins and the press remains a click.
  input.pointerMove(150, 155);
  input.pointerUp(150, 155);
  frame();
  EXPECT_EQ(clicks(item), 1);
}

TEST_F(EventsTest, TriggerHearsOnlyWhatItHasHandlersForSoPressesReachTheButtonAbove) {
  Button* b = button("Nitro", {0, 0, 200, 200});
  // Glow covers the whole button and is what the pointer hits. Its trigger has handlers for enter
  // and exit only, so the press moves on to the button.
  GameObject* glow = widget("Glow", {0, 0, 200, 200}, b->gameObject());
  auto* trigger = glow->addComponent<EventTrigger>();
  TriggerLog log;
  log.watch(*trigger, EventTriggerType::PointerEnter, "enter");
  log.watch(*trigger, EventTriggerType::PointerExit, "exit");
  click({100, 100});
  EXPECT_EQ(clicks(b), 1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter"}));  // the mouse stays over it
  // The release in click() leaves the mouse where it was, so "exit" comes only with this move off
  // the widget.
  input.pointerMove(900, 600);
  frame();
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(EventsTest, EachFingerIsItsOwnPointer) {
  TriggerLog gas, brake;
  auto* gasTrigger = widget("Gas", {1000, 0, 200, 200})->addComponent<EventTrigger>();
  auto* brakeTrigger = widget("Brake", {700, 0, 200, 200})->addComponent<EventTrigger>();
  // Pairs each trigger with a pointer to its own log, so that the handlers write to the outer logs
  // and not to copies.
  for (auto [t, log] : {std::pair{gasTrigger, &gas}, std::pair{brakeTrigger, &brake}}) {
    log->watch(*t, EventTriggerType::PointerDown, "down");
    log->watch(*t, EventTriggerType::PointerUp, "up");
  }
  input.touchDown(1, {1100, 100});
  frame();
  input.touchDown(2, {800, 100});
  frame();
  // Finger 2 is still down when finger 1 lifts. Gas hears its "up" and Brake must not, which would
  // fail if the two shared one pressed state.
  input.touchUp(1, {1100, 100});
  frame();
  EXPECT_EQ(gas.events, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(brake.events, (std::vector<std::string>{"down"}));
  EXPECT_EQ(gas.data[0].pointerId, 1);
  EXPECT_EQ(brake.data[0].pointerId, 2);
}

TEST_F(EventsTest, CanceledTouchReleasesWithoutAClick) {
  Button* b = button("B", {0, 0, 200, 200});
  input.touchDown(1, {50, 50});
  frame();
  // The finger is still on the button, where an ordinary release would click. The state ends as
  // Normal, as a finger that is gone leaves no hover behind.
  input.releaseAll();
  frame();
  EXPECT_EQ(clicks(b), 0);
  EXPECT_EQ(b->state(), SelectionState::Normal);
}

TEST_F(EventsTest, ClickOnAWidgetDestroyedByTheClickEndsCleanly) {
  Button* b = button("Close", {0, 0, 200, 200});
  // The listener destroys the object whose onClick is running, so the dispatch has to cope with
  // its button going away halfway. It captures the object by value, as the button is no longer
  // there to ask afterwards.
  b->onClick.addListener([go = b->gameObject()] { destroyImmediate(go); });
  click({50, 50});
  EXPECT_EQ(findGameObject("Canvas/Close"), nullptr);
  click({50, 50});  // nothing there now
}

}  // namespace
}  // namespace engine::testing
