/*
 * Keeps each player setting under a stored key. An operation writes its key, applies the value to
 * the window, renderer or input at once and then rewrites the labels; applyStored replays the same
 * keys later. The frame rate is the exception: its operation only writes the key, and the readout
 * looks at it every frame. The readout sits on a canvas of its own that stays when scenes change.
 */
#include "game/menus/player_settings.h"

#include <spdlog/fmt/fmt.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/platform/application.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/key_bindings.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

// These helpers give each key one spelling for all readers and writers. ResetToDefaults repeats
// the strings in its list, so a new or renamed key has to be changed there too.
IntKey fullscreenKey() { return IntKey("settings.fullscreen"); }
IntKey widthKey() { return IntKey("settings.width"); }
IntKey heightKey() { return IntKey("settings.height"); }
TextKey qualityKey() { return TextKey("settings.quality"); }
FloatKey deadZoneKey() { return FloatKey("settings.deadzone"); }
IntKey frameRateKey() { return IntKey("settings.fps"); }

engine::InputSystem* input() { return engine::Engine::current().service<engine::InputSystem>(); }

// Without an active renderer the answer is low, so the label reads low and a toggle stores high.
bool highQuality() {
  engine::Renderer* r = engine::Renderer::active();
  return r && r->quality() == engine::RenderQuality::High;
}

void setText(const engine::Ref<engine::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}

}  // namespace

// Existence is tested apart from the value: get() alone would return its fallback and override the
// config's choice.
void PlayerSettings::applyStored() {
  if (fullscreenKey().exists()) engine::Screen::requestFullscreen(fullscreenKey().get(0) == 1);
  // Both halves are required, since a lone width has no height that belongs to it.
  if (widthKey().exists() && heightKey().exists())
    engine::Screen::requestResolution(widthKey().get(1280), heightKey().get(720));
  if (qualityKey().exists())
    if (engine::Renderer* r = engine::Renderer::active()) r->setQuality(engine::parseRenderQuality(qualityKey().get("low")));
  if (deadZoneKey().exists())
    if (engine::InputSystem* i = input()) i->setStickDeadZone(deadZoneKey().get(engine::kDefaultStickDeadZone));
}

float PlayerSettings::storedDeadZone() { return deadZoneKey().get(engine::kDefaultStickDeadZone); }

void PlayerSettings::ToggleFullscreen() {
  // Flips what the window is now, not what is stored, so the first press works with no key set.
  const bool on = !engine::Screen::fullscreen();
  fullscreenKey().set(on ? 1 : 0);
  engine::Screen::requestFullscreen(on);
  refreshLabels();
}

// Finds the current entry by width alone. From 1600, entry 1, it goes to entry 2, 1920 x 1080;
// from 2560, (3 + 1) % 4 wraps to 1280 x 720. A width not in the table leaves next at 0 and also
// leads to 1280 x 720.
void PlayerSettings::NextResolution() {
  const int width = widthKey().get(engine::Screen::width());
  std::size_t next = 0;
  for (std::size_t i = 0; i < kResolutions.size(); ++i)
    if (kResolutions[i].first == width) next = (i + 1) % kResolutions.size();
  widthKey().set(kResolutions[next].first);
  heightKey().set(kResolutions[next].second);
  engine::Screen::requestResolution(kResolutions[next].first, kResolutions[next].second);
  refreshLabels();
}

void PlayerSettings::ToggleQuality() {
  const std::string now = highQuality() ? "low" : "high";
  // Stored even with no renderer active, so that applyStored can use it later.
  qualityKey().set(now);
  if (engine::Renderer* r = engine::Renderer::active()) r->setQuality(engine::parseRenderQuality(now));
  refreshLabels();
}

void PlayerSettings::ToggleFrameRate() {
  // An unset key counts as 0, so the first press shows the readout.
  frameRateKey().set(frameRateKey().get(0) == 1 ? 0 : 1);
  refreshLabels();
}

void PlayerSettings::SetDeadZone(float deadZone) {
  deadZoneKey().set(deadZone);
  if (engine::InputSystem* i = input()) i->setStickDeadZone(deadZone);
  refreshLabels();
}

// Only the bindings and the dead zone are put back at once. The window and the renderer keep their
// present state, because the config's values aren't read here.
void PlayerSettings::ResetToDefaults() {
  for (const char* key : {"settings.fullscreen", "settings.width", "settings.height", "settings.quality",
                          "settings.deadzone", "settings.fps"})
    engine::Prefs::deleteKey(key);
  KeyBindings::resetAll();
  if (engine::InputSystem* i = input()) i->setStickDeadZone(engine::kDefaultStickDeadZone);
  refreshLabels();
}

void PlayerSettings::refreshLabels() {
  setText(fullscreenLabel, engine::Screen::fullscreen() ? "Fullscreen: on" : "Fullscreen: off");
  // Shows the stored size first, so the label names the resolution asked for; the window's own
  // size stands in when none is stored.
  setText(resolutionLabel, fmt::format("Window: {} x {}", widthKey().get(engine::Screen::width()),
                                       heightKey().get(engine::Screen::height())));
  setText(qualityLabel, highQuality() ? "Quality: high" : "Quality: low");
  const float deadZone = input() ? input()->stickDeadZone() : engine::kDefaultStickDeadZone;
  setText(deadZoneLabel, fmt::format("Dead zone: {:.0f} %", deadZone * 100));
  setText(frameRateLabel, frameRateKey().get(0) == 1 ? "Frame rate: shown" : "Frame rate: hidden");
}

// Measures in unscaled time, so a slowed or frozen game doesn't distort the rate. Counting goes on
// while the readout is hidden, which keeps the figure current for when it is shown.
void FrameRateReadout::update() {
  seconds_ += engine::Time::unscaledDeltaTime();
  ++frames_;
  if (seconds_ >= 0.5f) {
    // Divided by the time really passed, as the last frame usually overshoots the half second: 16
    // frames in 0.52 s make 30.8, not 32.
    framesPerSecond = float(frames_) / seconds_;
    seconds_ = 0;
    frames_ = 0;
  }
  if (!readout) return;
  const bool shown = frameRateKey().get(0) == 1;
  // Switches off only the text, not this component, which has to keep running to notice the key's
  // return to 1.
  readout->setEnabled(shown);
  if (shown) readout->text = fmt::format("{:.0f} fps", framesPerSecond);
}

void ensureFrameRateReadout() {
  // Keeps repeated calls from stacking up canvases.
  if (engine::findObjectOfType<FrameRateReadout>(true)) return;
  engine::GameObject* canvas = engine::GameObject::create("Frame Rate");
  canvas->addComponent<engine::RectTransform>();
  // A high order, to draw over the canvases with lower ones.
  canvas->addComponent<engine::Canvas>()->sortingOrder = 20000;
  canvas->addComponent<engine::CanvasScaler>();
  engine::GameObject* label = engine::GameObject::create("Readout", canvas->transform());
  label->addComponent<engine::RectTransform>()->place({0, 1}, {160, 32}, {12, -8});
  auto* text = label->addComponent<engine::Text>();
  text->fontSize = 20;
  text->alignment = engine::TextAnchor::UpperLeft;
  // Off until the first update has read the key, so no empty label counts as shown before that.
  text->setEnabled(false);
  canvas->addComponent<FrameRateReadout>()->readout = text;
  engine::Engine::current().scenes().dontDestroyOnLoad(canvas);
}

// The panel's buttons call the operations by these strings, so renaming one here breaks the
// buttons that use it.
VELKARO_REGISTER(PlayerSettings) {
  r.field("fullscreenLabel", &PlayerSettings::fullscreenLabel);
  r.field("resolutionLabel", &PlayerSettings::resolutionLabel);
  r.field("qualityLabel", &PlayerSettings::qualityLabel);
  r.field("deadZoneLabel", &PlayerSettings::deadZoneLabel);
  r.field("frameRateLabel", &PlayerSettings::frameRateLabel);
  r.op("ToggleFullscreen", &PlayerSettings::ToggleFullscreen);
  r.op("NextResolution", &PlayerSettings::NextResolution);
  r.op("ToggleQuality", &PlayerSettings::ToggleQuality);
  r.op("ToggleFrameRate", &PlayerSettings::ToggleFrameRate);
  r.op("SetDeadZone", &PlayerSettings::SetDeadZone);
  r.op("ResetToDefaults", &PlayerSettings::ResetToDefaults);
}

VELKARO_REGISTER(FrameRateReadout) {
  r.field("readout", &FrameRateReadout::readout);
  r.field("framesPerSecond", &FrameRateReadout::framesPerSecond);
}

}  // namespace game
