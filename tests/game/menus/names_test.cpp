// Every member and operation of the menus' classes, reached by name through the automation runner
// as a script sees them, in one scene that carries them all.
#include <sstream>

#include "engine/app/script_runner.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/links.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "game/ads/ads_manager.h"
#include "game/menus/buttons_script.h"
#include "game/menus/font.h"
#include "game/menus/grid_layout_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/load_main_menu_script.h"
#include "game/menus/loadingamplayyyy.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/mobile_buttons.h"
#include "game/menus/myvolume.h"
#include "game/menus/rating_bar.h"
#include "game/menus/share_sheet.h"
#include "game/menus/ui_controller.h"
#include "game/menus/ui_steering_wheel_controller.h"
#include "game/race/game_controller_script.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

using nlohmann::json;

// One scene holds the components under test, and a script reaches their members and operations by
// "Class.name". kMembers pairs each member with the kind of JSON value it should print as, and
// printsAs() judges the printed value. NamesTest::run() hands a JSON script to the engine's runner
// through Host, which steps the frames, and parses the output line by line. One test prints the
// whole member table in a single command; the other makes a list of calls and matches each output
// line to its call by position.
enum class Kind { Flag, Int, Number, Text, Vector2, Path, Null, Paths, Record };

// Judges the form of a value, not the value itself. Two kinds look further: a Path also has to
// resolve, and Paths needs at least one entry, of which only the first is checked.
bool printsAs(const json& j, Kind kind) {
  switch (kind) {
    case Kind::Flag: return j.is_boolean();
    // Stricter than Number, which takes integers too: 3 passes as both, 3.0 only as Number.
    case Kind::Int: return j.is_number_integer();
    case Kind::Number: return j.is_number();
    case Kind::Text: return j.is_string();
    // Only the length is checked; the type of the two entries is not.
    case Kind::Vector2: return j.is_array() && j.size() == 2;
    // is_string() has to come first, because get<std::string>() throws on a value of another type.
    case Kind::Path: return j.is_string() && engine::app::resolveScriptPath(j.get<std::string>());
    case Kind::Null: return j.is_null();
    // empty() has to come before j[0], because indexing past the end of a const JSON array is
    // undefined. It also means that the scene must put something into each list named as Paths.
    case Kind::Paths: return j.is_array() && !j.empty() && j[0].is_string();
    case Kind::Record: return j.is_object();
  }
  // The switch has no default, so a new kind without a case of its own ends here and fails its
  // check.
  return false;
}

using K = Kind;
// An object reference that the scene leaves unset prints null and not a path, as car_cam does. A
// new row for such a member therefore needs either an object in the NamesTest scene or Kind::Null.
const std::pair<const char*, Kind> kMembers[] = {
    // Scene flow.
    {"loadMainMenuScript.startScene", K::Flag}, {"loadMainMenuScript.totalTime", K::Number},
    {"loadMainMenuScript.LoadingText", K::Path}, {"loadMainMenuScript.musicaudioSource", K::Path},
    {"loadMainMenuScript.musicAS", K::Path}, {"LevelLoader.WhichScene", K::Text}, {"LevelLoader.Main", K::Path},
    {"LevelLoader.LevelSelection", K::Path}, {"loadingamplayyyy.loadinggameplaygo", K::Path},
    {"AdsManager.interstitialsAsked", K::Int}, {"AdsManager.videosAsked", K::Int},
    // The button handler; its timeLeft is the start text's, not the race clock.
    {"ButtonsScript.Levels", K::Int}, {"ButtonsScript.indexvalue", K::Int}, {"ButtonsScript.instance", K::Path},
    {"ButtonsScript.timeLeft", K::Number}, {"ButtonsScript.startText", K::Path},
    {"ButtonsScript.IsGameStart", K::Flag}, {"ButtonsScript.baseTH", K::Int}, {"ButtonsScript.basePPI", K::Int},
    {"ButtonsScript.dragTH", K::Int}, {"ButtonsScript.Controller", K::Paths}, {"ButtonsScript.controlmode", K::Text},
    {"ButtonsScript.score_text", K::Path}, {"ButtonsScript.game_sound", K::Path}, {"ButtonsScript.car_cam", K::Null},
    {"ButtonsScript.sound", K::Paths}, {"ButtonsScript.classiclevelsgo", K::Path},
    {"ButtonsScript.Eliminationlevelsgo", K::Path}, {"ButtonsScript.checkpointlevelsgo", K::Path},
    {"ButtonsScript.deullevslsgo", K::Path}, {"ButtonsScript.buttonAd", K::Path},
    {"ButtonsScript.compeleteboolqev", K::Flag}, {"ButtonsScript.failboolqev", K::Flag},
    {"ButtonsScript.pauseboolqev", K::Flag}, {"GameControllerScript.timeLeft", K::Number},
    // The main menu and what goes with it.
    {"Mainmenuscruptad.levelSelection", K::Flag}, {"Mainmenuscruptad.isStoreSelection", K::Flag},
    {"Mainmenuscruptad.IsversionOpen", K::Flag}, {"Mainmenuscruptad.instance", K::Path},
    {"Mainmenuscruptad.mainmenupanel", K::Path}, {"Mainmenuscruptad.carshowroompanel", K::Path},
    {"Mainmenuscruptad.modeselectionpanel", K::Path}, {"Mainmenuscruptad.levelselection", K::Path},
    {"Mainmenuscruptad.DailyRewardPanel", K::Path}, {"Mainmenuscruptad.Canvas", K::Path},
    {"Mainmenuscruptad.buttonad", K::Path}, {"Mainmenuscruptad.isSetting", K::Flag},
    {"Mainmenuscruptad.isfeedback", K::Flag}, {"Mainmenuscruptad.isQuit", K::Flag},
    {"Mainmenuscruptad.moregamesbool", K::Flag}, {"Mainmenuscruptad.feedbackpanel", K::Path},
    {"Mainmenuscruptad.continueint", K::Int}, {"Mainmenuscruptad.quitpanel", K::Path},
    {"Mainmenuscruptad.settingPanel", K::Path}, {"Mainmenuscruptad.ispaused", K::Flag},
    {"Mainmenuscruptad.shopModels", K::Path}, {"Mainmenuscruptad.carspecs", K::Path},
    {"Mainmenuscruptad.musicaudioSource", K::Path}, {"Mainmenuscruptad.soundaudioSource", K::Path},
    {"Mainmenuscruptad.musicSlider", K::Path}, {"Mainmenuscruptad.soundSlider", K::Path},
    {"Mainmenuscruptad.musicAS", K::Path}, {"Mainmenuscruptad.soundAS", K::Path},
    {"myvolume.soundstar", K::Number}, {"ShareSheet.lastIntent", K::Record}, {"ShareSheet.panel", K::Path},
    {"ShareSheet.title", K::Path}, {"ShareSheet.subject", K::Path}, {"ShareSheet.text", K::Path},
    {"gridLayoutScript.instance", K::Path},
    // Touch controls.
    {"UIController.instance", K::Path}, {"UIController.input", K::Number}, {"UIController.pressing", K::Flag},
    {"UIController.needleSpeedControl", K::Flag}, {"UIController.action", K::Text},
    {"UISteeringWheelController.steeringWheelTexture", K::Path}, {"UISteeringWheelController.input", K::Number},
    {"UISteeringWheelController.steeringWheelAngle", K::Number},
    {"UISteeringWheelController.steeringWheelMaximumsteerAngle", K::Number},
    {"UISteeringWheelController.steeringWheelResetPosSpeed", K::Number},
    {"UISteeringWheelController.steeringWheelCenterDeadZoneRadius", K::Number},
    {"UISteeringWheelController.steeringWheelRect", K::Path},
    {"UISteeringWheelController.steeringWheelCanvasGroup", K::Path},
    {"UISteeringWheelController.steeringWheelTempAngle", K::Number},
    {"UISteeringWheelController.steeringWheelNewAngle", K::Number},
    {"UISteeringWheelController.steeringWheelPressed", K::Flag},
    {"UISteeringWheelController.steeringWheelCenter", K::Vector2},
    {"UISteeringWheelController.steeringWheelTouchPos", K::Vector2},
    {"UISteeringWheelController.keyboardTurnSpeed", K::Number}, {"MobileButtons.index", K::Int},
    {"MobileButtons.gasButton", K::Path}, {"MobileButtons.brakeButton", K::Path}, {"MobileButtons.leftButton", K::Path},
    {"MobileButtons.rightButton", K::Path}, {"MobileButtons.handbrakeButton", K::Path},
    {"MobileButtons.NOSButton", K::Path}, {"MobileButtons.steeringWheel", K::Path}, {"MobileButtons.b_place", K::Path},
    {"MobileButtons.VC", K::Vector2}, {"MobileButtons.orgBrakeButtonPos", K::Vector2},
    {"VehicleSettings.UIButtonSensitivity", K::Number}, {"VehicleSettings.UIButtonGravity", K::Number},
    {"VehicleSettings.useSteeringWheelForSteering", K::Flag},
    {"VehicleSettings.useAccelerometerForSteering", K::Flag}, {"VehicleSettings.gyroSensitivity", K::Number},
    // Rating.
    {"RatingBar.RatingBarpannel", K::Path}, {"RatingBar.MailPannel", K::Path}, {"RatingBar.KEY_RATING_STARS", K::Text},
    {"RatingBar.stars", K::Paths}, {"RatingBar.curRating", K::Int}, {"RatingBar.onRatingSet", K::Path},
    {"RatingEvent.lastRating", K::Int},
};

// Lets the script runner advance the test's own engine. runFrames() steps by 0.02 s and
// frameTime() reports the same number; the two have to stay equal, or a caller that turns seconds
// into frames would run for the wrong time.
struct Host : engine::app::ScriptHost {
  // Held by reference, so the engine has to outlive the host. In NamesTest it does: the engine
  // belongs to the base class, which is built before the host and destroyed after it.
  engine::Engine& engine;
  explicit Host(engine::Engine& e) : engine(e) {}
  // A count of 0 or less runs no frame.
  void runFrames(long n) override {
    for (long i = 0; i < n; ++i) engine.frame(0.02);
  }
  double frameTime() const override { return 0.02; }
};

// The constructor describes scene 1 and loads it, so a test starts with the objects in place but
// without having run a frame. That is why both scripts begin with a "frames" step.
class NamesTest : public MenuWorld {
protected:
  NamesTest() {
    // Set before the load, so that the touch controls start with the mobile controller type. The
    // MenuWorld destructor puts the earlier settings back.
    VehicleSettings::instance().controllerType = ControllerType::Mobile;
    // Runs inside load(1) below and again whenever scene 1 is built anew, which the calls that
    // change scenes can cause. It must therefore create everything afresh and keep nothing from an
    // earlier build.
    content[1] = [this] {
      engine::GameObject* all = engine::GameObject::create("All");
      // Place and size stay at their defaults, because the tests look at names and kinds and not
      // at the layout.
      auto panel = [this](const char* name) { return widget(name); };
      auto* loader = all->addComponent<loadMainMenuScript>();
      loader->LoadingText = panel("Loading Text")->addComponent<engine::Text>();
      loader->musicaudioSource = panel("Music");
      // musicAS is not assigned here, yet the table expects a path for it, so the script has to
      // find this source from musicaudioSource by itself.
      loader->musicaudioSource->addComponent<engine::AudioSource>();
      auto* levels = all->addComponent<LevelLoader>();
      levels->Main = panel("Main");
      levels->LevelSelection = panel("Level Selection");
      all->addComponent<loadingamplayyyy>()->loadinggameplaygo = panel("Loading");
      all->addComponent<nextlevelnew>();
      all->addComponent<levelpausezertimeqevi>();
      auto* b = all->addComponent<ButtonsScript>();
      b->startText = panel("Start Text")->addComponent<engine::Text>();
      b->score_text = panel("Coins")->addComponent<engine::Text>();
      b->game_sound = panel("Game Sound");
      // One image for each control mode, in the order of modes 0, 1 and 2. An empty list would
      // also fail the Paths check on Controller.
      for (const char* m : {"UI", "Tilt", "Wheel"}) b->Controller.push_back(panel(m)->addComponent<engine::Image>());
      for (const char* s : {"Sound On", "Sound Off"}) b->sound.push_back(panel(s)->addComponent<engine::Image>());
      b->classiclevelsgo = panel("Classic");
      b->Eliminationlevelsgo = panel("Elimination");
      b->checkpointlevelsgo = panel("Checkpoint");
      b->deullevslsgo = panel("Duel");
      b->buttonAd = panel("Ad");
      auto* m = all->addComponent<Mainmenuscruptad>();
      // These panels share one name. That is enough here, because the check asks only that each
      // printed path resolves, not that the paths differ.
      for (auto* f : {&m->mainmenupanel, &m->carshowroompanel, &m->modeselectionpanel, &m->levelselection,
                      &m->DailyRewardPanel, &m->Canvas, &m->buttonad, &m->feedbackpanel, &m->quitpanel,
                      &m->settingPanel, &m->shopModels, &m->carspecs})
        *f = panel("Panel");
      // The menu and the loading script share one music object, so the audio source added above
      // serves both.
      m->musicaudioSource = loader->musicaudioSource;
      m->soundaudioSource = panel("Sound");
      m->soundaudioSource->addComponent<engine::AudioSource>();
      m->musicSlider = panel("Music Slider")->addComponent<engine::Slider>();
      m->soundSlider = panel("Sound Slider")->addComponent<engine::Slider>();
      panel("Engine Sound")->addComponent<myvolume>();
      // font works on the text of its own object, so the chain goes back from the text to its
      // object before adding it.
      panel("Label")->addComponent<engine::Text>()->gameObject()->addComponent<font>();
      panel("Grid")->addComponent<gridLayoutScript>();
      auto* sheet = all->addComponent<ShareSheet>();
      sheet->panel = panel("Share");
      sheet->title = panel("Share Title")->addComponent<engine::Text>();
      sheet->subject = panel("Share Subject")->addComponent<engine::Text>();
      sheet->text = panel("Share Text")->addComponent<engine::Text>();
      auto* controls = all->addComponent<MobileButtons>();
      // Six objects carry a UIController, so a name such as "UIController.input" does not say
      // which one is meant. The checks are written to hold for any of them.
      for (auto* f : {&controls->gasButton, &controls->brakeButton, &controls->leftButton, &controls->rightButton,
                      &controls->handbrakeButton, &controls->NOSButton})
        *f = panel("Button")->addComponent<UIController>();
      // widget() has already added the rect, so it is fetched and not added a second time.
      controls->b_place = panel("Brake Place")->getComponent<engine::RectTransform>();
      engine::GameObject* wheel = panel("Wheel");
      // The group has to be on the same object as the image. The controller is given only the
      // image, yet its rect and its group are both expected to print as paths.
      wheel->addComponent<engine::CanvasGroup>();
      auto* steering = all->addComponent<UISteeringWheelController>();
      steering->steeringWheelTexture = wheel->addComponent<engine::Image>();
      controls->steeringWheel = steering;
      auto* rating = all->addComponent<RatingBar>();
      rating->RatingBarpannel = panel("Stars");
      rating->MailPannel = panel("Mail");
      // One star is enough for the list to print. setRating(4) in the second test therefore asks
      // for more stars than there are images.
      rating->stars.push_back(panel("Star")->addComponent<engine::Image>());
      rating->onRatingSet = all->addComponent<RatingEvent>();
      // CheckUnlockCode is given this object by the path "Canvas/Code", so the two names have to
      // change together. Nothing is typed into the field.
      panel("Code")->addComponent<engine::InputField>();
    };
    saved::controlmode().set(2);  // the wheel mode binds the wheel's rect and group
    // Comes last, because building the scene needs the content function, the controller type and
    // the stored control mode.
    load(1);
  }
  // Runs the script, leaves its outcome in `error`, which is empty on success, and returns the
  // printed lines as JSON. Check `error` before using the lines, since a script that stops early
  // prints fewer of them. The next call overwrites it.
  std::vector<json> run(const json& script) {
    std::ostringstream out;
    engine::app::ScriptRunner runner(engine, host, out);
    error = runner.run(script);
    std::vector<json> lines;
    std::istringstream in(out.str());
    // parse() throws on a line that is not JSON, so stray output makes the test fail instead of
    // being skipped.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  Host host{engine};
  std::optional<engine::app::ScriptError> error;
};

TEST_F(NamesTest, EveryMemberReadsByNameAsItsKind) {
  json names = json::array();
  for (const auto& [name, kind] : kMembers) names.push_back(name);
  // The three frames let the scripts start and bind what they look up for themselves. All names
  // then go into one print command, so there is a single output line, read below as lines.at(0).
  auto lines = run(json::array({{{"frames", 3}}, {{"print", {{"values", names}}}}}));
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  const json& values = lines.at(0)["values"];
  for (const auto& [name, kind] : kMembers)
    EXPECT_TRUE(printsAs(values[name], kind)) << name << " printed " << values[name].dump();
  // Three frames of 0.02 s bring the count from 3 down to 2.94. The race clock has the same member
  // name, so the two checks together show that the class part of a name decides which one is read.
  EXPECT_EQ(values["ButtonsScript.timeLeft"].get<float>(), 3 - 3 * 0.02f) << "the start text's count";
  EXPECT_EQ(values["GameControllerScript.timeLeft"], 120) << "the race clock, apart";
  // Nothing has been shared in this test, so the type is already present in an unused intent.
  EXPECT_EQ(values["ShareSheet.lastIntent"]["type"], "text/plain");
}

TEST_F(NamesTest, EveryOperationIsCalledByName) {
  // Each entry is an operation with its argument list; {3} becomes the array [3], and an object is
  // passed by its path. The order matters: Resume comes after the pause operations, and getRating
  // stands before setRating, or it could not return 0.
  const std::pair<const char*, json> calls[] = {
      {"loadMainMenuScript.loadlevel", json::array()}, {"loadMainMenuScript.showAds", json::array()},
      {"LevelLoader.back", json::array()}, {"levelpausezertimeqevi.ontimescalezero", json::array()},
      {"loadingamplayyyy.onloadingoff", json::array()}, {"AdsManager.ShowArdoIntersitial", json::array()},
      {"AdsManager.ShowKorraAd", json::array()}, {"AdsManager.HandleOnStartAdFailedToLoad", json::array()},
      {"ButtonsScript.LoadLevl", {3}}, {"ButtonsScript.CategorySelection", {2}},
      {"ButtonsScript.panelssettingsqev", json::array()}, {"ButtonsScript.Pause", json::array()},
      {"ButtonsScript.Addshow", json::array()}, {"ButtonsScript.onlevelpauseadsqev", json::array()},
      {"ButtonsScript.ontimescalezeroqevii", json::array()}, {"ButtonsScript.Resume", json::array()},
      {"ButtonsScript.SoundOn", json::array()}, {"ButtonsScript.SoundOff", json::array()},
      {"ButtonsScript.UI", json::array()}, {"ButtonsScript.Tilting", json::array()},
      {"ButtonsScript.Steering", json::array()}, {"ButtonsScript.checkControlPref", json::array()},
      {"ButtonsScript.CheckUnlockCode", {{{"object", "Canvas/Code"}}}}, {"ButtonsScript.More", json::array()},
      {"ButtonsScript.Rateit", json::array()}, {"ButtonsScript.LoadLevelonNextbtn", json::array()},
      {"ButtonsScript.showadHere", json::array()}, {"Mainmenuscruptad.musicSliderftn", json::array()},
      {"Mainmenuscruptad.soundSliderftn", json::array()}, {"Mainmenuscruptad.onquitgame", json::array()},
      {"Mainmenuscruptad.onquitgameNooooo", json::array()}, {"Mainmenuscruptad.onfeedbackpanelon", json::array()},
      {"Mainmenuscruptad.onfeedbackpaneloff", json::array()}, {"Mainmenuscruptad.openSettingPanelftn", json::array()},
      {"Mainmenuscruptad.offSetting", json::array()}, {"Mainmenuscruptad.playClicked", json::array()},
      {"Mainmenuscruptad.openMoreGamePanelftn", json::array()},
      {"Mainmenuscruptad.closeMoreGamePanelftn", json::array()}, {"Mainmenuscruptad.MoreGamesftn", json::array()},
      {"Mainmenuscruptad.OpenDailyRewardPanelFtn", json::array()}, {"Mainmenuscruptad.sharebtnftn", json::array()},
      {"Mainmenuscruptad.onfeedbackpanelyeesss", json::array()}, {"Mainmenuscruptad.playbtnClick", json::array()},
      {"ShareSheet.CopyToClipboard", json::array()}, {"ShareSheet.OpenInBrowser", json::array()},
      {"ShareSheet.Email", json::array()}, {"ShareSheet.Close", json::array()},
      {"gridLayoutScript.OnEnableButton", json::array()}, {"UIController.OnPress", {true}},
      {"UISteeringWheelController.isSteeringWheelPressed", json::array()}, {"MobileButtons.ChangeController", {1}},
      {"MobileButtons.changemycontrolok", json::array()}, {"RatingBar.getRating", json::array()},
      {"RatingBar.setRating", {4}}, {"RatingBar.onStarCheck", {0}}, {"RatingBar.showStars", {1}},
      {"RatingBar.OkFeedback", json::array()}, {"RatingBar.sendMail", json::array()},
      {"RatingBar.sendEmail", {"a@b.example", "Hi", "There"}}, {"RatingBar.nomail", json::array()},
      {"RatingEvent.Invoke", {2}},
      // Last: the ones that leave the scene or the program.
      {"ButtonsScript.onloadingadsssssss", json::array()}, {"ButtonsScript.Restart", json::array()},
      {"ButtonsScript.Continue", json::array()}, {"ButtonsScript.LoadMainScene", json::array()},
      {"LevelLoader.NextLevel", json::array()}, {"LevelLoader.MainLoad", json::array()},
      {"AdsManager.HandleOnStartAdClosed", json::array()}, {"AdsManager.RequestStartInterstitial", json::array()},
      {"Mainmenuscruptad.onquitgameyesss", json::array()}, {"ButtonsScript.yes", json::array()},
  };
  engine::LinkCapture links;  // no browser opens
  // Two frames give the components time to start before the first call reaches them.
  json script = json::array({{{"frames", 2}}});
  // Every call prints, even one without a useful result, so there is one line for each call in the
  // same order. result() depends on this when it reads lines[i] for calls[i].
  for (const auto& [op, args] : calls) script.push_back({{"call", op}, {"args", args}, {"print", true}});
  auto lines = run(script);
  // Step numbers start at 1 and the frames step takes the first, so the call at index i is step i
  // + 2. An error at step 2 therefore names calls[0].
  ASSERT_FALSE(error) << calls[error->step - 2].first << ": " << error->reason;
  // Must hold before result() is used, because a missing line would shift the later results to the
  // wrong operations.
  ASSERT_EQ(lines.size(), std::size(calls));
  // Finds the printed result by the operation's name, taking the first match. A name that is not
  // in the list gives a text that equals neither false nor 0, so a misspelt name fails the check
  // instead of passing.
  auto result = [&](std::string_view op) {
    for (std::size_t i = 0; i < std::size(calls); ++i)
      if (calls[i].first == op) return lines[i]["result"];
    return json("no such call");
  };
  EXPECT_EQ(result("UISteeringWheelController.isSteeringWheelPressed"), false);
  EXPECT_EQ(result("RatingBar.getRating"), 0) << "before any rating";
  EXPECT_EQ(saved::unlock(1).get(0), 0) << "an empty code field unlocks nothing";
}

}  // namespace
}  // namespace game::testing
