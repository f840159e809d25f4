// The player's own settings, kept in the store under keys of their own; a key that is set wins over
// the config file's default ([render] fullscreen and quality, [screen] width and height), one that
// is not leaves it. The key bindings live beside them (key_bindings.h).
//
//   "settings.fullscreen"  int 0/1        "settings.width", "settings.height"  int pixels
//   "settings.quality"     text low/high  (low fits software rendering: no shadows, half the
//                                          particles, coarser terrain; high a desktop GPU)
//   "settings.deadzone"    float 0..0.9 (the gamepad sticks'; 0.2 by default)
//   "settings.fps"         int 0/1: the frame-rate readout in the top left corner
//
// PlayerSettings applies them: once at start-up, and at each change from the settings panel, whose
// buttons call its operations by name. FrameRateReadout shows the rate while "settings.fps" is 1.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

inline constexpr std::array<std::pair<int, int>, 4> kResolutions{{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};

class PlayerSettings : public engine::Behaviour {
  VELKARO_COMPONENT(PlayerSettings)
public:
  PlayerSettings() = default;
  PlayerSettings(const PlayerSettings&) = default;

  // Labels the panel shows the current values in; each may be empty.
  engine::Ref<engine::Text> fullscreenLabel, resolutionLabel, qualityLabel, deadZoneLabel, frameRateLabel;

  // The stored settings onto the window, renderer and input; what is not stored stays as it is.
  static void applyStored();
  static float storedDeadZone();  // 0.2 when none is stored

  void ToggleFullscreen();
  void NextResolution();
  void ToggleQuality();
  void ToggleFrameRate();
  void SetDeadZone(float deadZone);
  void ResetToDefaults();  // forgets every stored setting and binding; the config's values return

protected:
  void start() override { refreshLabels(); }

private:
  void refreshLabels();
};

// The frames per second, smoothed over half a second of real time.
class FrameRateReadout : public engine::Behaviour {
  VELKARO_COMPONENT(FrameRateReadout)
public:
  FrameRateReadout() = default;
  FrameRateReadout(const FrameRateReadout&) = default;
  engine::Ref<engine::Text> readout;
  float framesPerSecond = 0;

protected:
  void update() override;

private:
  float seconds_ = 0;
  int frames_ = 0;
};

// Puts the readout's canvas in the persistent scene once per engine.
void ensureFrameRateReadout();

}  // namespace game
