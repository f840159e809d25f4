// The nine tracks of the classic race, headless, each in the full race scene on the rally map with
// the player's car driven by a computer driver as well: for each track its length, the winner's
// time (from the release of the cars to the first car over the finish), the player's finishing
// order (the finish's playerPosition: the standings would count the player's own driver among
// the opponents), the player's time and the wall time of the run. The navigation mesh is built
// once and then loaded from a cache in a directory of its own, removed at the end.
//
//   bench_ai_tracks            all nine
//   bench_ai_tracks 3 7        tracks 3 and 7
//   bench_ai_tracks --trace 3  with the player's car every 2 s

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <unistd.h>

#include "engine/platform/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "game/garage/car_selection.h"
#include "game/menus/buttons_script.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/scenes/kept_maps.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/scene_table.h"
#include "game/state/process_values.h"
#include "game/world/rally_map.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  float length = 0;
  bool finished = false;
  float winner = 0, player = 0;  // seconds from the release
  int playerPosition = 0;
  int waypointsLeft = 0;  // the player's progress number when it did not finish
  bool mesh = false;
  double wall = 0;
};

Run race(int track, const std::filesystem::path& cache, bool trace) {
  const auto t0 = Clock::now();
  game::resetProcessWideValues();
  engine::Engine engine;
  engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::UiSystem>());
  engine.addService(std::make_unique<engine::PhysicsWorld>());
  engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  engine.addService(engine::Renderer::createNull(1280, 720));
  engine::NavConfig nav;
  nav.cacheDirectory = cache;
  auto& navigation = engine.addService(std::make_unique<engine::NavigationSystem>(nav));
  game::GameControllerScript::whichlevel = 1;
  game::ButtonsScript::Levels = track;
  game::car_selection::COUNT = 0;
  game::registerRaceScenes(engine.scenes());
  engine.scenes().loadSceneNow(game::kRaceScene);
  navigation.finishBuild();  // the loading overlay's part: frames here run far faster than real time

  engine::GameObject* player = engine::findWithTag("Player");
  game::addDriver(*player);
  auto* controller = player->getComponent<game::CarController>();
  auto* finish = engine::findObjectOfType<game::LevelSuccessScript>();

  Run r;
  r.length = game::keptRallyMap().tracks[std::size_t(track)].length;
  constexpr double dt = 0.02;
  double t = 0, release = -1;
  int over = finish->playerPosition;
  for (int frame = 0; frame < int(900 / dt) && !game::LevelSuccessScript::decided(); ++frame) {
    engine.frame(dt);
    t += dt;
    if (release < 0 && controller->canControl) {
      release = t;
      if (trace) {
        const engine::Vector3 e = finish->transform()->position();
        const auto& route = player->getComponent<game::AICarController>()->waypointsContainer->waypoints;
        const engine::Vector3 last = route[route.size() - 2]->position();
        std::printf("  finish at (%.1f, %.1f, %.1f), the route's last point at (%.1f, %.1f, %.1f)\n", e.x, e.y, e.z,
                    last.x, last.y, last.z);
      }
    }
    if (finish->playerPosition != over && r.winner == 0) r.winner = float(t - release);
    over = finish->playerPosition;
    if (trace && frame % 100 == 0) {
      const auto* d = player->getComponent<game::AICarController>();
      const engine::Vector3 p = player->transform()->position();
      std::printf("  %5.0f s (%.0f, %.0f, %.0f) %3.0f km/h dir %d waypoint %d (%d) steer %.2f rays %.2f gas %.2f brake %.2f%s%s\n",
                  t, p.x, p.y, p.z, controller->speed, controller->direction, d->currentWaypoint, d->wayPointName,
                  d->steerInput, d->rayInput, d->gasInput, d->brakeInput, d->inBrakeZone ? " zone" : "",
                  d->navigator && d->navigator->isOnNavMesh() ? "" : " off-mesh");
    }
  }
  r.finished = game::LevelSuccessScript::decided();
  r.player = float(t - release);
  if (r.winner == 0) r.winner = r.player;
  r.playerPosition = finish->playerPosition;
  r.waypointsLeft = player->getComponent<game::AICarController>()->wayPointName;
  r.mesh = navigation.hasMesh();
  r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return r;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  std::vector<int> tracks;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--trace")
      trace = true;
    else
      tracks.push_back(std::atoi(argv[i]));
  }
  spdlog::set_level(spdlog::level::warn);
  if (tracks.empty())
    for (int k = 0; k < game::kRallyTracks; ++k) tracks.push_back(k);
  const std::filesystem::path cache = std::filesystem::temp_directory_path() / ("velkaro-ai-tracks-" + std::to_string(::getpid()));
  const game::VehicleSettings saved = game::VehicleSettings::instance();
  std::printf("track  length   winner  player  finish order  (navigation mesh, wall time)\n");
  int finished = 0;
  for (int k : tracks) {
    if (k < 0 || k >= game::kRallyTracks) continue;
    const bench::Run r = bench::race(k, cache, trace);
    finished += r.finished;
    if (r.finished)
      std::printf("%5d  %5.0f m  %5.1f s  %5.1f s  %d of 6        (%s, %.1f s)\n", k, r.length, r.winner, r.player,
                  r.playerPosition, r.mesh ? "mesh" : "no mesh", r.wall);
    else
      std::printf("%5d  %5.0f m  the player did not finish in %.0f s (heading for waypoint %d)  (%s, %.1f s)\n", k,
                  r.length, r.player, r.waypointsLeft, r.mesh ? "mesh" : "no mesh", r.wall);
    std::fflush(stdout);
  }
  game::VehicleSettings::instance() = saved;
  std::filesystem::remove_all(cache);
  std::printf("%d of %zu tracks finished\n", finished, tracks.size());
  return finished == int(tracks.size()) ? 0 : 1;
}
