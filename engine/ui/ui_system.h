// UiSystem: the widget service. Each frame, after input is polled, it lays out every active
// canvas and routes the frame's pointer steps (input_system.h: mouse and fingers, each its own
// pointer) to the widgets: down, up, click, drag and enter/exit go to the top-most raycast target
// under the pointer (pointer_events.h has the routing), then the focused input field takes the
// frame's typing. In the widgets phase it draws every active canvas in sort order with Dear
// ImGui's draw lists and hands them to the Renderer (without one, nothing is drawn).
//
// - A click is a press and release over the same widget. A pointer that moves dragThreshold
//   pixels (10 by default; the [ui] drag_threshold setting, or the scene's EventSystem) from
//   where it went down starts a drag; a drag taken by another object than the press cancels the
//   press's click.
// - lastPressed() is the widget that took the last press and accepted it (interactable); presses
//   on nothing or on disabled widgets leave it as it was.
// - Raycasts see the widgets as laid out at the start of the frame's routing.
//
// Add the InputSystem before or after it; it asks the input for this frame's states first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/math/rect.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class GameObject;
class InputField;
class Settings;
class SettingsSchema;

struct UiSettings {
  int dragThreshold = 10;  // pixels
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// [ui] drag_threshold = 10 (0..1000), font = ".../DejaVuSans.ttf", bold_font = ".../DejaVuSans-Bold.ttf";
// a font file that is missing or fails the font check (font_check.h) draws in the built-in font.
void declareUiSettings(SettingsSchema& schema);
UiSettings uiSettingsFrom(const Settings& settings);

// The scene's face of the event system: its drag threshold and the widget pressed last.
class EventSystem final : public Behaviour {
  VELKARO_COMPONENT(EventSystem)
public:
  EventSystem() = default;
  int pixelDragThreshold = 10;
  Ref<GameObject> lastPressed() const;

protected:
  void onEnable() override;
};

class UiSystem final : public EngineSystem {
public:
  explicit UiSystem(UiSettings settings = {});
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The enabled EventSystem's threshold when the scene has one, else the setting.
  int dragThreshold() const;
  void setDragThreshold(int pixels);
  Ref<GameObject> lastPressed() const;
  // The top-most raycast target under a screen point, as laid out last; null over nothing.
  GameObject* raycast(Vector2 screenPosition) const;
  Ref<InputField> focusedField() const;

  // What the frame does, for tests and benchmarks.
  void layout();
  UiDrawList buildDrawList();  // lays out first; builds the font atlas the first time

  // A line the engine itself shows the player over every canvas, on a band along the top,
  // for as long as `source` returns a text ("Progress is not being saved"). It is no widget:
  // it takes no pointer and no script or game code sees it. Only a drawing renderer shows it
  // (the null one of headless runs draws nothing).
  void setNotice(std::function<std::string()> source);
  UiDrawList buildNoticeList(std::string_view text);

  void pollInput() override;
  void drawWidgets() override;
  void sceneSwitched() override;

  // Components report themselves here.
  void addCanvas(Canvas& canvas);
  void removeCanvas(Canvas& canvas);
  void setEventSystem(EventSystem& eventSystem);
  void setFocusedField(InputField* field);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// What kind of widget an object is, by its most specific component (for automation steps).
enum class WidgetKind { None, Button, Slider, InputField, EventTrigger, Image, Text };
WidgetKind widgetKind(const GameObject& object);
std::string_view widgetKindName(WidgetKind kind);

// Where an object's rect is on screen now (pixels, origin bottom left), as the pointer sees it;
// nullopt when it is inactive or not under a canvas. The upright box around a turned rect.
std::optional<RectFrame> screenFrameOf(const GameObject& object);
std::optional<Rect> screenRectOf(const GameObject& object);

}  // namespace engine
