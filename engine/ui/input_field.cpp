/*
 * Holds a field's text and focus. activate and deactivate change the focus together with the
 * widget and input systems, applyEdits changes the text only while focused, and syncVisuals copies
 * it to the shown graphics. Inserts and backspaces do not refresh the display themselves, so
 * syncVisuals has to follow them.
 */
#include "engine/ui/input_field.h"

#include "engine/core/registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
template <class T>
T* service() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<T>() : nullptr;
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx; skipping them lets a
// two-byte é count as one character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += !continuationByte(c);
  return n;
}
}  // namespace

void InputField::activate() {
  if (focused_ || !isActiveAndEnabled() || !isInteractable()) return;
  focused_ = true;
  if (auto* ui = service<UiSystem>()) ui->setFocusedField(this);
  // Comes after the focus change: if that ends another field's edit, its deactivate switches text
  // input off.
  if (auto* input = service<InputSystem>()) input->setTextInputActive(true);
  syncVisuals(true);
}

void InputField::deactivate() {
  if (!focused_) return;
  // Cleared before any call, so a nested deactivate returns at once and does not invoke onEndEdit
  // again.
  focused_ = false;
  if (auto* ui = service<UiSystem>(); ui && ui->focusedField().get() == this) ui->setFocusedField(nullptr);
  if (auto* input = service<InputSystem>()) input->setTextInputActive(false);
  syncVisuals(false);
  onEndEdit.invoke(text);
}

void InputField::applyEdits(const std::vector<TextEdit>& edits) {
  for (const TextEdit& edit : edits) {
    // Edits left over once the focus is gone, such as typing after a Submit, are dropped.
    if (!focused_) return;
    switch (edit.kind) {
      case TextEditKind::Insert:
        for (std::size_t i = 0; i < edit.text.size();) {
          std::size_t next = i + 1;
          while (next < edit.text.size() && continuationByte(edit.text[next])) ++next;
          // With a limit of 3 and "ab" present, inserting "cde" adds only "c" and drops the rest.
          if (characterLimit > 0 && characters(text) >= std::size_t(characterLimit)) break;
          text.append(edit.text, i, next - i);
          i = next;
        }
        break;
      case TextEditKind::Backspace:
        while (!text.empty() && continuationByte(text.back())) text.pop_back();
        if (!text.empty()) text.pop_back();
        break;
      case TextEditKind::Submit: deactivate(); break;
    }
  }
}

void InputField::syncVisuals(bool caretOn) {
  // The caret goes only into the shown copy, so text and onEndEdit stay free of it.
  if (Text* shown = textComponent.get()) shown->text = focused_ && caretOn ? text + "|" : text;
  if (Graphic* hint = placeholder.get()) {
    const bool show = text.empty() && !focused_;
    if (hint->enabled() != show) hint->setEnabled(show);
  }
}

PointerEventMask InputField::handledPointerEvents() const {
  return Selectable::handledPointerEvents() | PointerEventKind::Click;
}

void InputField::onPointerClick(const PointerEventData&) { activate(); }

void InputField::onDisable() {
  deactivate();
  Selectable::onDisable();
}

VELKARO_REGISTER(InputField) {
  r.field("text", &InputField::text);
  r.field("characterLimit", &InputField::characterLimit);
  r.field("interactable", static_cast<bool InputField::*>(&InputField::interactable));
  r.op("ActivateInputField", &InputField::activate);
  r.op("DeactivateInputField", &InputField::deactivate);
}

}  // namespace engine
