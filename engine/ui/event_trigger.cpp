/*
 * Keeps two lists per pointer event, scene-data bindings and run-time handlers, and runs both when
 * the event arrives. The event mask is worked out from the lists on each call, so adding or
 * clearing handlers changes what the trigger asks to hear.
 */
#include "engine/ui/event_trigger.h"

namespace engine {

namespace {
// Indexed by EventTriggerType, so the order must follow that enum and not the bits of
// PointerEventKind.
constexpr PointerEventKind kKinds[] = {
    PointerEventKind::Down,  PointerEventKind::Up,        PointerEventKind::Click, PointerEventKind::Enter,
    PointerEventKind::Exit,  PointerEventKind::BeginDrag, PointerEventKind::Drag,  PointerEventKind::EndDrag,
};
}  // namespace

EventTrigger::EventTrigger(const EventTrigger& other) : Behaviour(other), PointerHandler(other) {
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].bindings = other.entries_[i].bindings;
}

void EventTrigger::addHandler(EventTriggerType type, Handler handler) {
  entries_[std::size_t(type)].handlers.push_back(std::move(handler));
}

void EventTrigger::removeAllHandlers() {
  for (Entry& e : entries_) e.handlers.clear();
}

PointerEventMask EventTrigger::handledPointerEvents() const {
  PointerEventMask mask = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].bindings.empty() || !entries_[i].handlers.empty()) mask |= PointerEventMask(kKinds[i]);
  return mask;
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& e) const {
  const Entry& entry = entries_[std::size_t(type)];
  // Copied before the bindings run, so handlers added or cleared during this event count from the
  // next one.
  auto handlers = entry.handlers;  // a handler may add handlers
  entry.bindings.invoke();
  for (const Handler& h : handlers) h(e);
}

}  // namespace engine
