// EventTrigger: pointer events of its object as bindings set in scene data (a Callbacks list per
// event) and as handlers a component registers at run time with the event's data (the nitro
// button, the pedals and the steering wheel). It hears only the events that have a binding or a
// handler, so a trigger for enter and exit alone leaves presses to the widgets above it.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_events.h"

namespace engine {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, PointerEnter, PointerExit, BeginDrag, Drag, EndDrag };

class EventTrigger final : public Behaviour, public PointerHandler {
  VELKARO_COMPONENT(EventTrigger)
public:
  EventTrigger() = default;
  // A copy keeps the scene-data bindings; run-time handlers belong to the components that added them.
  EventTrigger(const EventTrigger& other);
  using Handler = std::function<void(const PointerEventData&)>;

  Callbacks& bindings(EventTriggerType type) { return entries_[std::size_t(type)].bindings; }
  void addHandler(EventTriggerType type, Handler handler);
  void removeAllHandlers();

  PointerEventMask handledPointerEvents() const override;
  void onPointerEnter(const PointerEventData& e) override { fire(EventTriggerType::PointerEnter, e); }
  void onPointerExit(const PointerEventData& e) override { fire(EventTriggerType::PointerExit, e); }
  void onPointerDown(const PointerEventData& e) override { fire(EventTriggerType::PointerDown, e); }
  void onPointerUp(const PointerEventData& e) override { fire(EventTriggerType::PointerUp, e); }
  void onPointerClick(const PointerEventData& e) override { fire(EventTriggerType::PointerClick, e); }
  void onBeginDrag(const PointerEventData& e) override { fire(EventTriggerType::BeginDrag, e); }
  void onDrag(const PointerEventData& e) override { fire(EventTriggerType::Drag, e); }
  void onEndDrag(const PointerEventData& e) override { fire(EventTriggerType::EndDrag, e); }

private:
  struct Entry {
    Callbacks bindings;
    std::vector<Handler> handlers;
  };
  void fire(EventTriggerType type, const PointerEventData& e) const;
  std::array<Entry, 8> entries_;
};

}  // namespace engine
