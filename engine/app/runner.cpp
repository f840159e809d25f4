/*
 * Takes the program from its arguments to its exit status. `run` parses the command line, loads
 * the settings, opens a window unless headless, fills the engine with services and starts a scene,
 * then enters one of four modes: script, screenshot, interactive window or plain headless loop.
 * FrameHost makes the frames in all four, and scripts reach it through the ScriptHost interface.
 * It borrows the engine, window and input system, so it is built after them and goes away first.
 * Errors are printed to stderr and returned as a status, except that a failed script ends the
 * process at once.
 */
#include "engine/app/runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <spdlog/spdlog.h>

#include "engine/app/command_line.h"
#include "engine/app/presentation_steps.h"
#include "engine/app/script_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation.h"
#include "engine/net/net_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/platform/window.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_command.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"

namespace engine::app {

namespace {

// Ends the process now: after a script error nothing may reach the store, not even the flush
// the store's own teardown would make.
[[noreturn]] void exitWithoutFlush(int status) {
  // _Exit runs no destructors and need not flush streams, so output already written by the
  // script's steps is pushed out by hand first.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

// Frames for scripts and screenshots: always the fixed frame time, so runs repeat exactly.
// In a window each frame also handles the window's events and shows the drawn frame.
class FrameHost : public ScriptHost {
public:
  // A null `window` means headless: frames then skip events, swapping and display requests.
  FrameHost(Engine& engine, double frameTime, Window* window, InputSystem* input)
      : engine_(engine), frameTime_(frameTime), window_(window), input_(input) {}

  void runFrames(long count) override {
    // Quit is tested before each frame, so a long run stops early when the game asks to quit, and
    // a count of 0 runs nothing.
    for (long i = 0; i < count && !engine_.quitRequested(); ++i) frame(frameTime_);
  }
  double frameTime() const override { return frameTime_; }

  // Events are polled before the engine's frame so that it can react to them. The display request
  // waits until after the swap, so size and mode change between frames and not in the middle of
  // one.
  void frame(double seconds) {
    if (window_) window_->pollEvents(handlers_, input_);
    engine_.frame(seconds);
    if (window_) {
      window_->swap();
      applyDisplayRequest();
    }
  }

private:
  // Fullscreen and the window's size as the game asked (the settings panel, the stored settings).
  void applyDisplayRequest() {
    auto* app = engine_.service<ApplicationService>();
    if (!app) return;
    // Taking the request and leaving an empty one behind applies it once; otherwise it would be
    // repeated after each frame.
    DisplayRequest request = std::exchange(app->display, {});
    if (request.size) window_->setSize(request.size->first, request.size->second);
    // The comparison avoids switching to a mode the window is already in. The line after it
    // records the state the window really has, whether or not a request came.
    if (request.fullscreen && *request.fullscreen != window_->fullscreen()) window_->setFullscreen(*request.fullscreen);
    app->info().fullscreen = window_->fullscreen();
  }

  WindowEventHandlers windowHandlers() {
    WindowEventHandlers h;
    h.quit = [this] { engine_.requestQuit(); };
    h.focus = [this](bool focused) { engine_.applicationFocus(focused); };
    // Restoring resumes the engine only when it is paused, so a restore event without an earlier
    // pause has no effect.
    h.minimise = [this](bool minimised) {
      if (minimised) engine_.applicationPause(true);
      else if (engine_.paused()) engine_.applicationPause(false);
    };
    // Screen and the input system get the same new size, so layout and pointer positions keep
    // using the same pixels.
    h.resize = [this](int width, int height) {
      Screen::setSize(width, height);
      if (input_) input_->setScreenSize(width, height);
    };
    return h;
  }

  Engine& engine_;
  double frameTime_;
  Window* window_;
  InputSystem* input_;
  // Declared last, so the other members are set when windowHandlers() runs. The handlers capture
  // `this`, so a FrameHost must stay where it was built.
  WindowEventHandlers handlers_ = windowHandlers();
};

// Returns false only when --scene names something unknown. Without --scene a missing first scene
// is accepted, and the engine starts with none loaded.
bool startScene(Engine& engine, const CommandLine& line, int firstScene) {
  SceneManager& scenes = engine.scenes();
  if (!line.scene) {
    if (scenes.hasScene(firstScene)) scenes.loadSceneNow(firstScene);
    return true;
  }
  const std::string& s = *line.scene;
  char* end = nullptr;
  long index = std::strtol(s.c_str(), &end, 10);
  // The empty test is needed because strtol on "" also stops at the terminator and would pass for
  // index 0. The text must be a number to its end: "2" is tried as an index first and then as a
  // name, "2x" only as a name.
  if (!s.empty() && *end == '\0' && scenes.hasScene(int(index))) {
    scenes.loadSceneNow(int(index));
    return true;
  }
  if (scenes.hasScene(s)) {
    scenes.loadSceneNow(s);
    return true;
  }
  std::cerr << "velkaro: no scene '" << s << "'; the scenes are " << scenes.tableText() << "\n";
  return false;
}

// Seconds are rounded to whole microseconds, so 0.02 gives 20000 even if the product lands just
// below it. Without a seed on the command line the seed is 0, so such runs start alike.
EngineConfig engineConfig(const Settings& settings, const CommandLine& line) {
  EngineConfig config;
  config.fixedStepMicros = std::llround(settings.getFloat("time.fixed_step") * 1e6);
  config.maxFixedStepsPerFrame = int(settings.getInt("time.max_steps_per_frame"));
  config.maximumDeltaMicros = std::llround(settings.getFloat("time.maximum_delta") * 1e6);
  config.seed = line.seed.value_or(0);
  config.editor = line.editor || settings.getBool("app.editor");
  return config;
}

// The screen size here is the configured one; run() replaces it with the window's own when there
// is a window.
ApplicationInfo applicationInfo(const Settings& settings, bool editor) {
  ApplicationInfo info;
  info.version = settings.getString("app.version");
  info.identifier = settings.getString("app.package");
  info.editor = editor;
  info.screenWidth = int(settings.getInt("screen.width"));
  info.screenHeight = int(settings.getInt("screen.height"));
  info.dpi = float(settings.getFloat("screen.dpi"));
  return info;
}

// The interactive loop: real frame times, paced to the target rate when vsync is off.
void playInWindow(Engine& engine, FrameHost& host, Window& window, int targetFps) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Integer division: 60 fps gives 16666 microseconds. A target of 0 or less gives 0, which means
  // no limit.
  const auto minimumFrame = std::chrono::microseconds(targetFps > 0 ? 1000000 / targetFps : 0);
  while (!engine.quitRequested()) {
    auto now = Clock::now();
    double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    host.frame(seconds);
    // The wait counts from the start of the frame, so a 10 ms frame at 60 fps sleeps about 6.7 ms
    // and a slower one not at all. With vsync on, the swap does the pacing.
    if (!window.vsync()) std::this_thread::sleep_until(now + minimumFrame);
  }
}

}  // namespace

// The game's hook runs last, on a schema that already holds the engine's settings.
void declareSettings(SettingsSchema& schema, const GameHooks& hooks) {
  declareEngineSettings(schema);
  declareAudioSettings(schema);
  declareRenderSettings(schema);
  declareUiSettings(schema);
  declareNetSettings(schema);
  declareNavSettings(schema);
  declareServicesSettings(schema);
  if (hooks.declareSettings) hooks.declareSettings(schema);
}

int run(int argc, char** argv, const GameHooks& hooks) {
  // A first level for whatever is logged before the settings are read; log.level replaces it
  // below.
  initLogging("info");
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "velkaro: " << parsed.error << "\n" << usageText();
    return 2;
  }
  const CommandLine& line = parsed.line;
  if (line.help) {
    std::cout << usageText();
    return 0;
  }

  std::optional<std::filesystem::path> dataDir;
  if (line.dataDir) dataDir = *line.dataDir;
  const std::filesystem::path prefsPath = defaultPrefsPath(dataDir);
  // Prefs commands leave before the settings load and before a window opens, so they work with a
  // broken config file and without a display.
  if (line.prefsCommand) return runPrefsCommand(line.prefsArgs, prefsPath, std::cout, std::cerr);

  SettingsSchema schema;
  declareSettings(schema, hooks);
  const std::filesystem::path configFile = line.configFile ? *line.configFile : std::string(defaultConfigFile);
  // A config file named on the command line must exist; the default one may be absent.
  SettingsLoadResult loaded = Settings::load(schema, configFile, /*mustExist=*/line.configFile.has_value());
  if (!loaded.ok()) {
    std::cerr << "velkaro: " << loaded.error->message() << "\n";
    return 2;
  }
  Settings settings = std::move(loaded.settings);
  initLogging(settings.getString("log.level"));
  if (hooks.applySettings) hooks.applySettings(settings);
  // The version is itself a setting, so it can be printed only after loading, and a bad config
  // file gives status 2 instead.
  if (line.version) {
    std::cout << settings.getString("app.version") << "\n";
    return 0;
  }
  if (line.headless && line.screenshot) {
    std::cerr << "velkaro: --screenshot needs the window; leave out --headless\n";
    return 2;
  }
  if (line.script && line.screenshot) {  // the script would run and the picture silently never be taken
    std::cerr << "velkaro: --screenshot does not go with --script; a script takes pictures with its screenshot step\n";
    return 2;
  }

  // The window comes first: the renderer draws into its context.
  std::unique_ptr<Window> window;
  // `window` is declared before the engine and so destroyed after it, which keeps the context
  // alive until the engine's renderer is gone.
  if (!line.headless) {
    WindowOptions options;
    options.width = int(settings.getInt("screen.width"));
    options.height = int(settings.getInt("screen.height"));
    // A screenshot run stays windowed at the configured size. Screenshot and script runs also drop
    // vsync: their frame time is fixed, so waiting for the display would only slow them.
    options.fullscreen = settings.getBool("render.fullscreen") && !line.screenshot;
    options.vsync = settings.getBool("render.vsync") && !line.screenshot && !line.script;
    window = Window::create(options);
    if (!window) {
      std::cerr << "velkaro: no window could be opened (is there a display?); --headless runs without one\n";
      return 1;
    }
  }

  // Runs before the engine is built, so no service or scene sees the game's old process-wide
  // values.
  if (hooks.resetProcessValues) hooks.resetProcessValues();
  EngineConfig config = engineConfig(settings, line);
  Engine engine(config);
  ApplicationInfo info = applicationInfo(settings, config.editor);
  // The window may not have got the size or mode asked for, so its own values are reported.
  if (window) {
    info.screenWidth = window->width();
    info.screenHeight = window->height();
    info.fullscreen = window->fullscreen();
  }
  engine.addService(std::make_unique<ApplicationService>(info));
  PrefStore& store = engine.addService(std::make_unique<PrefsService>(PrefStore::open(prefsPath))).store();
  auto& input = engine.addService(
      std::make_unique<InputSystem>(window ? InputBackendKind::Sdl : InputBackendKind::Scripted));
  input.setScreenSize(info.screenWidth, info.screenHeight);
  // The callback asks the store at the time it is called, so saving that starts to fail later can
  // still be reported. The store belongs to a service of the same engine.
  engine.addService(std::make_unique<UiSystem>(uiSettingsFrom(settings))).setNotice([&store] {
    return store.cannotSave() ? std::string("Progress is not being saved") : std::string();
  });
  engine.addService(std::make_unique<PhysicsWorld>());
  engine.addService(std::make_unique<NetSystem>(netConfigFromSettings(settings)));
  engine.addService(std::make_unique<NavigationSystem>(navConfigFromSettings(settings, dataDir)));
  engine.addService(std::make_unique<ServicesSystem>(servicesSettingsFrom(settings)));
  engine.addService(std::make_unique<AudioSystem>(audioOptionsFromSettings(settings, line.headless)));
  const RenderQuality quality = parseRenderQuality(settings.getString("render.quality"));
  // Headless runs get a null renderer of the same size, so a Renderer service exists in both
  // modes.
  std::unique_ptr<Renderer> renderer = window ? Renderer::createGl(*window, quality)
                                              : Renderer::createNull(info.screenWidth, info.screenHeight, quality);
  if (!renderer) {
    std::cerr << "velkaro: the window has no usable OpenGL 3.3 context\n";
    return 1;
  }
  engine.addService(std::move(renderer));
  // The scene table must be filled before startScene looks into it, and the services are in place
  // by then for the first scene's objects.
  if (hooks.registerScenes) hooks.registerScenes(engine.scenes());
  if (!startScene(engine, line, hooks.firstScene)) return 2;

  FrameHost host(engine, line.frameTime, window.get(), &input);
  if (line.script) {
    std::string text;
    if (auto error = readScript(*line.script, std::cin, text)) {
      std::cerr << "velkaro: " << *error << "\n";
      return 2;
    }
    ScriptRunner runner(engine, host, std::cout);
    // Added before the text runs, because a step with an unregistered name would end the script.
    addPresentationSteps(runner, engine);
    if (auto error = runner.runText(text)) {
      std::cerr << error->message() << "\n";
      exitWithoutFlush(2);
    }
  } else if (line.screenshot) {
    const std::optional<int> frames = framesFor(line.screenshotAt, line.frameTime);
    if (!frames) {
      std::cerr << "velkaro: --at " << line.screenshotAt << " s is more frames than fit in an int\n";
      return 2;
    }
    // At least one frame, so --at 0 still has a drawn picture to save. With a frame time of 1/60
    // s, --at 2 runs 120 frames.
    host.runFrames(std::max(1, *frames));
    if (!engine.service<Renderer>()->saveScreenshot(*line.screenshot)) return 1;
  } else if (window) {
    playInWindow(engine, host, *window, int(settings.getInt("render.target_fps")));
  } else {
    while (!engine.quitRequested()) host.frame(line.frameTime);
  }
  // Reached after a finished script, a saved picture or a quit; the error returns above skip it.
  engine.applicationQuit();
  return 0;
}

}  // namespace engine::app
