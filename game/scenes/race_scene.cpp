#include "game/scenes/race_scene.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/effects/placements.h"
#include "game/garage/car_selection.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/loadingamplayyyy.h"
#include "game/menus/menu_navigator.h"
#include "game/menus/mobile_buttons.h"
#include "game/menus/race_keys.h"
#include "game/race/chase_camera.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/levelcompletepositionss.h"
#include "game/race/player_postion_script.h"
#include "game/race/race_modes.h"
#include "game/race/start_countdown.h"
#include "game/race/track_triggers.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_navigation.h"
#include "game/race/vehicle/ai_route.h"
#include "game/race/traffic.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/wrong_path.h"
#include "game/scenes/kept_maps.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/race_hud.h"
#include "game/scenes/race_scene_parts.h"
#include "game/scenes/race_test_map.h"
#include "game/scenes/scene_table.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_models.h"
#include "game/world/duel_map.h"
#include "game/world/map_objects.h"
#include "game/world/rally_map.h"
#include "game/world/world_sky.h"

namespace game {

using namespace engine;

namespace {

// Sets a member of a component by name when its class registers it: the race's other classes
// (the standings' widgets, the countdown's display) are wired through the names they carry.
void wire(Object* target, const std::string& member, const Value& value) {
  if (!target) return;
  if (const FieldInfo* field = registry().findField(member); field && field->set) field->set(target, value);
}

GameObject* trigger(const std::string& name, Transform* parent, Vector3 size, Vector3 center = {}) {
  GameObject* go = GameObject::create(name, parent);
  go->addComponent<BoxCollider>(size, center)->setIsTrigger(true);
  return go;
}

void look(GameObject* go, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vector3 at = {}) {
  GameObject* shape = GameObject::create("Look", go->transform());
  shape->transform()->setLocalPosition(at);
  shape->addComponent<MeshFilter>(std::move(mesh));
  shape->addComponent<MeshRenderer>(std::move(material));
}

// The sun follows the sky the setup picks (its light and fog come along).
void sunAndSky(GameControllerScript& race) {
  GameObject* sun = GameObject::create("Sun");
  sun->addComponent<Light>();
  auto* light = sun->addComponent<SkyLight>();
  race.Skybox.assign(raceSkies().begin(), raceSkies().end());
  if (Renderer* renderer = Renderer::active()) light->apply(renderer->settings(), 0);
}

TrackPlan plan(const WorldPose& root, const TrackData* track) {
  TrackPlan t{root.position, root.rotation(), {}, {}, {}};
  if (!track) return t;
  for (const RoutePoint& p : track->route) t.route.push_back({p.position, p.rotation, p.number});
  for (const RoutePoint& p : track->nitroSpots) t.nitroSpots.push_back({p.position, p.rotation, p.number});
  for (const RoutePoint& p : track->bonusGates) t.bonusGates.push_back({p.position, p.rotation, p.number});
  t.checkpointSize = track->checkpointTrigger.size;
  for (const BrakeZonePlacement& z : track->brakeZones) t.brakeZones.push_back({z.box.center, z.box.size, z.box.rotation, z.targetSpeed});
  return t;
}

// The map's ground (terrain and roads) on a layer of its own, which the drivers' rays look past: a
// rise in the road ahead is no obstacle.
void groundLayer(const BuiltMap& map) {
  std::vector<Transform*> open;
  for (GameObject* go : map.walkable) open.push_back(go->transform());
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    t->gameObject()->setLayer(kGroundLayer);
    for (int i = 0; i < t->childCount(); ++i) open.push_back(t->getChild(i));
  }
}

// The world's tracks: the nine roots and the tenth marker; the duel's track and the root ending it.
std::vector<TrackPlan> worldTracks(bool duel) {
  std::vector<TrackPlan> plans;
  if (duel) {
    const DuelMap& map = keptDuelMap();
    plans.push_back(plan(map.tracks[0].start, &map.tracks[0]));
    plans.push_back(plan(map.tracks[0].finish, nullptr));
    groundLayer(buildMapObjects(map.geometry, "Duel Map"));
    return plans;
  }
  const RallyMap& map = keptRallyMap();
  for (const TrackData& t : map.tracks) plans.push_back(plan(t.start, &t));
  // The tenth marker is a pose on the plan; it stands where track 8's road ends, so that its finish is reached.
  WorldPose tenth = rallyTenthMarker();
  if (!map.tracks.empty() && !map.tracks.back().centreLine.empty()) tenth.position.y = map.tracks.back().centreLine.back().y;
  plans.push_back(plan(tenth, nullptr));
  groundLayer(buildMapObjects(map.geometry, "Rally Map"));
  return plans;
}

// The computer drivers' route on the route's object: its points in order, then one 40 m past the
// finish, numbered 0 as the numbers fall, so that a driver past the last point drives on over the
// line instead of turning back for the first; the brake zones under the track root.
void driverRoute(Transform& root, GameObject& route, const TrackPlan& t) {
  auto* container = route.addComponent<AIWaypointsContainer>();
  for (int i = 0; i < route.transform()->childCount(); ++i) container->waypoints.push_back(route.transform()->getChild(i));
  if (!t.route.empty()) {
    GameObject* past = GameObject::create("0", &root);
    past->transform()->setPosition(t.route.back().position + t.route.back().rotation * Vector3{0, 0, 40});
    container->waypoints.push_back(past->transform());
  }
  for (const TrackPlan::BrakeZone& z : t.brakeZones) addBrakeZone(&root, z.center, z.rotation, z.size, z.targetSpeed);
}

// Track roots under the controller: the pose, child 0 the route (the standings' triggers, tagged
// "checkPoint" and named by their numbers), the nitro pick-ups, the time-bonus gates where the
// mode decides by a bonus.
void trackRoots(GameControllerScript& race, const std::vector<TrackPlan>& tracks, bool bonusGates) {
  auto gate = Material::unlit(Color::from255(255, 140, 40));
  auto nitro = Material::unlit(Color::from255(80, 190, 255));
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const TrackPlan& t = tracks[k];
    GameObject* root = GameObject::create("Track " + std::to_string(k), race.transform());
    root->transform()->setPositionAndRotation(t.position, t.rotation);
    GameObject* route = GameObject::create("Route", root->transform());
    for (const PlanPoint& p : t.route) {
      GameObject* point = trigger(std::to_string(p.number), route->transform(), t.checkpointSize, {0, t.checkpointSize.y / 2, 0});
      point->setTag("checkPoint");
      point->transform()->setPositionAndRotation(p.position, p.rotation);
    }
    driverRoute(*root->transform(), *route, t);
    for (const PlanPoint& p : t.nitroSpots) {
      GameObject* pickup = trigger("nitropickup", root->transform(), {3, 3, 3}, {0, 1, 0});
      pickup->transform()->setPositionAndRotation(p.position, p.rotation);
      look(pickup, Primitives::cube({1, 1, 1}), nitro, {0, 1, 0});
    }
    if (!bonusGates) continue;
    for (const PlanPoint& p : t.bonusGates) {
      GameObject* bonus = trigger("Time Bonus", root->transform(), {40, 8, 2}, {0, 3, 0});
      bonus->transform()->setPositionAndRotation(p.position, p.rotation);
      bonus->addComponent<TimeBonusGate>()->onPlayerEnter.add(&race, "GameControllerScript.add_time");
      look(bonus, Primitives::cube({40, 0.4f, 0.4f}), gate, {0, 6, 0});
    }
  }
  for (int k = 0; k < race.transform()->childCount(); ++k) race.transform()->getChild(k)->gameObject()->setActive(false);
}

// The ten car models of the player (car_models.h), each with the standings (switched on by the
// setup), the wrong-way check and the near-miss zones; the setup activates the selected one.
void playerCars(GameControllerScript& race, CarKit& kit, int passRadius) {
  for (int i = 0; i < kCarCount; ++i) {
    RaceCarOptions o;
    o.active = false;
    o.attachRaceParts = [passRadius](RaceCar& car) {
      car.root->addComponent<PlayerPostionScript>()->setEnabled(false);
      car.root->addComponent<wrongPath>()->nextWaypointPassRadius = passRadius;
      // The near-miss zones beside the car: close along its sides, and a wider one that only logs.
      trigger("nearmiss", car.root->transform(), {7, 2, 6}, {0, 0.8f, 0})->addComponent<HitMiss>();
      trigger("farmiss", car.root->transform(), {14, 2, 10}, {0, 0.8f, 0})->addComponent<HitMiss>();
    };
    enterRace(race, i, buildRaceCar(kit, i, o));
  }
}

// Five opponents in the cars nearest the player's in price; each keeps its one collider, tagged
// "Enemy", so an opponent entering the finish counts once and the near-miss zones see it.
void opponents(GameControllerScript& race, CarKit& kit) {
  GameObject* group = GameObject::create("Enemy AI");
  const std::array<int, kRaceOpponents> models = opponentCars(car_selection::COUNT);
  // A grid ahead of the player along the track; the group faces back along it, hence the signs.
  const Vector3 grid[] = {{-3.5f, 0, 8}, {3.5f, 0, 8}, {-3.5f, 0, 16}, {3.5f, 0, 16}, {0, 0, 24}};
  for (int i = 0; i < kRaceOpponents; ++i) {
    RaceCarOptions o;
    o.player = false;
    o.parent = group->transform();
    o.position = {-grid[i].x, grid[i].y, -grid[i].z};
    o.rotation = Quaternion::euler(0, 180, 0);
    GameObject* car = buildRaceCar(kit, models[std::size_t(i)], o).root;
    car->setName("Opponent " + std::to_string(i + 1));
    addDriver(*car);
    // A computer-driven car: the on-screen controls drive the player's car only.
    if (auto* controller = car->getComponent<CarController>()) controller->AIController = true;
    race.EnmeyCars.push_back(car);
  }
  race.enemy_AI = group;
}

// Eleven traffic cars on the highway, inactive until their wave, each driven along its lane and
// bringing in its successor when it falls too far from the player. On the world's duel map they
// start where its spawns say, on the lanes' loops; on the test map, on four straight lanes.
std::vector<Ref<GameObject>> traffic(const TrackPlan& highway, const DuelMap* map, CarKit& kit) {
  GameObject* group = GameObject::create("Traffic");
  std::vector<Ref<GameObject>> cars;
  std::vector<trafficReset*> resets;
  const float lanes[] = {-7.5f, -2.5f, 2.5f, 7.5f};
  for (int i = 0; i < kTrafficCars; ++i) {
    GameObject* car = buildTrafficCar(kit, i % kTrafficKinds, trafficPaint(i), {});
    car->setName("Traffic " + std::to_string(i));
    car->transform()->setParent(group->transform(), false);
    auto* driver = car->addComponent<TrafficDriver>();
    if (map) {
      const TrafficSpawn& spawn = map->traffic[std::size_t(i)];
      car->transform()->setPositionAndRotation(spawn.position, spawn.rotation);
      driver->lane = map->lanes[std::size_t(spawn.lane)].points;
    } else {
      const PlanPoint& p = highway.route[std::size_t(12 + i * 9) % highway.route.size()];
      const Vector3 side = p.rotation * Vector3{lanes[i % 4], 0, 0};
      car->transform()->setPositionAndRotation(p.position + side + Vector3{0, 0.3f, 0}, p.rotation);
      for (const PlanPoint& q : highway.route) driver->lane.push_back(q.position + side);
    }
    resets.push_back(car->addComponent<trafficReset>());
    car->setActive(false);
    cars.push_back(car);
  }
  for (int i = 0; i < kTrafficCars; ++i) {
    const int next = map ? map->traffic[std::size_t(i)].nextcar : (i + 1) % kTrafficCars;
    if (next >= 0 && next < kTrafficCars) resets[std::size_t(i)]->nextcar = cars[std::size_t(next)];
  }
  return cars;
}

void markers(GameControllerScript& race, LevelSuccessScript*& outcome) {
  race.startMarker = GameObject::create("Start");
  // Deep enough for track 7's fixed finish, a gate 11.5 m over the road that passes under it.
  GameObject* end = trigger("End", nullptr, {40, 30, 2}, {0, -8, 0});
  auto chequer = Material::unlit(Color::from255(235, 235, 235));
  look(end, Primitives::cube({40, 0.8f, 0.8f}), chequer, {0, 7, 0});
  outcome = end->addComponent<LevelSuccessScript>();
  race.End = end;

  // The checkpoint template: three gates, all hidden; the setup shows one per copy.
  GameObject* tpl = GameObject::create("CheckPoint Template");
  tpl->transform()->setPosition({0, -500, 0});
  const Color colours[] = {Color::from255(255, 210, 40), Color::from255(80, 220, 120), Color::from255(90, 170, 255)};
  for (const Color& c : colours) {
    GameObject* variant = trigger("checkPoints", tpl->transform(), {40, 8, 2}, {0, 3, 0});
    look(variant, Primitives::cube({40, 0.6f, 0.6f}), Material::unlit(c), {0, 6.5f, 0});
    variant->setActive(false);
  }
  race.checkPoint = tpl;
  race.totalCheckPoints = kRaceTotalCheckPoints;
}

void camera() {
  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  auto* cam = pivot->addComponent<Camera>();
  cam->setFarClipPlane(1500);
  cam->setClearFlags(CameraClearFlags::Skybox);
  pivot->addComponent<AudioListener>();
  rig->addComponent<ChaseCamera>()->pivot = pivot;
}

void wireHud(GameControllerScript& race, LevelSuccessScript& outcome, const RaceHud& h) {
  race.TimeText = h.clock;
  race.timeleft_position = h.clockPanel;
  race.Timer_add = h.bonusBadge;
  race.score_text = h.coins;
  race.topspeedText = h.topSpeed;
  race.slidergo = h.nitroGauge;
  race.nitrobtn = h.nitroButton;
  race.pausepanelonhomepressgo = h.pausePanel;
  race.pic = h.pic;
  race.rewardHead = h.rewardHeading;
  race.reward1 = h.reward;
  race.reward_Head = h.columnHeading;
  Ref<Text>* column[] = {&race.reward_1, &race.reward_2, &race.reward_3, &race.reward_4, &race.reward_5, &race.reward_6};
  for (std::size_t i = 0; i < 6; ++i) *column[i] = h.column[i];

  outcome.anim = h.anim;
  outcome.noofCheckPointsText = h.checkpoints;
  outcome.TimeTaken = h.timeTaken;
  outcome.CheckPointsHead = h.checkpointsHeading;
  outcome.timeTakenHead = h.timeHeading;
  outcome.buttonAd = h.buttonAd;
  outcome.Panel = h.panel;
  outcome.levelclearHead = h.wonHeading;
  outcome.levelfailhead = h.lostHeading;

  auto* reveal = h.resultPanel->addComponent<levelcompletepositionss>();
  reveal->imagezero = h.revealImages[0];
  reveal->imageone = h.revealImages[1];
  reveal->imagetwo = h.revealImages[2];
  reveal->imagethree = h.revealImages[3];

  auto* trig = h.nitroButton->getComponent<EventTrigger>();
  trig->bindings(EventTriggerType::PointerDown).add(&race, "GameControllerScript.onnitropressqev");
  trig->bindings(EventTriggerType::PointerUp).add(&race, "GameControllerScript.onnitroReleaseqev");

  // The standings' widgets on every car model, by the names the standings carry.
  for (const Ref<GameObject>& car : race.CARS) {
    Object* s = car->getComponent<PlayerPostionScript>();
    wire(s, "PlayerPostionScript.postionText", h.place);
    wire(s, "PlayerPostionScript.position_bg", h.placePanel);
    wire(s, "PlayerPostionScript.playerspecs", h.playerSpecs);
    wire(s, "PlayerPostionScript.nearMissText", h.nearMisses);
    wire(s, "PlayerPostionScript.positionHead", h.positionHeading);
    wire(s, "PlayerPostionScript.playernameHead", h.nameHeading);
    wire(s, "PlayerPostionScript.rewardHead", h.standingsRewardHeading);
    wire(car->getComponent<wrongPath>(), "wrongPath.wrongway", h.wrongWay->transform()->find("Text")->gameObject()->getComponent<Text>());
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i + 1);
      wire(s, "PlayerPostionScript.reward" + n, h.standingsColumn[i]);
      wire(s, "PlayerPostionScript.text" + n, h.places[i]);
      wire(s, "PlayerPostionScript.model" + n, h.names[i]);
    }
  }
}

void buttons(const RaceHud& h) {
  GameObject* go = GameObject::create("Buttons");
  auto* handler = go->addComponent<ButtonsScript>();
  handler->buttonAd = h.buttonAd;
  auto* pause = h.pauseButton->getComponent<Button>();
  pause->onClick.add(handler, "ButtonsScript.Pause");
  pause->onClick.add(h.pausePanel, "GameObject.SetActive", true);
  pause->onClick.add(h.pauseButton, "GameObject.SetActive", false);  // no second pause under the panel
  auto* resume = h.resumeButton->getComponent<Button>();
  resume->onClick.add(handler, "ButtonsScript.Resume");
  resume->onClick.add(h.pausePanel, "GameObject.SetActive", false);
  resume->onClick.add(h.playerSpecs, "GameObject.SetActive", false);
  resume->onClick.add(h.pauseButton, "GameObject.SetActive", true);
  const std::pair<GameObject*, const char*> leaving[] = {
      {h.restartButton, "ButtonsScript.Restart"}, {h.pauseMenuButton, "ButtonsScript.LoadMainScene"},
      {h.retryButton, "ButtonsScript.Restart"},   {h.resultMenuButton, "ButtonsScript.LoadMainScene"},
      {h.nextButton, "ButtonsScript.Continue"}};
  for (const auto& [b, op] : leaving) b->getComponent<Button>()->onClick.add(handler, op);
  // The steering mode chosen in the pause panel goes to the on-screen controls at once; the
  // panel opens with the mode's marker shown.
  pause->onClick.add(handler, "ButtonsScript.checkControlPref");
  const char* modes[] = {"ButtonsScript.UI", "ButtonsScript.Tilting", "ButtonsScript.Steering"};
  for (std::size_t m = 0; m < 3; ++m) {
    auto* choice = h.steeringModes[m]->getComponent<Button>();
    choice->onClick.add(handler, modes[m]);
    choice->onClick.add(h.controls.buttons, "MobileButtons.changemycontrolok");
    handler->Controller.push_back(h.steeringModes[m]->getComponent<Image>());
  }
  go->addComponent<loadingamplayyyy>()->loadinggameplaygo = h.loading;
  go->addComponent<nextlevelnew>();
  go->addComponent<RaceKeys>()->pauseButton = pause;
  // The keys through the panels, as in the menu; the back key resumes from the pause panel.
  auto* keys = go->addComponent<MenuNavigator>();
  keys->panels = {h.resultPanel, h.pausePanel};
  keys->backButtons = {nullptr, resume};
  keys->highlight = kit::focusFrame();
}

// The road of the track the race runs, for the presentation effects.
std::vector<Vector3> raceRoad(const std::vector<TrackPlan>& tracks) {
  std::vector<Vector3> road;
  if (tracks.empty()) return road;
  for (const PlanPoint& p : tracks[std::size_t(std::clamp(ButtonsScript::Levels, 0, int(tracks.size()) - 1))].route)
    road.push_back(p.position);
  return road;
}

void build(bool duel, RaceMap source) {
  GameObject* controller = GameObject::create("GameController");
  auto* nitroSound = controller->addComponent<AudioSource>();
  nitroSound->setPlayOnAwake(false);
  auto* race = controller->addComponent<GameControllerScript>();
  race->nitroclipqev = builtinClip("nitro");
  sunAndSky(*race);

  const RaceMode* mode = currentRaceMode();
  std::vector<TrackPlan> tracks;
  if (source == RaceMap::World) {
    tracks = worldTracks(duel);
  } else {
    tracks = duel ? duelTestTracks() : rallyTestTracks();
    buildTestMap(tracks, duel ? 1500 : 520);
  }
  trackRoots(*race, tracks, mode && mode->timeBonus);
  CarKit kit;
  playerCars(*race, kit, duel ? kDuelWaypointPassRadius : kRaceWaypointPassRadius);
  opponents(*race, kit);
  std::vector<Ref<GameObject>> trafficCars;
  if (duel) trafficCars = traffic(tracks.front(), source == RaceMap::World ? &keptDuelMap() : nullptr, kit);
  LevelSuccessScript* outcome = nullptr;
  markers(*race, outcome);
  camera();

  GameObject* music = GameObject::create("Music");
  auto* tune = music->addComponent<AudioSource>();
  tune->setClip(builtinClip("music_race"));
  tune->setLoop(true);
  race->musicAudioSource = music;

  const RaceHud hud = buildRaceHud();
  wireHud(*race, *outcome, hud);
  buttons(hud);
  placeRaceEffects(race->CARS, raceRoad(tracks), hud.loading);
  // The countdown: its display ends it when it has run; in the duel it releases the traffic.
  auto* countdown = GameObject::create("Countdown")->addComponent<threetwooneee>();
  countdown->threetwoonego = hud.countdown;
  countdown->traffic = trafficCars;
  hud.countdown->getComponent<CountdownDisplay>()->finished.add(countdown, "threetwooneee.onthreetwooneoff");

  // The drivers' navigation mesh, built under the loading overlay and kept per map seed.
  if (source == RaceMap::World)
    GameObject::create("Navigation")->addComponent<AINavigation>()->seed = duel ? keptDuelMap().seed : keptRallyMap().seed;
}

}  // namespace

void buildRaceScene(RaceMap map) { build(false, map); }
void buildDuelScene(RaceMap map) { build(true, map); }

AICarController* addDriver(GameObject& car) {
  auto* driver = car.addComponent<AICarController>();
  driver->nextWaypointPassRadius = 30;
  driver->obstacleLayers = ~(1 << kGroundLayer);
  return driver;
}

void registerRaceScenes(SceneManager& scenes, RaceMap map) {
  static_assert(kRaceScene == 2 && kDuelScene == 3, "the mode table names the race scenes by their build index");
  scenes.registerScene(kRaceScene, "race", [map](Scene&) { buildRaceScene(map); });
  scenes.registerScene(kDuelScene, "duel", [map](Scene&) { buildDuelScene(map); });
}

}  // namespace game
