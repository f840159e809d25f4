/*
 * Counts the pointers over and pressing a widget and turns the counts, together with the
 * interactable flags, into a state and its tint. The pointer handlers change only the counts; the
 * colour changes when tint() runs. Button adds the click to the handled events and runs onClick
 * through press().
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

// Leaves the pointer counts at zero, so a copy taken during a press does not start out pressed.
Selectable::Selectable(const Selectable& other)
    : Behaviour(other), PointerHandler(other), interactable(other.interactable), colors(other.colors),
      targetGraphic(other.targetGraphic) {}

bool Selectable::isInteractable() const {
  if (!interactable) return false;
  // The walk starts at the widget's own object, so a group beside it counts too; disabled groups
  // are skipped.
  for (const GameObject* o = gameObject(); o; o = o->parentObject())
    for (CanvasGroup* group : o->getComponents<CanvasGroup>())
      if (group->enabled() && !group->interactable) return false;
  return true;
}

SelectionState Selectable::stateFor(bool interactableNow) const {
  if (!interactableNow) return SelectionState::Disabled;
  // Needs both counts: a held pointer that slides off gives Normal, and sliding back gives Pressed
  // without a new press.
  if (pressing_ > 0 && hovering_ > 0) return SelectionState::Pressed;
  if (hovering_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::tint(SelectionState state) {
  Graphic* g = graphic();
  if (!g) return;
  switch (state) {
    case SelectionState::Normal: g->setStateTint(colors.normal); break;
    case SelectionState::Highlighted: g->setStateTint(colors.highlighted); break;
    case SelectionState::Pressed: g->setStateTint(colors.pressed); break;
    case SelectionState::Disabled: g->setStateTint(colors.disabled); break;
  }
}

PointerEventMask Selectable::handledPointerEvents() const {
  return PointerEventKind::Enter | PointerEventKind::Exit | PointerEventKind::Down | PointerEventKind::Up;
}

void Selectable::onPointerEnter(const PointerEventData&) { ++hovering_; }
// Held at zero because onDisable may have cleared the count before this exit; -1 would cancel the
// next enter.
void Selectable::onPointerExit(const PointerEventData&) { hovering_ = hovering_ > 0 ? hovering_ - 1 : 0; }
void Selectable::onPointerDown(const PointerEventData&) { ++pressing_; }
void Selectable::onPointerUp(const PointerEventData&) { pressing_ = pressing_ > 0 ? pressing_ - 1 : 0; }

void Selectable::onDisable() {
  hovering_ = pressing_ = 0;
  refreshTint();
}

void Button::press() {
  // Checked here as well because the registered Press operation arrives without a pointer event.
  if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

PointerEventMask Button::handledPointerEvents() const {
  return Selectable::handledPointerEvents() | PointerEventKind::Click;
}

VELKARO_REGISTER(Button) {
  r.field("interactable", static_cast<bool Button::*>(&Button::interactable));
  r.op("Press", &Button::press);
}

}  // namespace engine
