// Pointer events for widgets: what the event system tells a handler, and the face a component
// implements to hear them. A pointer is the mouse (id 0) or a finger (1 and up); positions are
// screen pixels, origin bottom left.
//
// Routing: the top-most raycast target under the pointer is hit; each event goes to the nearest
// object at or above it with a component that handles that event, and to every such component on
// that object. Enter and exit go to every object of the hit chain that handles them.
#pragma once

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;          // since the pointer's last event
  Vector2 pressPosition;  // where it went down
  bool dragging = false;
  Ref<GameObject> hovered;  // the object hit under the pointer now
  Ref<GameObject> pressed;  // what took the pointer down
};

enum class PointerEventKind : std::uint32_t {
  Enter = 1 << 0, Exit = 1 << 1, Down = 1 << 2, Up = 1 << 3,
  Click = 1 << 4, BeginDrag = 1 << 5, Drag = 1 << 6, EndDrag = 1 << 7,
};
using PointerEventMask = std::uint32_t;
constexpr PointerEventMask operator|(PointerEventKind a, PointerEventKind b) {
  return PointerEventMask(a) | PointerEventMask(b);
}
constexpr PointerEventMask operator|(PointerEventMask a, PointerEventKind b) { return a | PointerEventMask(b); }
constexpr bool handles(PointerEventMask mask, PointerEventKind kind) { return (mask & PointerEventMask(kind)) != 0; }

// Mixed into a component (next to Component or Behaviour) that hears pointer events.
class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  virtual PointerEventMask handledPointerEvents() const = 0;
  // A drag starts at once on the press, without waiting for the drag threshold (sliders).
  virtual bool dragsWithoutThreshold() const { return false; }
  // Whether a press taken here counts as "the widget pressed last" (not for disabled widgets).
  virtual bool acceptsPress() const { return true; }

  virtual void onPointerEnter(const PointerEventData&) {}
  virtual void onPointerExit(const PointerEventData&) {}
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
  virtual void onPointerClick(const PointerEventData&) {}
  virtual void onBeginDrag(const PointerEventData&) {}
  virtual void onDrag(const PointerEventData&) {}
  virtual void onEndDrag(const PointerEventData&) {}
};

}  // namespace engine
