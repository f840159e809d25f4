/*
 * Feeds arbitrary bytes to the code that reads outside text and data: scripts, settings, fonts,
 * promotion replies, version numbers and pictures. scriptReader() builds a whole engine with a
 * small menu for each input and runs the bytes as a script under a frame budget; the other entries
 * call their parser directly and pass what it accepts on to the code that uses it. Results are
 * thrown away, as a refused input is a normal outcome; what counts is that no input crashes, hangs
 * or lets an exception out.
 */
#include "fuzz/fuzz_cases.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "engine/app/presentation_steps.h"
#include "engine/app/runner.h"
#include "engine/app/script_runner.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation.h"
#include "engine/net/net_system.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/texture.h"
#include "engine/services/services.h"
#include "engine/services/services_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_check.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "game/ads/Tarvix/app_reply.h"
#include "game/menus/version_parts.h"

namespace velkaro_fuzz {

namespace {

using namespace engine;

// A view of the input without a copy: it lasts only as long as the caller's bytes and has no
// terminating zero.
std::string_view text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A component with a member of every kind and operations of every argument type.
class FuzzProbe final : public Behaviour {
  VELKARO_COMPONENT(FuzzProbe)
public:
  FuzzProbe() = default;
  FuzzProbe(const FuzzProbe&) = default;
  // Static, so it outlives each engine; scriptReader() sets it back to 0 for every input.
  static int total;
  int count = 0;
  float speed = 1;
  bool on = false;
  std::string label;
  void Add(int n) { count += n; }
  void Tune(float f, bool b, std::string s) {
    speed = f;
    on = b;
    label = std::move(s);
  }
  // A script may name an object that does not exist, so null is let through and does nothing.
  void Hide(GameObject* o) {
    if (o) o->setActive(false);
  }
  static void Reset() { total = 0; }
};
int FuzzProbe::total = 0;

// The names by which the probe's members are reached. The static `total` is given as a value, the
// members of each instance as fields.
VELKARO_REGISTER(FuzzProbe) {
  r.value("total", &FuzzProbe::total);
  r.field("count", &FuzzProbe::count);
  r.field("speed", &FuzzProbe::speed);
  r.field("on", &FuzzProbe::on);
  r.field("label", &FuzzProbe::label);
  r.op("Add", &FuzzProbe::Add);
  r.op("Tune", &FuzzProbe::Tune);
  r.op("Hide", &FuzzProbe::Hide);
  r.op("Reset", &FuzzProbe::Reset);
}

// Returns the object so that the caller can add the control on top of the Image. `at` holds the
// position and the size, which place() takes separately.
GameObject* widget(const char* name, GameObject* parent, Rect at) {
  GameObject* o = GameObject::create(name, parent->transform());
  o->addComponent<RectTransform>()->place({0, 0}, {at.width, at.height}, {at.x, at.y});
  o->addComponent<Image>();
  return o;
}

// The menu: a canvas with one widget of each kind, and a tagged car with a probe and a sound.
void buildMenu(Scene&) {
  // There is no CanvasScaler, so canvas units are screen pixels on the 1280x720 screen that
  // scriptReader() sets.
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  GameObject::create("EventSystem")->addComponent<EventSystem>();
  widget("Play", canvas, {100, 100, 200, 80})->addComponent<Button>();
  widget("Volume", canvas, {100, 300, 300, 40})->addComponent<Slider>();
  widget("Name", canvas, {100, 400, 300, 60})->addComponent<InputField>();
  GameObject* coins = GameObject::create("Coins", canvas->transform());
  coins->addComponent<RectTransform>()->place({0, 0}, {200, 50}, {900, 650});
  coins->addComponent<Text>("1000 $");
  GameObject* car = GameObject::create("Car");
  car->setTag("Player");
  car->addComponent<FuzzProbe>();
  car->addComponent<AudioSource>();
}

// Frames for the fuzzer: a few per step, and a budget per input, so a long run costs no time.
struct BudgetSpent {};
// Runs at most 3 frames per call and 60 per input. A request for 1000 frames runs 3; after twenty
// such requests the next one throws BudgetSpent before its first frame. A count of zero or less
// runs none.
class CappedHost final : public app::ScriptHost {
public:
  explicit CappedHost(Engine& engine) : engine_(engine) {}
  void runFrames(long count) override {
    for (long i = 0; i < std::min(count, 3L); ++i) {
      if (++frames_ > 60) throw BudgetSpent{};
      engine_.frame(frameTime());
    }
  }
  // A fixed step, so the same input meets the same times on each run.
  double frameTime() const override { return 1.0 / 60.0; }

private:
  Engine& engine_;
  long frames_ = 0;
};

}  // namespace

void scriptReader(std::span<const std::uint8_t> bytes) {
  // A static's initializer runs once, so logging is turned off at the first input only.
  static const bool quiet = (initLogging("off"), true);
  (void)quiet;
  // Left from the last input, the total would make a result depend on more than these bytes.
  FuzzProbe::total = 0;
  EngineConfig config;
  Engine engine(config);
  engine.addService(std::make_unique<ApplicationService>(ApplicationInfo{}));
  // Preferences in memory, scripted input and null audio keep a run away from stored preferences
  // and real devices, and one input from the next.
  engine.addService(std::make_unique<PrefsService>(PrefStore::inMemory()));
  auto& input = engine.addService(std::make_unique<InputSystem>(InputBackendKind::Scripted));
  input.setScreenSize(1280, 720);
  engine.addService(std::make_unique<UiSystem>());
  engine.addService(std::make_unique<NavigationSystem>());
  engine.addService(std::make_unique<ServicesSystem>(ServicesSettings{}));
  AudioOptions audio;
  audio.output = AudioOutput::Null;
  engine.addService(std::make_unique<AudioSystem>(audio));
  engine.scenes().registerScene(0, "startup", [](Scene&) { GameObject::create("Loader"); });
  engine.scenes().registerScene(1, "menu", &buildMenu);
  // Starts in the menu, so a script has widgets to work on from its first step; the startup scene
  // is there for scripts that switch.
  engine.scenes().loadSceneNow(1);

  // Host and runner hold on to the engine, so they are declared after it and destroyed before it.
  CappedHost host(engine);
  std::ostringstream out;
  app::ScriptRunner runner(engine, host, out);
  app::addPresentationSteps(runner, engine);
  try {
    // The message is built as well, so that the error text is exercised along with the parser.
    if (auto error = runner.runText(text(bytes))) (void)error->message();
  } catch (const BudgetSpent&) {
  }
}

void settingsReader(std::span<const std::uint8_t> bytes) {
  static const bool quiet = (initLogging("off"), true);
  (void)quiet;
  SettingsSchema schema;
  // The application's own settings, so the input is checked against the real names, types and
  // ranges.
  app::declareSettings(schema, {});
  const SettingsLoadResult loaded = Settings::parseOver(Settings::fromDefaults(schema), text(bytes), "fuzz.toml");
  if (!loaded.ok()) {
    (void)loaded.error->message();
    return;
  }
  // Every value reads back with its declared type, and the modules take them.
  for (const SettingDeclaration& decl : schema.declarations()) {
    const std::string key = decl.dottedKey();
    // The cases follow the order of the types in defaultValue: bool, int, float, then string. A
    // change of that order must be made here too, or values are read with the wrong getter.
    switch (decl.defaultValue.index()) {
      case 0: (void)loaded.settings.getBool(key); break;
      case 1: (void)loaded.settings.getInt(key); break;
      case 2: (void)loaded.settings.getFloat(key); break;
      default: (void)loaded.settings.getString(key); break;
    }
  }
  (void)netConfigFromSettings(loaded.settings);
  (void)uiSettingsFrom(loaded.settings);
  (void)servicesSettingsFrom(loaded.settings);
  (void)audioOptionsFromSettings(loaded.settings, true);
}

void fontCheck(std::span<const std::uint8_t> bytes) { (void)fontProblem(bytes); }

namespace {
std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

void promotionReply(std::span<const std::uint8_t> bytes) {
  // The header check gets only a code taken from a reply that parsed, never the raw bytes.
  if (const auto app = game::readApp(asText(bytes))) (void)game::isHeaderValue(app->pro_code);
}

void versionNumber(std::span<const std::uint8_t> bytes) {
  // Two versions from one input: the text before the first newline against the rest.
  const std::string_view text = asText(bytes);
  // Without a newline find() gives npos, and substr() throws for a start past the end. Clamped to
  // the size, "1.2" splits at 3: the first version gets it all, the second an empty text.
  const std::size_t split = std::min(text.find('\n'), text.size());
  const auto a = game::versionParts(text.substr(0, split));
  const auto b = game::versionParts(text.substr(split));
  // Only two versions that both parsed can be compared.
  if (a && b) (void)game::compareVersions(*a, *b);
}

void pictureDecode(std::span<const std::uint8_t> bytes) { (void)tryDecodePicture(bytes); }

}  // namespace velkaro_fuzz
