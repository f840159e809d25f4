#include "engine/app/runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "engine/app/command_line.h"
#include "engine/app/presentation_steps.h"
#include "engine/app/script_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_command.h"

namespace engine::app {

namespace {

// Ends the process now: after a script error nothing may reach the store, not even the flush
// the store's own teardown would make.
[[noreturn]] void exitWithoutFlush(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

class HeadlessHost : public ScriptHost {
public:
  HeadlessHost(Engine& engine, double frameTime) : engine_(engine), frameTime_(frameTime) {}
  void runFrames(long count) override {
    for (long i = 0; i < count && !engine_.quitRequested(); ++i) engine_.frame(frameTime_);
  }
  double frameTime() const override { return frameTime_; }

private:
  Engine& engine_;
  double frameTime_;
};

std::optional<std::string> readScript(const std::string& source, std::string& text) {
  std::stringstream buffer;
  if (source == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream file(source, std::ios::binary);
    if (!file) return "cannot read the script " + source;
    buffer << file.rdbuf();
  }
  text = buffer.str();
  return std::nullopt;
}

bool startScene(Engine& engine, const CommandLine& line, int firstScene) {
  SceneManager& scenes = engine.scenes();
  if (!line.scene) {
    if (scenes.hasScene(firstScene)) scenes.loadSceneNow(firstScene);
    return true;
  }
  const std::string& s = *line.scene;
  char* end = nullptr;
  long index = std::strtol(s.c_str(), &end, 10);
  if (!s.empty() && *end == '\0' && scenes.hasScene(int(index))) {
    scenes.loadSceneNow(int(index));
    return true;
  }
  if (scenes.hasScene(s)) {
    scenes.loadSceneNow(s);
    return true;
  }
  std::cerr << "velkaro: no scene '" << s << "'\n";
  return false;
}

}  // namespace

int run(int argc, char** argv, const GameHooks& hooks) {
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
  if (line.prefsCommand) return runPrefsCommand(line.prefsArgs, prefsPath, std::cout, std::cerr);

  SettingsSchema schema;
  declareEngineSettings(schema);
  declareAudioSettings(schema);
  if (hooks.declareSettings) hooks.declareSettings(schema);
  const std::filesystem::path configFile = line.configFile ? *line.configFile : std::string(defaultConfigFile);
  SettingsLoadResult loaded = Settings::load(schema, configFile);
  if (!loaded.ok()) {
    std::cerr << "velkaro: " << loaded.error->message() << "\n";
    return 2;
  }
  Settings settings = std::move(loaded.settings);
  initLogging(settings.getString("log.level"));
  if (line.version) {
    std::cout << settings.getString("app.version") << "\n";
    return 0;
  }

  EngineConfig config;
  config.fixedStepMicros = std::llround(settings.getFloat("time.fixed_step") * 1e6);
  config.maxFixedStepsPerFrame = int(settings.getInt("time.max_steps_per_frame"));
  config.maximumDeltaMicros = std::llround(settings.getFloat("time.maximum_delta") * 1e6);
  config.seed = line.seed.value_or(0);
  config.editor = line.editor || settings.getBool("app.editor");

  if (hooks.resetProcessValues) hooks.resetProcessValues();
  Engine engine(config);
  ApplicationInfo info;
  info.version = settings.getString("app.version");
  info.identifier = settings.getString("app.package");
  info.editor = config.editor;
  info.screenWidth = int(settings.getInt("screen.width"));
  info.screenHeight = int(settings.getInt("screen.height"));
  info.dpi = float(settings.getFloat("screen.dpi"));
  engine.addService(std::make_unique<ApplicationService>(info));
  engine.addService(std::make_unique<PrefsService>(PrefStore::open(prefsPath)));
  engine.addService(std::make_unique<AudioSystem>(audioOptionsFromSettings(settings, line.headless)));
  if (hooks.registerScenes) hooks.registerScenes(engine.scenes());
  if (!startScene(engine, line, hooks.firstScene)) return 2;

  HeadlessHost host(engine, line.frameTime);
  if (line.script) {
    std::string text;
    if (auto error = readScript(*line.script, text)) {
      std::cerr << "velkaro: " << *error << "\n";
      return 2;
    }
    ScriptRunner runner(engine, host, std::cout);
    addPresentationSteps(runner, engine);
    if (auto error = runner.runText(text)) {
      std::cerr << "script error at step " << error->step << ": " << error->reason << "\n";
      exitWithoutFlush(2);
    }
  } else {
    while (!engine.quitRequested()) engine.frame(line.frameTime);
  }
  engine.applicationQuit();
  return 0;
}

}  // namespace engine::app
