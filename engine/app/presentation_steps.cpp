/*
 * Registers the script steps that act as a player would, plus a screenshot step and a "sounds"
 * print section, on a ScriptRunner. Handlers check their JSON argument, then return an error text
 * or nullopt, and the runner turns a text into a failed step. Key, pointer and tilt steps hand
 * input to the InputSystem without running a frame, so later steps have to run frames for the game
 * to react. The drag, click, hold and type steps run their own frames through the runner's host.
 * The handlers keep the engine and input system by reference or pointer, so both must outlive the
 * runner's use of them.
 */
#include "engine/app/presentation_steps.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/app/script_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace engine::app {

using nlohmann::json;
using StepResult = std::optional<std::string>;

namespace {

// The size must match exactly, and the type test comes first because get<double>() throws on a
// value that is not a number.
bool numbers(const json& j, std::size_t count) {
  if (!j.is_array() || j.size() != count) return false;
  for (const json& v : j)
    if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
  return true;
}

// Call it after numbers() has accepted the array: indexing a const json array does no range check.
float num(const json& j, std::size_t i) { return j[i].get<float>(); }

// The centre of a widget of one of the kinds a step works on, or why there is none.
StepResult widgetCentre(const json& pathArg, std::initializer_list<WidgetKind> kinds, const char* step,
                        Vector2& centre) {
  // The checks go from argument to object to kind to screen position, so the message names the
  // first thing that is wrong. `centre` is written only when they have all passed.
  if (!pathArg.is_string()) return std::string(step) + " takes a widget's path";
  const std::string& path = pathArg.get_ref<const std::string&>();
  GameObject* o = resolveScriptPath(path);
  if (!o) return "no object at '" + path + "'";
  WidgetKind kind = widgetKind(*o);
  if (kind == WidgetKind::None) return "'" + path + "' is no widget";
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
    return "'" + path + "' is a " + std::string(widgetKindName(kind)) + ", which " + step + " does not work on";
  // A widget can exist and be of the right kind yet have no screen rectangle, and then there is no
  // point to press.
  std::optional<Rect> rect = screenRectOf(*o);
  if (!rect) return "'" + path + "' is not on screen";
  centre = rect->center();
  return std::nullopt;
}

// At namespace scope the list's elements live as long as the program, so handlers that run much
// later can still pass it on.
constexpr std::initializer_list<WidgetKind> kPressable = {WidgetKind::Button, WidgetKind::EventTrigger,
                                                          WidgetKind::Slider, WidgetKind::InputField};

}  // namespace

void addPresentationSteps(ScriptRunner& runner, Engine& engine) {
  InputSystem* input = engine.service<InputSystem>();
  // The host is fetched when a step runs, through a reference to the runner that will hold these
  // handlers.
  auto host = [&runner]() -> ScriptHost& { return runner.host(); };

  // Without an input system these names are not registered, and the runner reports them as unknown
  // operations.
  if (input) {
    // A key pressed for one frame: down in the next frame, up in the one after.
    auto keyStep = [input](bool down, bool up) {
      // The inner lambda copies `down` and `up`, since the outer call has long returned when the
      // step runs.
      return [input, down, up](const json& arg) -> StepResult {
        if (!arg.is_string()) return "a key step takes an SDL key name";
        const std::string& name = arg.get_ref<const std::string&>();
        if (!keyFromName(name)) return "unknown key name '" + name + "'";
        if (down) input->keyDown(name);
        if (up) input->keyUp(name);
        return std::nullopt;
      };
    };
    // One factory serves three steps. A script that uses "key" needs two more frames before both
    // the press and the release have been seen.
    runner.addStep("key", keyStep(true, true));
    runner.addStep("key_down", keyStep(true, false));
    runner.addStep("key_up", keyStep(false, true));

    runner.addStep("pointer_down", [input](const json& arg) -> StepResult {
      if (!numbers(arg, 2)) return "pointer_down takes [x, y] in pixels";
      input->pointerDown(num(arg, 0), num(arg, 1));
      return std::nullopt;
    });
    runner.addStep("pointer_up", [input](const json& arg) -> StepResult {
      if (!numbers(arg, 2)) return "pointer_up takes [x, y] in pixels";
      input->pointerUp(num(arg, 0), num(arg, 1));
      return std::nullopt;
    });
    // Down at the start, moving over the seconds' frames, up at the end (one more frame).
    runner.addStep("drag", [input, host](const json& arg) -> StepResult {
      ScriptHost& h = host();
      // numbers() runs first, so arg[4] is read from an array known to hold five numbers. A bad
      // shape and a bad duration both end as an empty `frames`.
      const std::optional<int> frames = numbers(arg, 5) ? framesFor(arg[4].get<double>(), h.frameTime()) : std::nullopt;
      if (!frames) return "drag takes [x0, y0, x1, y1, seconds], with seconds that fit in int frames";
      const Vector2 from{num(arg, 0), num(arg, 1)}, to{num(arg, 2), num(arg, 3)};
      // Zero seconds still gives one move, so the pointer reaches the end point before it is
      // released.
      const long steps = std::max(1, *frames);
      input->pointerDown(from.x, from.y);
      // The press has a frame to itself, so the game sees it at the start point before any
      // movement.
      h.runFrames(1);
      for (long i = 1; i <= steps; ++i) {
        // `i` starts at 1, so the last fraction is 1: four steps give 0.25, 0.5, 0.75 and 1. With
        // the press and release frames, a drag of 30 steps takes 32 frames.
        Vector2 p = Vector2::lerp(from, to, float(i) / float(steps));
        input->pointerMove(p.x, p.y);
        h.runFrames(1);
      }
      input->pointerUp(to.x, to.y);
      h.runFrames(1);
      return std::nullopt;
    });
    // Down and up at the widget's centre; the frame that follows handles the click.
    runner.addStep("click", [input, host](const json& arg) -> StepResult {
      Vector2 c;
      if (auto error = widgetCentre(arg, kPressable, "click", c)) return error;
      input->pointerDown(c.x, c.y);
      input->pointerUp(c.x, c.y);
      host().runFrames(1);
      return std::nullopt;
    });
    // Held on the widget while the seconds' frames run, then let go (one more frame).
    runner.addStep("hold", [input, host](const json& arg) -> StepResult {
      ScriptHost& h = host();
      // This tests the shape and the seconds; whether arg[0] is a path is left to widgetCentre.
      const bool pair = arg.is_array() && arg.size() == 2 && arg[1].is_number();
      const std::optional<int> frames = pair ? framesFor(arg[1].get<double>(), h.frameTime()) : std::nullopt;
      if (!frames) return "hold takes [path, seconds], with seconds that fit in int frames";
      Vector2 c;
      if (auto error = widgetCentre(arg[0], kPressable, "hold", c)) return error;
      // The point is worked out once, before the press, so the pointer does not follow a widget
      // that moves while it is held.
      input->pointerDown(c.x, c.y);
      h.runFrames(std::max(1, *frames));
      input->pointerUp(c.x, c.y);
      h.runFrames(1);
      return std::nullopt;
    });
    // Focus the field with a click, type, and end the edit with Return.
    runner.addStep("type", [input, host](const json& arg) -> StepResult {
      if (!arg.is_array() || arg.size() != 2 || !arg[1].is_string()) return "type takes [path, text]";
      Vector2 c;
      if (auto error = widgetCentre(arg[0], {WidgetKind::InputField}, "type", c)) return error;
      ScriptHost& h = host();
      // Click, text and Return get a frame each, in this order, so the field has handled the click
      // before the text arrives and the text before the edit ends.
      input->pointerDown(c.x, c.y);
      input->pointerUp(c.x, c.y);
      h.runFrames(1);
      input->typeText(arg[1].get<std::string>());
      h.runFrames(1);
      input->keyDown(KeyCode::Return);
      input->keyUp(KeyCode::Return);
      h.runFrames(1);
      return std::nullopt;
    });
    runner.addStep("tilt", [input](const json& arg) -> StepResult {
      if (!numbers(arg, 3)) return "tilt takes [x, y, z]";
      input->setTilt({num(arg, 0), num(arg, 1), num(arg, 2)});
      return std::nullopt;
    });
  }

  runner.addStep("screenshot", [&engine](const json& arg) -> StepResult {
    if (!arg.is_string()) return "screenshot takes a file name";
    // The renderer is looked up when the step runs. A headless run has a null renderer, which has
    // to be refused before a save is tried.
    Renderer* renderer = engine.service<Renderer>();
    if (!renderer || renderer->isNull()) return "a headless run draws no pixels: screenshots need the window";
    if (!renderer->saveScreenshot(arg.get<std::string>())) return "the screenshot could not be written";
    return std::nullopt;
  });

  // "sounds": every audio source on the object and below it.
  runner.addPrintSection("sounds", [](const json& paths, PrintJson& out) -> StepResult {
    if (!paths.is_array()) return "print section \"sounds\" takes an array of paths";
    // Set before the loop, so an empty array of paths prints {} and not null.
    out = PrintJson::object();
    for (const json& p : paths) {
      if (!p.is_string()) return "a path must be a text";
      const std::string& path = p.get_ref<const std::string&>();
      GameObject* o = resolveScriptPath(path);
      if (!o) {
        // A missing object prints null, while an object without audio sources prints an empty
        // list.
        out[path] = nullptr;
        continue;
      }
      PrintJson list = PrintJson::array();
      for (const AudioSourceState& s : describeAudioSources(*o))
        list.push_back(PrintJson{{"clip", s.clip}, {"playing", s.playing}, {"volume", floatJson(s.volume)},
                                 {"pitch", floatJson(s.pitch)}});
      out[path] = std::move(list);
    }
    return std::nullopt;
  });
}

}  // namespace engine::app
