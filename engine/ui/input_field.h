// InputField: a line of text the player types. A click focuses it (one field at a time); while
// focused it takes the typed text and backspaces, and Return or a press elsewhere ends the edit:
// onEndEdit then hears the text. characterLimit caps the length in characters (0: none). The
// field shows its text through textComponent (with a blinking caret while focused) and shows the
// placeholder graphic while the text is empty and the field not focused.
#pragma once

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_events.h"

namespace engine {

class InputField final : public Selectable {
  VELKARO_COMPONENT(InputField)
public:
  InputField() = default;
  std::string text;
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  StringEvent onEndEdit;

  bool isFocused() const { return focused_; }
  void activate();    // focus it (ending another field's edit)
  void deactivate();  // end the edit: onEndEdit hears the text
  // The widget system hands a focused field this frame's typing, and refreshes what it shows.
  void applyEdits(const std::vector<TextEdit>& edits);
  void syncVisuals(bool caretOn);

  PointerEventMask handledPointerEvents() const override;
  void onPointerClick(const PointerEventData&) override;

protected:
  void onDisable() override;

private:
  bool focused_ = false;
};

}  // namespace engine
