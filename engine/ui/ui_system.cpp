/*
 * Lays out canvases, routes pointer steps to widgets and turns the widgets into draw lists.
 * pollInput() updates the input, rebuilds State's flat widget list through layout(), routes the
 * frame's pointer events against that list, then gives typing to the focused field. drawWidgets()
 * lays out again, paints the list in order and submits it, followed by the engine's notice.
 * Raycasts read the same list backwards, so what is painted last is hit first. Handlers run in the
 * middle of routing and may destroy objects, so State keeps Refs, and a widget's handle is checked
 * before its pointer is used.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/input/input_system.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_painter_internal.h"
#include "engine/ui/ui_render_link_internal.h"

namespace engine {

namespace {

InputSystem* inputSystem() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<InputSystem>() : nullptr;
}

Vector2 screenSize() {
  // The input service owns the screen size; the fixed size below only serves an engine that has no
  // InputSystem.
  if (InputSystem* input = inputSystem()) return input->screenSize();
  return {1280, 720};
}

// The outermost enabled canvas at or above the object; it lays the object out.
const GameObject* rootCanvasObject(const GameObject& object) {
  const GameObject* root = nullptr;
  // The walk goes on to the top instead of stopping at the first canvas, so the last match, the
  // outermost one, wins.
  for (const GameObject* o = &object; o; o = o->parentObject())
    if (Canvas* c = o->getComponent<Canvas>(); c && c->enabled()) root = o;
  return root;
}

// The part of the screen a canvas covers: its world camera's, else all of it.
Rect canvasArea(const GameObject& canvasObject, Vector2 screen) {
  const Camera* camera = canvasObject.getComponent<Canvas>()->worldCamera.get();
  // A camera that renders into a texture covers no part of the screen, so its canvas gets the
  // whole screen.
  if (!camera || camera->targetTexture()) return {0, 0, screen.x, screen.y};
  const Rect r = camera->rect();
  // The edges are clamped, not the size, so a rect hanging off the screen is cut and not shifted:
  // x = -0.25 with width 1 gives x0 = 0 and x1 = 0.75, three quarters of the width.
  const float x0 = Mathf::clamp01(r.x), y0 = Mathf::clamp01(r.y);
  const float x1 = Mathf::clamp01(r.x + r.width), y1 = Mathf::clamp01(r.y + r.height);
  return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}

// The frame that a root canvas hands its children: `local` is in canvas units, `origin` and
// `scale` take it to pixels. A 1280x720 area at scale 2 is 640x360 units. The canvas object's own
// RectTransform plays no part.
RectFrame canvasFrame(const GameObject& canvasObject, Vector2 screen) {
  const Rect area = canvasArea(canvasObject, screen);
  const Vector2 size{area.width, area.height};
  float scale = 1;
  if (auto* scaler = canvasObject.getComponent<CanvasScaler>(); scaler && scaler->enabled())
    scale = scaler->scaleFor(size);
  // Written as !(scale > 0) so that NaN is caught along with zero and negatives; the size is
  // divided by the scale just below.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  RectFrame frame;
  frame.local = {0, 0, size.x / scale, size.y / scale};
  frame.origin = {area.x, area.y};
  frame.scale = scale;
  return frame;
}

// A handler component of `kind` on the object, alive and enabled.
PointerHandler* handlerOf(Component* c, PointerEventMask mask) {
  // Checked at every call, because an earlier handler may have disabled or destroyed the component
  // since it was listed.
  if (!c || c->destroyPending() || !c->isActiveAndEnabled()) return nullptr;
  auto* h = dynamic_cast<PointerHandler*>(c);
  return h && (h->handledPointerEvents() & mask) != 0 ? h : nullptr;
}

bool hasHandler(const GameObject& o, PointerEventMask mask) {
  for (const auto& c : o.components())
    if (handlerOf(c.get(), mask)) return true;
  return false;
}

// The nearest object at or above `from` that handles one of the events.
GameObject* findHandler(GameObject* from, PointerEventMask mask) {
  for (GameObject* o = from; o; o = o->parentObject())
    if (o->activeInHierarchy() && hasHandler(*o, mask)) return o;
  return nullptr;
}

// Calls every matching handler on this one object; going up to a parent is findHandler's work,
// done before. Handles are collected first and resolved one by one, so a component removed by an
// earlier handler is skipped and one added meanwhile waits for the next event. `target` is not
// touched once the handles are taken.
void send(GameObject* target, PointerEventKind kind, const PointerEventData& data) {
  if (!target) return;
  std::vector<Handle> handles;  // a handler may add or remove components
  for (const auto& c : target->components()) handles.push_back(c->handle());
  for (Handle h : handles) {
    PointerHandler* handler = handlerOf(dynamic_cast<Component*>(resolveHandle(h)), PointerEventMask(kind));
    if (!handler) continue;
    switch (kind) {
      case PointerEventKind::Enter: handler->onPointerEnter(data); break;
      case PointerEventKind::Exit: handler->onPointerExit(data); break;
      case PointerEventKind::Down: handler->onPointerDown(data); break;
      case PointerEventKind::Up: handler->onPointerUp(data); break;
      case PointerEventKind::Click: handler->onPointerClick(data); break;
      case PointerEventKind::BeginDrag: handler->onBeginDrag(data); break;
      case PointerEventKind::Drag: handler->onDrag(data); break;
      case PointerEventKind::EndDrag: handler->onEndDrag(data); break;
    }
  }
}

// True when at least one live handler for the mask also passes `test`, a yes/no member of
// PointerHandler such as acceptsPress.
bool anyHandler(const GameObject& o, PointerEventMask mask, bool (PointerHandler::*test)() const) {
  for (const auto& c : o.components())
    if (PointerHandler* h = handlerOf(c.get(), mask); h && (h->*test)()) return true;
  return false;
}

// The object and its ancestors, innermost first; empty for null. Refs, since the Enter and Exit
// handlers called from the list may destroy objects further along it.
std::vector<Ref<GameObject>> chainOf(GameObject* o) {
  std::vector<Ref<GameObject>> chain;
  for (; o; o = o->parentObject()) chain.emplace_back(o);
  return chain;
}

bool contains(const std::vector<Ref<GameObject>>& chain, const Ref<GameObject>& o) {
  return std::find(chain.begin(), chain.end(), o) != chain.end();
}

// What a component is to the layout, found once per concrete class: a failed dynamic_cast costs
// type-name comparisons, and the layout looks at every component of every widget each frame.
enum ComponentKind : unsigned { kRectTransform = 1, kGraphic = 2, kCanvasGroup = 4, kSelectable = 8, kSlider = 16, kInputField = 32 };

class ComponentKinds {
public:
  unsigned of(Component& c) {
    // Types are compared by the address of their type_info. Should one class have two such
    // objects, it is merely entered twice with the same bits.
    const std::type_info* type = &typeid(c);
    for (const auto& [t, kind] : known_)
      if (t == type) return kind;
    unsigned kind = 0;
    if (dynamic_cast<RectTransform*>(&c)) kind |= kRectTransform;
    if (dynamic_cast<Graphic*>(&c)) kind |= kGraphic;
    if (dynamic_cast<CanvasGroup*>(&c)) kind |= kCanvasGroup;
    // The bits add up: a Slider or InputField carries kSelectable too, and visit() looks for their
    // own bits inside its selectable branch.
    if (dynamic_cast<Selectable*>(&c)) kind |= kSelectable;
    if (dynamic_cast<Slider*>(&c)) kind |= kSlider;
    if (dynamic_cast<InputField*>(&c)) kind |= kInputField;
    known_.emplace_back(type, kind);
    return kind;
  }

private:
  std::vector<std::pair<const std::type_info*, unsigned>> known_;
};

// One mask for finding the press target, so an object that handles just Down or just Click can
// take a press.
constexpr PointerEventMask kPressEvents = PointerEventKind::Down | PointerEventKind::Click;
constexpr PointerEventMask kDragEvents = PointerEventKind::BeginDrag | PointerEventKind::Drag | PointerEventKind::EndDrag;

}  // namespace

struct UiSystem::State {
  struct Widget {
    Handle handle;
    // A plain pointer, good only while `handle` still resolves to it; live() makes that test.
    Graphic* graphic;
    RectFrame frame;
    float alpha;
    bool blocksRaycasts;
  };
  struct Pointer {
    int id = 0;
    Vector2 position, pressPosition;
    // `eligibleForClick` is set by a press that found a handler and cleared when the drag goes to
    // another object.
    bool down = false, dragging = false, eligibleForClick = false;
    // `press` and `drag` are both chosen at Down and may be different objects, such as a button
    // inside a scrolling panel.
    Ref<GameObject> hovered, press, drag;
  };

  UiSettings settings;
  std::vector<Ref<Canvas>> canvases;
  Ref<EventSystem> eventSystem;
  std::vector<Widget> widgets;  // this layout, in draw order
  struct Tinted {
    Ref<Selectable> selectable;
    // The combined `interactable` of the CanvasGroups at and above the object; the selectable's
    // own flag is added when it is tinted.
    bool groupsAllow;
  };
  std::vector<Tinted> selectables;
  ComponentKinds kinds;
  std::vector<Pointer> pointers;
  Ref<GameObject> lastPressed;
  Ref<InputField> focused;
  std::unique_ptr<UiPainter> painter;
  std::function<std::string()> notice;
  bool caretOn = true;

  // One painter serves both the widgets and the notice, so each list must be finished before the
  // next one begins. It takes the settings once, when it is first needed.
  UiPainter& paintOn(Vector2 screen) {
    if (!painter) painter = std::make_unique<UiPainter>(settings);
    painter->begin(screen);
    return *painter;
  }

  // Finds the pointer's record or starts a new one. The reference points into the vector, so it
  // ends when a record is added or erased.
  Pointer& pointer(int id) {
    for (auto& p : pointers)
      if (p.id == id) return p;
    pointers.push_back({});
    pointers.back().id = id;
    return pointers.back();
  }

  // Walks the tree depth first and appends to `widgets`, parents before children and siblings in
  // order, so later entries paint over earlier ones. Frame, alpha and the group flags are passed
  // down by value, which keeps a group's effect inside its own subtree.
  void visit(GameObject& o, const RectFrame& parent, float alpha, bool blocks, bool interactable, bool isRoot) {
    RectFrame frame = parent;
    Graphic* graphics[4];
    int graphicCount = 0;
    Selectable* found[4];
    int foundCount = 0;
    for (const auto& c : o.components()) {
      Component* p = c.get();
      if (p->destroyPending()) continue;
      const unsigned kind = kinds.of(*p);
      if (kind == 0) continue;
      if (kind & kRectTransform) {
        // The root keeps the frame canvasFrame() made for it. An object with no RectTransform
        // keeps its parent's frame.
        if (!isRoot) frame = parent.child(*static_cast<RectTransform*>(p));
      } else if (kind & kGraphic) {
        if (auto* g = static_cast<Graphic*>(p); g->enabled() && graphicCount < 4) graphics[graphicCount++] = g;
      } else if (kind & kCanvasGroup) {
        if (auto* group = static_cast<CanvasGroup*>(p); group->enabled()) {
          // Groups multiply: 0.5 inside 0.5 leaves 0.25. The two flags below can only be switched
          // off on the way down, never back on.
          alpha *= Mathf::clamp01(group->alpha);
          blocks = blocks && group->blocksRaycasts;
          interactable = interactable && group->interactable;
        }
      } else if (kind & kSelectable) {
        auto* s = static_cast<Selectable*>(p);
        if (!s->enabled()) continue;
        if (foundCount < 4) found[foundCount++] = s;
        // Before the children are laid out: they show the value.
        if (kind & kSlider) static_cast<Slider*>(s)->syncVisuals();
        if (kind & kInputField) static_cast<InputField*>(s)->syncVisuals(caretOn);
      }
    }
    // Queued after the component loop, so a RectTransform or CanvasGroup counts even when it
    // stands after the graphic in the component list.
    for (int i = 0; i < foundCount; ++i) selectables.push_back({found[i], interactable});
    for (int i = 0; i < graphicCount; ++i) widgets.push_back({graphics[i]->handle(), graphics[i], frame, alpha, blocks});
    const Transform* t = o.transform();
    for (int i = 0; i < t->childCount(); ++i) {
      GameObject* child = t->getChild(i)->gameObject();
      if (child->activeSelf() && !child->destroyPending()) visit(*child, frame, alpha, blocks, interactable, false);
    }
  }

  // The handle is compared before `graphic` is dereferenced; the order matters, as the object may
  // be gone since the layout.
  bool live(const Widget& w) const { return resolveHandle(w.handle) == w.graphic && w.graphic->isActiveAndEnabled(); }

  // Tests the last layout from the top-most widget down. Alpha is not looked at, so a fully
  // transparent widget still takes the pointer unless its raycastTarget or a group's
  // blocksRaycasts is off.
  GameObject* raycast(Vector2 p) const {
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
      if (it->blocksRaycasts && live(*it) && it->graphic->raycastTarget && it->frame.contains(p))
        return it->graphic->gameObject();
    return nullptr;
  }

  PointerEventData data(const Pointer& p, Vector2 delta, GameObject* hit) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.dragging = p.dragging;
    d.hovered = hit;
    d.pressed = p.press;
    return d;
  }

  // Sends Exit from the innermost object outwards and Enter from the outermost inwards, leaving
  // out ancestors common to both. Moving from button A to button B in one panel sends Exit to A
  // and Enter to B, and the panel hears nothing.
  void hover(Pointer& p, GameObject* hit, const PointerEventData& d) {
    if (p.hovered.get() == hit) return;
    const auto before = chainOf(p.hovered.get());
    const auto after = chainOf(hit);
    p.hovered = hit;
    for (const auto& o : before)
      if (!contains(after, o)) send(o.get(), PointerEventKind::Exit, d);
    for (auto it = after.rbegin(); it != after.rend(); ++it)
      if (!contains(before, *it)) send(it->get(), PointerEventKind::Enter, d);
  }

  void beginDrag(Pointer& p, PointerEventData& d) {
    // Set in both the record and the event data, since route() goes on using `d` for the Drag that
    // follows in the same step.
    p.dragging = d.dragging = true;
    send(p.drag.get(), PointerEventKind::BeginDrag, d);
    if (p.press && p.press != p.drag) {
      // The drag belongs to something else (a scrolling panel): the press is over, with no click.
      send(p.press.get(), PointerEventKind::Up, d);
      p.press.reset();
      p.eligibleForClick = false;
      d.pressed.reset();
    }
  }

  void release(Pointer& p, PointerEventData& d, const Ref<GameObject>& hit, bool canceled) {
    if (GameObject* press = p.press.get()) {
      send(press, PointerEventKind::Up, d);
      // `press` is read again because the Up handler may have destroyed it. The hit goes through
      // findHandler as it did at Down, so pressing a button's label and releasing on its
      // background is still a click. A drag by the pressed object itself does not cancel the
      // click.
      if (!canceled && p.eligibleForClick && p.press && findHandler(hit.get(), kPressEvents) == p.press.get())
        send(p.press.get(), PointerEventKind::Click, d);
    }
    if (p.dragging) send(p.drag.get(), PointerEventKind::EndDrag, d);
    // Cleared last, so the Up, Click and EndDrag handlers are called while the record still
    // describes the press.
    p.down = p.dragging = p.eligibleForClick = false;
    p.press.reset();
    p.drag.reset();
  }

  // Handlers may destroy objects, so the hit is held by a Ref and read again after each call.
  void route(const PointerEvent& e, int threshold) {
    Pointer& p = pointer(e.pointerId);
    const Vector2 delta{e.position.x - p.position.x, e.position.y - p.position.y};
    p.position = e.position;
    // A canceled pointer hits nothing, so it cannot click and leaves whatever it hovered.
    const Ref<GameObject> hit = e.action == PointerAction::Cancel ? nullptr : raycast(e.position);
    // Built before a Down replaces the press, so the release of a forgotten press still reports
    // the old object.
    PointerEventData d = data(p, delta, hit.get());
    switch (e.action) {
      case PointerAction::Down: {
        hover(p, hit.get(), d);
        if (p.down) release(p, d, hit, true);  // a second down without an up: start over
        GameObject* press = findHandler(hit.get(), kPressEvents);
        // A press anywhere but on the focused field's own object, empty space included, ends the
        // typing.
        if (InputField* f = focused.get(); f && (!press || press != f->gameObject())) f->deactivate();
        p.down = true;
        p.pressPosition = e.position;
        p.press = press;
        p.drag = findHandler(hit.get(), kDragEvents);
        p.eligibleForClick = press != nullptr;
        // Built anew, now that the press and its position have changed.
        d = data(p, delta, hit.get());
        if (GameObject* target = p.press.get()) {
          // Recorded before Down is sent, so a handler asking for lastPressed() sees its own
          // press. A press that no handler accepts still gets its Down.
          if (anyHandler(*target, kPressEvents, &PointerHandler::acceptsPress)) lastPressed = target;
          send(target, PointerEventKind::Down, d);
        }
        if (GameObject* drag = p.drag.get(); drag && anyHandler(*drag, kDragEvents, &PointerHandler::dragsWithoutThreshold))
          beginDrag(p, d);
        break;
      }
      case PointerAction::Move:
        hover(p, hit.get(), d);
        if (!p.down) break;
        if (!p.dragging && p.drag) {
          const float dx = p.position.x - p.pressPosition.x, dy = p.position.y - p.pressPosition.y;
          // Squares are compared to spare the root: with threshold 10, a move of (6, 8) gives 100
          // >= 100 and drags. With threshold 0 the first Move drags.
          if (dx * dx + dy * dy >= float(threshold) * float(threshold)) beginDrag(p, d);
        }
        if (p.dragging) send(p.drag.get(), PointerEventKind::Drag, d);
        break;
      case PointerAction::Up:
      case PointerAction::Cancel: {
        if (p.down) release(p, d, hit, e.action == PointerAction::Cancel);
        const bool finger = e.pointerId != 0 || e.action == PointerAction::Cancel;
        hover(p, finger ? nullptr : hit.get(), d);  // a finger leaves the screen; the mouse stays
        if (finger) {
          const int id = e.pointerId;
          // Pointer 0 keeps its record between presses unless it is canceled; other ids are
          // dropped. `p` must not be used after this.
          std::erase_if(pointers, [id](const Pointer& x) { return x.id == id; });
        }
        break;
      }
    }
  }
};

UiSystem::UiSystem(UiSettings settings) : state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
  if (Engine::currentOrNull()) {  // a scene built before the service was added
    for (Canvas* c : findObjectsOfType<Canvas>()) addCanvas(*c);
    state_->eventSystem = findObjectOfType<EventSystem>();
  }
}

// Defined here because State is incomplete in the header and unique_ptr needs the whole type to
// delete it.
UiSystem::~UiSystem() = default;

int UiSystem::dragThreshold() const {
  // An enabled EventSystem wins even at its default of 10, so setDragThreshold() only shows while
  // there is none.
  if (EventSystem* es = state_->eventSystem.get(); es && es->isActiveAndEnabled()) return es->pixelDragThreshold;
  return state_->settings.dragThreshold;
}

void UiSystem::setDragThreshold(int pixels) { state_->settings.dragThreshold = std::max(0, pixels); }
Ref<GameObject> UiSystem::lastPressed() const { return state_->lastPressed; }
GameObject* UiSystem::raycast(Vector2 p) const { return state_->raycast(p); }
Ref<InputField> UiSystem::focusedField() const { return state_->focused; }

// Adding a canvas twice has no effect. The order of adding is kept, and layout() uses it to break
// ties.
void UiSystem::addCanvas(Canvas& canvas) {
  Ref<Canvas> ref(&canvas);
  if (std::find(state_->canvases.begin(), state_->canvases.end(), ref) == state_->canvases.end())
    state_->canvases.push_back(ref);
}

void UiSystem::removeCanvas(Canvas& canvas) {
  Ref<Canvas> ref(&canvas);
  std::erase_if(state_->canvases, [&](const Ref<Canvas>& c) { return c == ref || !c; });
}

void UiSystem::setEventSystem(EventSystem& eventSystem) { state_->eventSystem = &eventSystem; }

void UiSystem::setFocusedField(InputField* field) {
  InputField* before = state_->focused.get();
  // Stored before the old field is deactivated, so focusedField() already gives the new one during
  // that call.
  state_->focused = field;
  if (before && before != field) before->deactivate();
}

void UiSystem::layout() {
  State& s = *state_;
  s.widgets.clear();
  s.selectables.clear();
  // The caret is on for the first half of each second: at 12.3 it shows, at 12.7 it does not.
  if (Engine* engine = Engine::currentOrNull())
    s.caretOn = std::fmod(engine->time().unscaledTime(), 1.0f) < 0.5f;
  // Dead canvases go first; the loop below uses ref.get() without a null test.
  std::erase_if(s.canvases, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> order;
  for (const auto& ref : s.canvases) {
    Canvas* c = ref.get();
    // A canvas nested under another enabled one is left out, as visit() reaches it from the outer
    // canvas and would otherwise list its widgets twice.
    if (c->isActiveAndEnabled() && rootCanvasObject(*c->gameObject()) == c->gameObject()) order.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder stay in the order they were added.
  std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const Vector2 screen = screenSize();
  for (Canvas* c : order) s.visit(*c->gameObject(), canvasFrame(*c->gameObject(), screen), 1.0f, true, true, true);
}

UiDrawList UiSystem::buildDrawList() {
  layout();
  State& s = *state_;
  // Done before painting, which reads each graphic's stateTint().
  for (const auto& [ref, groupsAllow] : s.selectables)
    if (Selectable* sel = ref.get()) sel->tint(sel->stateFor(groupsAllow && sel->interactable));
  UiPainter& painter = s.paintOn(screenSize());
  for (const auto& w : s.widgets) {
    if (!s.live(w) || w.alpha <= 0) continue;
    Color tint = w.graphic->color * w.graphic->stateTint();
    // The groups' alpha comes on top of the widget's own: 0.8 under a group of 0.5 paints at 0.4
    // when the state tint is opaque.
    tint.a *= w.alpha;
    w.graphic->paint(painter, w.frame, tint);
  }
  return painter.finish();
}

void UiSystem::setNotice(std::function<std::string()> source) { state_->notice = std::move(source); }

UiDrawList UiSystem::buildNoticeList(std::string_view text) {
  // Laid out on a 720-unit-high screen, like the game's own canvases.
  const Vector2 screen = screenSize();
  RectFrame frame;
  // On a 1920x1080 screen the scale is 1.5, the width 1280 units and the 28-unit band 42 pixels
  // high. The test keeps a screen of no height from giving scale 0, by which the width is divided.
  frame.scale = screen.y > 0 ? screen.y / 720 : 1;
  frame.local = {0, 0, screen.x / frame.scale, 720};
  // Thin and see-through: the game's own readouts along the top stay readable beneath.
  const Rect band{0, 720 - 28, frame.local.width, 28};
  UiPainter& painter = state_->paintOn(screen);
  painter.rect(frame, band, Color{0.05f, 0.05f, 0.07f, 0.75f});
  painter.text(frame, band, text, 18, Color::white(), TextAnchor::MiddleCenter, true, false);
  return painter.finish();
}

void UiSystem::pollInput() {
  InputSystem* input = inputSystem();
  if (input) input->update();
  // After the input update, which the screen size comes from, and before routing, so every event
  // of the frame meets the same layout. It runs without an input too, which keeps raycast()
  // working.
  layout();
  if (!input) return;
  const int threshold = dragThreshold();
  for (const PointerEvent& e : input->pointerEvents()) state_->route(e, threshold);
  // Read after routing, so a press in this very frame decides which field gets the typing.
  if (InputField* f = state_->focused.get(); f && f->isFocused()) {
    f->applyEdits(input->textEdits());
    // The layout above synced the field before these edits came in.
    f->syncVisuals(state_->caretOn);
  }
}

void UiSystem::drawWidgets() {
  if (detail::rendererPresent()) detail::submitWidgets(buildDrawList());
  // The source is not even called unless a real backend draws.
  if (!state_->notice || !detail::rendererDraws()) return;
  if (const std::string text = state_->notice(); !text.empty()) detail::submitWidgets(buildNoticeList(text));
}

// Forgets presses, drags, hovers and focus without sending Up, EndDrag or Exit. The last pressed
// widget and the canvas list stay.
void UiSystem::sceneSwitched() {
  state_->pointers.clear();
  state_->focused.reset();
}

Ref<GameObject> EventSystem::lastPressed() const {
  Engine* engine = Engine::currentOrNull();
  UiSystem* ui = engine ? engine->service<UiSystem>() : nullptr;
  return ui ? ui->lastPressed() : Ref<GameObject>{};
}

// The EventSystem enabled last is the one in use. One enabled before the service existed is found
// by UiSystem's constructor.
void EventSystem::onEnable() {
  if (Engine* engine = Engine::currentOrNull())
    if (UiSystem* ui = engine->service<UiSystem>()) ui->setEventSystem(*this);
}

void declareUiSettings(SettingsSchema& schema) {
  // The defaults come from UiSettings itself, so the schema and a plainly built UiSystem agree.
  const UiSettings defaults;
  schema.declareInt("ui", "drag_threshold", defaults.dragThreshold, 0, 1000,
                    "pixels a pointer moves from its press before it drags");
  schema.declare("ui", "font", defaults.fontPath, "widget text font (TrueType)");
  schema.declare("ui", "bold_font", defaults.boldFontPath, "widget heading font (TrueType)");
}

UiSettings uiSettingsFrom(const Settings& settings) {
  UiSettings s;
  s.dragThreshold = int(std::max<std::int64_t>(0, settings.getInt("ui.drag_threshold")));
  s.fontPath = settings.getString("ui.font");
  s.boldFontPath = settings.getString("ui.bold_font");
  return s;
}

// The order of the tests is the rule: a button that also has an Image is a Button, and Image and
// Text count only when no control is found.
WidgetKind widgetKind(const GameObject& o) {
  if (o.getComponent<Button>()) return WidgetKind::Button;
  if (o.getComponent<Slider>()) return WidgetKind::Slider;
  if (o.getComponent<InputField>()) return WidgetKind::InputField;
  if (o.getComponent<EventTrigger>()) return WidgetKind::EventTrigger;
  if (o.getComponent<Image>()) return WidgetKind::Image;
  if (o.getComponent<Text>()) return WidgetKind::Text;
  return WidgetKind::None;
}

std::string_view widgetKindName(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::None: return "none";
    case WidgetKind::Button: return "Button";
    case WidgetKind::Slider: return "Slider";
    case WidgetKind::InputField: return "InputField";
    case WidgetKind::EventTrigger: return "EventTrigger";
    case WidgetKind::Image: return "Image";
    case WidgetKind::Text: return "Text";
  }
  // Reached only by a value outside the enum.
  return "none";
}

std::optional<RectFrame> screenFrameOf(const GameObject& object) {
  if (!object.activeInHierarchy()) return std::nullopt;
  const GameObject* root = rootCanvasObject(object);
  // rootCanvasObject() asks only whether the canvas is enabled, so activity is tested here.
  if (!root || !root->getComponent<Canvas>()->isActiveAndEnabled()) return std::nullopt;
  std::vector<const GameObject*> path;
  for (const GameObject* o = &object; o != root; o = o->parentObject()) path.push_back(o);
  // Repeats visit()'s steps for a single path: the canvas frame, then each RectTransform from
  // below the root down to the object. It works from the current transforms and not from the last
  // layout.
  RectFrame frame = canvasFrame(*root, screenSize());
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if (auto* rt = (*it)->getComponent<RectTransform>()) frame = frame.child(*rt);
  return frame;
}

std::optional<Rect> screenRectOf(const GameObject& object) {
  auto frame = screenFrameOf(object);
  if (!frame) return std::nullopt;
  return frame->screenBounds();
}

VELKARO_REGISTER(EventSystem) {
  r.field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

}  // namespace engine
