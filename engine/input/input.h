// Input: what game code reads about the player's keys, pointer, touches, tilt and axes this frame,
// from the current engine's InputSystem (input_system.h has the conventions: origin bottom left,
// pointer 0 is the mouse, axes -1..1, tilt about (0, 0, -1) lying flat). Without an InputSystem
// nothing is pressed and the device lies flat.
#pragma once

#include <string_view>

#include "engine/input/input_system.h"

namespace engine {

struct Input {
  static bool getKey(KeyCode key);
  static bool getKeyDown(KeyCode key);
  static bool getKeyUp(KeyCode key);
  // By name ("Space", "Left Shift"); an unknown name logs once and reads false.
  static bool getKey(std::string_view name);
  static bool getKeyDown(std::string_view name);
  static bool getKeyUp(std::string_view name);
  // Escape, or the gamepad's B button, went down this frame.
  static bool backPressed();
  // 0 left, 1 right, 2 middle.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static Vector2 mousePosition();
  static int touchCount();
  static Touch getTouch(int index);  // index 0..touchCount()-1
  static Vector3 acceleration();
  static float getAxis(std::string_view name);
  static std::string_view inputString();
};

}  // namespace engine
