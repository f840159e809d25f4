// Slider: a value between minValue and maxValue (0..1 by default), whole numbers if asked, set by
// pressing or dragging anywhere on its track; a drag that starts on the handle keeps the handle
// under the finger instead of jumping. Values are clamped to the range; onValueChanged hears each
// change with the new value. The fill rect stretches from the start to the value and the handle
// rect sits at the value, along the direction (left to right by default); the track is the
// handle's parent rect, else the fill's parent, else the slider's own.
#pragma once

#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_events.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
  VELKARO_COMPONENT(Slider)
public:
  Slider() = default;
  float minValue = 0;
  float maxValue = 1;
  float value = 0;  // written directly (scene data, scripts) it is clamped at the next layout, unheard
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  FloatEvent onValueChanged;

  void setValue(float v);  // clamps, rounds, and tells onValueChanged when it changed
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);
  // Clamps the value and moves the fill and handle to it; the widget system calls it each layout.
  void syncVisuals();

  PointerEventMask handledPointerEvents() const override;
  bool dragsWithoutThreshold() const override { return true; }
  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;

private:
  float clamped(float v) const;
  void setFromPointer(Vector2 screenPosition);
  float grabOffset_ = 0;  // handle centre minus the press, along the track (0..1)
};

}  // namespace engine
