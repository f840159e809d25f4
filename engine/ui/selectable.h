// Selectable: a widget the player presses (Button, Slider, InputField). It is interactable when
// its own flag and every canvas group above it allow; a widget that is not still takes the
// pointer (it is hit and blocks what is beneath) but does nothing. Its state tints its target
// graphic (the Graphic on its own object unless set): normal, highlighted (hovered), pressed,
// disabled (half-transparent grey, so a locked button reads as locked).
//
// Button: its click bindings (onClick, set in scene data) run when a press is released over it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/math/color.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.92f, 0.92f, 0.92f, 1};
  Color pressed{0.72f, 0.72f, 0.72f, 1};
  Color disabled{0.55f, 0.55f, 0.55f, 0.5f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Behaviour, public PointerHandler {
public:
  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool isInteractable() const;
  SelectionState state() const { return stateFor(isInteractable()); }
  // The state when its interactability (own flag and groups) is already known.
  SelectionState stateFor(bool interactableNow) const;
  // Puts the state's tint on the target graphic; the widget system does it each frame.
  void refreshTint() { tint(state()); }
  void tint(SelectionState state);

  PointerEventMask handledPointerEvents() const override;
  bool acceptsPress() const override { return isInteractable(); }
  void onPointerEnter(const PointerEventData&) override;
  void onPointerExit(const PointerEventData&) override;
  void onPointerDown(const PointerEventData&) override;
  void onPointerUp(const PointerEventData&) override;

protected:
  Selectable() = default;
  Selectable(const Selectable& other);
  void onDisable() override;
  Graphic* graphic() const;

private:
  int hovering_ = 0;  // pointers over it
  int pressing_ = 0;  // pointers holding it down
};

class Button final : public Selectable {
  VELKARO_COMPONENT(Button)
public:
  Button() = default;
  Callbacks onClick;

  // Runs the click bindings when interactable (what a click does).
  void press();

  PointerEventMask handledPointerEvents() const override;
  void onPointerClick(const PointerEventData&) override { press(); }
};

}  // namespace engine
