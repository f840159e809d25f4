// The narrow face of an input backend: it turns platform events into InputEvents pushed to the
// system. Only the SDL backend has one; the scripted backend is the system's own push methods.
#pragma once

#include <memory>

union SDL_Event;

namespace engine {

class InputSystem;

class InputBackend {
public:
  virtual ~InputBackend() = default;
  virtual void handleSdlEvent(const SDL_Event& event, InputSystem& system) = 0;
  virtual void setTextInputActive(bool active) = 0;
};

std::unique_ptr<InputBackend> makeSdlInputBackend();

}  // namespace engine
