/*
 * Builds the start-up screen in one pass, ending with the progress bar. The stored settings are
 * applied before any object is made. The loader component comes before the widgets, so its text is
 * handed over once the canvas exists, and StartupProgress then receives both the loader and the
 * bar image, which ties the two together.
 */
#include "game/scenes/startup_scene.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/ads/ad_initialize.h"
#include "game/menus/load_main_menu_script.h"
#include "game/menus/player_settings.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_scene_parts.h"

namespace game {

using namespace engine;

void buildStartupScene() {
  PlayerSettings::applyStored();
  ensureFrameRateReadout();
  GameObject* eye = GameObject::create("Main Camera");
  eye->setTag("MainCamera");
  eye->transform()->setEulerAngles({-10, 20, 0});
  eye->addComponent<Camera>()->setClearFlags(CameraClearFlags::Skybox);
  eye->addComponent<AudioListener>();
  eye->addComponent<SlowTurn>()->degreesPerSecond = 2;
  // With no active renderer the sky is left alone and the rest of the screen is still built.
  if (Renderer* renderer = Renderer::active()) renderer->settings().skybox = Material::sky(SkyPreset::Sunset);

  GameObject* music = GameObject::create("Music");
  auto* source = music->addComponent<AudioSource>();
  source->setClip(builtinClip("music_menu"));
  source->setLoop(true);
  source->setVolume(0.8f);

  GameObject* loaderObject = GameObject::create("StartupLoader");
  auto* loader = loaderObject->addComponent<loadMainMenuScript>();
  // The loader gets the object that carries the AudioSource, not the source itself.
  loader->musicaudioSource = music;
  GameObject::create("Ads")->addComponent<adInitialize>();

  GameObject* canvas = kit::canvas();
  GameObject* title = kit::node("Title", canvas, {0.5f, 0.5f}, {900, 260}, {0, 60});
  kit::text("Name", title, "VELKARO", {0.5f, 0.5f}, {900, 150}, {0, 30}, 128, TextAnchor::MiddleCenter, true);
  kit::text("Tagline", title, "RALLY", {0.5f, 0.5f}, {900, 60}, {0, -80}, 40, TextAnchor::MiddleCenter, true)->color =
      kit::kAccent;
  GameObject* track = kit::node("Progress", canvas, {0.5f, 0}, {520, 12}, {0, 120});
  kit::card(track, kit::kBacking, 6);
  GameObject* barObject = kit::fill("Bar", track);
  auto* bar = kit::card(barObject, kit::kAccent, 6);
  // A filled image is drawn up to its fillAmount, so starting at 0 shows an empty track until
  // progress arrives.
  bar->type = ImageType::Filled;
  bar->fillAmount = 0;
  loader->LoadingText = kit::text("Loading", canvas, "Loading", {0.5f, 0}, {520, 40}, {0, 150}, 22);
  loader->LoadingText->color = kit::kMuted;
  // Sits on the loader's own object and needs both links below.
  auto* progress = loaderObject->addComponent<StartupProgress>();
  progress->loader = loader;
  progress->bar = bar;
}

}  // namespace game
