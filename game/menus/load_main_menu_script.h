// loadMainMenuScript: the start-up loader of scene 0. It applies the stored music volume to the
// start-up music and, once startScene is set (the start interstitial failed or loaded without
// focus: AdsManager; in an editor run by loadlevel 4 s after start), counts totalTime (4 s by
// default) down in game time and loads the menu scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class loadMainMenuScript : public engine::Behaviour {
  VELKARO_COMPONENT(loadMainMenuScript)
public:
  loadMainMenuScript() = default;
  loadMainMenuScript(const loadMainMenuScript&) = default;

  // Process-wide values.
  // The start-up scene may count down and load the menu scene
  VELKARO_PROCESS_VALUE(loadMainMenuScript, bool, startScene, false);

  float totalTime = 4;  // seconds
  engine::Ref<engine::Text> LoadingText;  // never written
  engine::Ref<engine::GameObject> musicaudioSource;
  engine::Ref<engine::AudioSource> musicAS;

  void loadlevel();
  void showAds();

protected:
  void awake() override;
  void start() override;
  void update() override;
};

}  // namespace game
