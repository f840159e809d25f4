// Key codes: the keyboard keys, mouse buttons and gamepad buttons the game can ask about, each with
// the name scripts and settings use. Keyboard names are SDL's key names ("W", "Up", "Left",
// "Space", "Return", "Escape", "Left Shift", "Keypad Enter"); mouse buttons are "Mouse Left",
// "Mouse Right", "Mouse Middle"; gamepad buttons "Gamepad A", "Gamepad Start", "Gamepad Dpad Up"...
// Names match without regard to letter case ("w" is "W").
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// X(enumerator, name)
#define VELKARO_KEY_CODES(X)                                                                       \
  X(A, "A") X(B, "B") X(C, "C") X(D, "D") X(E, "E") X(F, "F") X(G, "G") X(H, "H") X(I, "I")        \
  X(J, "J") X(K, "K") X(L, "L") X(M, "M") X(N, "N") X(O, "O") X(P, "P") X(Q, "Q") X(R, "R")        \
  X(S, "S") X(T, "T") X(U, "U") X(V, "V") X(W, "W") X(X, "X") X(Y, "Y") X(Z, "Z")                  \
  X(Alpha0, "0") X(Alpha1, "1") X(Alpha2, "2") X(Alpha3, "3") X(Alpha4, "4") X(Alpha5, "5")        \
  X(Alpha6, "6") X(Alpha7, "7") X(Alpha8, "8") X(Alpha9, "9")                                      \
  X(F1, "F1") X(F2, "F2") X(F3, "F3") X(F4, "F4") X(F5, "F5") X(F6, "F6") X(F7, "F7") X(F8, "F8")  \
  X(F9, "F9") X(F10, "F10") X(F11, "F11") X(F12, "F12")                                            \
  X(Space, "Space") X(Return, "Return") X(Escape, "Escape") X(Backspace, "Backspace")              \
  X(Tab, "Tab") X(Delete, "Delete") X(Insert, "Insert") X(Home, "Home") X(End, "End")              \
  X(PageUp, "PageUp") X(PageDown, "PageDown")                                                      \
  X(UpArrow, "Up") X(DownArrow, "Down") X(LeftArrow, "Left") X(RightArrow, "Right")                \
  X(LeftShift, "Left Shift") X(RightShift, "Right Shift") X(LeftControl, "Left Ctrl")              \
  X(RightControl, "Right Ctrl") X(LeftAlt, "Left Alt") X(RightAlt, "Right Alt")                    \
  X(Minus, "-") X(Equals, "=") X(Comma, ",") X(Period, ".") X(Slash, "/")                          \
  X(KeypadEnter, "Keypad Enter") X(KeypadPlus, "Keypad +") X(KeypadMinus, "Keypad -")              \
  X(Mouse0, "Mouse Left") X(Mouse1, "Mouse Right") X(Mouse2, "Mouse Middle")                       \
  X(GamepadA, "Gamepad A") X(GamepadB, "Gamepad B") X(GamepadX, "Gamepad X")                       \
  X(GamepadY, "Gamepad Y") X(GamepadBack, "Gamepad Back") X(GamepadGuide, "Gamepad Guide")         \
  X(GamepadStart, "Gamepad Start") X(GamepadLeftStick, "Gamepad Left Stick")                       \
  X(GamepadRightStick, "Gamepad Right Stick") X(GamepadLeftShoulder, "Gamepad Left Shoulder")      \
  X(GamepadRightShoulder, "Gamepad Right Shoulder") X(GamepadDpadUp, "Gamepad Dpad Up")            \
  X(GamepadDpadDown, "Gamepad Dpad Down") X(GamepadDpadLeft, "Gamepad Dpad Left")                  \
  X(GamepadDpadRight, "Gamepad Dpad Right")

enum class KeyCode : int {
#define VELKARO_KEY_ENUM(name, text) name,
  VELKARO_KEY_CODES(VELKARO_KEY_ENUM)
#undef VELKARO_KEY_ENUM
};

inline constexpr int kKeyCodeCount = int(KeyCode::GamepadDpadRight) + 1;

// The key a name stands for; nullopt for a name we do not know (scripts treat that as an error).
std::optional<KeyCode> keyFromName(std::string_view name);
std::string_view keyName(KeyCode key);

}  // namespace engine
