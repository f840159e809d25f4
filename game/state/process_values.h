// The process-wide values: class-wide members that carry choices from one scene to the next (the
// chosen mode, track and car) and the single instances of a race scene. They are never saved; a
// new launch starts every one at its initial value. Each is one declaration in its owner class
// that defines it, registers it by name ("ButtonsScript.Levels") and enrols it in the reset:
//
//   class ButtonsScript : public engine::Behaviour {
//     VELKARO_PROCESS_VALUE(ButtonsScript, int, Levels, 0);  // track index within the mode
//
// and owners read and write it as the plain member it is (ButtonsScript::Levels = 3).
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/registry.h"

namespace game {

// Puts every process-wide value back to its initial value, as a new process starts (the runner
// does it before a game starts; tests run many games in one process).
void resetProcessWideValues();

namespace detail {
bool enrolProcessWideValue(std::string_view owner, std::string_view name, engine::FieldInfo field,
                           std::function<void()> reset);
// A reset alone, for process-wide state that is no value by name (the ad manager's instance).
bool enrolProcessReset(std::function<void()> reset);
}  // namespace detail

template <class T>
bool processWideValue(std::string_view owner, std::string_view name, T* variable, T initial) {
  return detail::enrolProcessWideValue(owner, name, engine::processWideField(variable),
                                       [variable, initial = std::move(initial)] { *variable = initial; });
}

}  // namespace game

// Inside the owner's class body; the initial value may be left out for a default one (a null Ref).
#define VELKARO_PROCESS_VALUE(Owner, Type, name, ...)                 \
  static inline Type name{__VA_ARGS__};                               \
  [[maybe_unused]] static inline const bool velkaroProcessValue_##name = \
      ::game::processWideValue<Type>(#Owner, #name, &name, Type{__VA_ARGS__})
