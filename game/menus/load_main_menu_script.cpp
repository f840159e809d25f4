/*
 * Holds the start-up scene until startScene is set, then counts down in update and loads the menu
 * scene. The flag is process-wide, so code without a reference to this component can release the
 * countdown.
 */
#include "game/menus/load_main_menu_script.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "game/scenes/scene_table.h"
#include "game/state/saved_state.h"

namespace game {

void loadMainMenuScript::awake() {
  // The countdown uses deltaTime and would stand still if an earlier scene had left the time scale
  // at 0.
  engine::Time::setTimeScale(1);
  musicAS = musicaudioSource ? musicaudioSource->getComponent<engine::AudioSource>() : nullptr;
  // With no stored volume the source keeps the level it already has.
  if (musicAS && saved::musicVol().exists()) musicAS->setVolume(saved::musicVol().get(1));
}

void loadMainMenuScript::start() {
  if (engine::Application::isEditor()) invoke("loadlevel", 4);
}

void loadMainMenuScript::loadlevel() { startScene = true; }

void loadMainMenuScript::update() {
  if (!startScene) return;
  // In an editor the default wait is about 8 s: 4 s until loadlevel, then 4 s here.
  totalTime -= engine::Time::deltaTime();
  if (totalTime < 0) engine::Engine::current().scenes().loadScene(kMenuScene);
}

void loadMainMenuScript::showAds() {
  if (!engine::Application::isEditor()) AdsManager::instance().ShowArdoIntersitial();
}

VELKARO_REGISTER(loadMainMenuScript) {
  r.field("totalTime", &loadMainMenuScript::totalTime);
  r.field("LoadingText", &loadMainMenuScript::LoadingText);
  r.field("musicaudioSource", &loadMainMenuScript::musicaudioSource);
  r.field("musicAS", &loadMainMenuScript::musicAS);
  r.op("loadlevel", &loadMainMenuScript::loadlevel);
  r.op("showAds", &loadMainMenuScript::showAds);
}

}  // namespace game
