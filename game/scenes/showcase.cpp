/*
 * Builds a whole demonstration scene in code from one callback. A single height function feeds the
 * terrain mesh, its texture weights and the placing of rocks and trees, so objects meet the ground
 * they stand on. buildShowcase() sets light and sky, then adds ground, road, cars and props, a
 * second camera that draws into a texture, the main camera and lastly the widgets. Meshes and
 * materials are held by shared pointers and reused between objects where shape and finish agree.
 */
#include "game/scenes/showcase.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/lens_flare.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/effects/placements.h"

namespace game {

using namespace engine;

namespace {

// kValley is a share of the terrain height: 0.2 * 40 = 8 m, the amount by which the terrain object
// is lowered to bring the valley floor to y = 0.
constexpr float kTerrainSize = 400, kTerrainHeight = 40, kValley = 0.2f;  // valley floor at y = 0

// Eases from 0 at a to 1 at b, flat at both ends, and holds those values outside the range. The
// edges must differ, or the division has no meaning. For a = 14, b = 70, x = 42: t = 0.5 and the
// result is 0.5.
float smoothstep(float a, float b, float x) {
  const float t = Mathf::clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

// Height 0..1 of the terrain at world (x, z): a flat valley along the road, hills beside it.
float terrainHeight(float x, float z) {
  // Broad hills carry 70 % of the sum and finer bumps 30 %, so the weights add up to 1.
  const float hills = Mathf::perlinNoise(x * 0.012f + 3.1f, z * 0.012f + 7.7f) * 0.7f +
                      Mathf::perlinNoise(x * 0.04f + 1.3f, z * 0.04f + 2.9f) * 0.3f;
  // The mask is 0 within 14 m of the road's centre line, which keeps the ground there exactly at
  // kValley, and reaches 1 at 70 m.
  const float mask = smoothstep(14, 70, std::fabs(x));
  // Noise below 0.3 is cut off, leaving flat stretches between the hills. Beyond 70 m a hills
  // value of 0.7 gives 0.2 + 0.4 * 1.4 = 0.76.
  return kValley + mask * std::max(0.0f, hills - 0.3f) * 1.4f;
}

// World height of the ground, for placing objects. It subtracts the same 8 m as the terrain
// object's position, so both must change together. A height of 0.76 becomes 30.4 - 8 = 22.4 m.
float groundY(float x, float z) { return terrainHeight(x, z) * kTerrainHeight - kValley * kTerrainHeight; }

std::shared_ptr<TerrainData> makeTerrain() {
  auto d = std::make_shared<TerrainData>();
  // The terrain's own coordinates start at its corner, while terrainHeight() expects the world's
  // origin in the middle, hence the shift by half the size.
  d->fillHeights(257, {kTerrainSize, kTerrainHeight, kTerrainSize},
                 [](float x, float z) { return terrainHeight(x - kTerrainSize / 2, z - kTerrainSize / 2); });

  // Grass, dirt along the road, a sandy patch, rock on the steep and high ground.
  d->alphamapResolution = 256;
  d->alphamapLayers = 4;
  const int ares = d->alphamapResolution;
  // Four weights per texel, stored side by side; the count must match alphamapLayers.
  d->alphamaps.resize(std::size_t(ares) * std::size_t(ares) * 4);
  for (int z = 0; z < ares; ++z) {
    for (int x = 0; x < ares; ++x) {
      // The half texel samples at the texel's centre: x = 0 gives 0.5 / 256 * 400 - 200, about
      // -199.2 m.
      const float wx = (float(x) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      const float wz = (float(z) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      const float h = terrainHeight(wx, wz);
      // Samples 2 m to either side span 4 m, so dividing by 4 gives metres of rise per metre. The
      // two axes are added. A height difference of 0.05 across x alone makes 0.05 * 40 / 4 = 0.5,
      // where rock starts to show.
      const float slope = std::fabs(terrainHeight(wx + 2, wz) - terrainHeight(wx - 2, wz)) * kTerrainHeight / 4 +
                          std::fabs(terrainHeight(wx, wz + 2) - terrainHeight(wx, wz - 2)) * kTerrainHeight / 4;
      const float patchy = Mathf::perlinNoise(wx * 0.08f, wz * 0.08f);
      // Dirt has weight 0.85 up to 4.8 m from the centre line, and noise moves the outer end of
      // its fade so the verge looks ragged. The second term adds loose patches where the noise
      // passes 0.66: 0.8 adds 0.28.
      float dirt = (1 - smoothstep(4.8f, 6.5f + patchy * 3, std::fabs(wx))) * 0.85f + std::max(0.0f, patchy - 0.66f) * 2;
      // The height factor keeps sand near the valley floor at 0.2: it starts to fade at 0.22 and
      // is gone at 0.3.
      float sand = smoothstep(0.55f, 0.75f, Mathf::perlinNoise(wx * 0.02f + 9, wz * 0.02f + 4)) * (1 - smoothstep(0.22f, 0.3f, h));
      // Either a steep slope or high ground is enough for rock; the sum may pass 1 and is clamped
      // below.
      float rock = smoothstep(0.5f, 0.9f, slope) + smoothstep(0.55f, 0.75f, h);
      dirt = Mathf::clamp01(dirt), sand = Mathf::clamp01(sand), rock = Mathf::clamp01(rock);
      // Grass takes what the others leave. The total is therefore at least 1 and the division
      // below cannot meet zero. Dirt 0.85 with sand 0.5 leaves no grass and totals 1.35, which
      // scales to about 0.63 and 0.37.
      float grass = std::max(0.0f, 1 - dirt - sand - rock);
      const float total = grass + dirt + sand + rock;
      float* w = &d->alphamaps[(std::size_t(z) * std::size_t(ares) + std::size_t(x)) * 4];
      // The order of the weights must match the layer list given to the terrain renderer: grass,
      // dirt, sand, rock.
      w[0] = grass / total, w[1] = dirt / total, w[2] = sand / total, w[3] = rock / total;
    }
  }
  return d;
}

// Every triangle its own vertices: crisp facets for rocks and trees.
std::shared_ptr<Mesh> faceted(const Mesh& smooth) {
  std::vector<Vector3> v;
  std::vector<std::uint32_t> t;
  // Each index copies its vertex, so the new indices simply count up and 20 triangles yield 60
  // vertices. With no vertex shared, the normals computed at the end cannot be averaged across
  // neighbouring faces.
  for (std::uint32_t i : smooth.triangles()) {
    t.push_back(std::uint32_t(v.size()));
    v.push_back(smooth.vertices()[i]);
  }
  auto m = std::make_shared<Mesh>();
  m->setName(smooth.name() + " (faceted)");
  m->setVertices(std::move(v));
  m->setTriangles(std::move(t));
  m->recalculateNormals();
  return m;
}

// Builds a car from boxes and cylinders under one root. The root lies at ground level with +z as
// the front, so the caller passes the road surface's height as y. The root is returned so that
// other objects can be placed around it.
GameObject* makeCar(Vector3 position, float heading, Color paintColor) {
  GameObject* car = GameObject::create("Showcase car");
  car->transform()->setPosition(position);
  car->transform()->setEulerAngles({0, heading, 0});
  Transform* t = car->transform();
  auto box = Primitives::cube();
  auto paint = Material::paint(paintColor);
  auto trim = Material::lit(Color::from255(28, 28, 32));
  trim->setFloat("glossiness", 0.4f);
  auto glass = Material::glass();
  auto tyre = Material::lit(Color::from255(22, 22, 24));
  auto rim = Material::paint(Color::from255(190, 192, 198));
  auto light = Material::unlit(Color::from255(255, 244, 220));
  auto tail = Material::unlit(Color::from255(200, 30, 24));

  placeShape("Body", t, box, paint, {0, 0.62f, 0}, {1.84f, 0.5f, 4.2f});
  placeShape("Hood slope", t, box, paint, {0, 0.86f, 1.15f}, {1.74f, 0.12f, 1.5f}, {4, 0, 0});
  placeShape("Cabin", t, box, glass, {0, 1.12f, -0.35f}, {1.56f, 0.5f, 2.1f});
  placeShape("Roof", t, box, paint, {0, 1.39f, -0.45f}, {1.5f, 0.06f, 1.6f});
  placeShape("Pillar L", t, box, paint, {-0.76f, 1.12f, -1.36f}, {0.06f, 0.5f, 0.2f});
  placeShape("Pillar R", t, box, paint, {0.76f, 1.12f, -1.36f}, {0.06f, 0.5f, 0.2f});
  placeShape("Bumper front", t, box, trim, {0, 0.42f, 2.12f}, {1.86f, 0.22f, 0.12f});
  placeShape("Bumper rear", t, box, trim, {0, 0.42f, -2.12f}, {1.86f, 0.22f, 0.12f});
  placeShape("Sill", t, box, trim, {0, 0.36f, 0}, {1.88f, 0.1f, 2.4f});
  placeShape("Lamp L", t, box, light, {-0.62f, 0.72f, 2.11f}, {0.38f, 0.12f, 0.04f});
  placeShape("Lamp R", t, box, light, {0.62f, 0.72f, 2.11f}, {0.38f, 0.12f, 0.04f});
  placeShape("Tail L", t, box, tail, {-0.66f, 0.74f, -2.11f}, {0.34f, 0.1f, 0.04f});
  placeShape("Tail R", t, box, tail, {0.66f, 0.74f, -2.11f}, {0.34f, 0.1f, 0.04f});
  placeShape("Spoiler", t, box, paint, {0, 1.0f, -2.0f}, {1.6f, 0.05f, 0.3f});
  // The radius equals the height of the wheel's centre, so the tyre just touches the ground. The
  // hub is 2 cm wider than the tyre and stands out 1 cm on each side.
  auto wheel = Primitives::cylinder(0.36f, 0.26f, 20);
  auto hub = Primitives::cylinder(0.22f, 0.28f, 10);
  for (float x : {-0.86f, 0.86f}) {
    for (float z : {-1.35f, 1.35f}) {
      // The quarter turn about z lays the cylinder's axis across the car. The rim is a child of
      // the wheel and takes over that turn.
      GameObject* w = placeShape("Wheel", t, wheel, tyre, {x, 0.36f, z}, Vector3::one(), {0, 0, 90});
      placeShape("Rim", w->transform(), hub, rim, Vector3::zero());
    }
  }
  return car;
}

// Sizes scale from the base at ground level. At size 1 the trunk reaches 1.6 m and the canopy
// spans 1.0 to 3.8 m, so it hides the trunk's top. The canopy mesh is shared, while the trunk is
// made for each tree because its dimensions vary.
void makeTree(Vector3 at, float size, const std::shared_ptr<Mesh>& canopy, const std::shared_ptr<Material>& leaves,
              const std::shared_ptr<Material>& bark) {
  GameObject* tree = GameObject::create("Tree");
  tree->transform()->setPosition(at);
  placeShape("Trunk", tree->transform(), Primitives::cylinder(0.18f * size, 1.6f * size, 6), bark, {0, 0.8f * size, 0});
  placeShape("Canopy", tree->transform(), canopy, leaves, {0, 2.4f * size, 0}, Vector3{2.2f, 2.8f, 2.2f} * size);
}

// The widget panel: a translucent dark card with a heading, a button, a slider, a gauge and
// the coin readout in the corner, as the menus and the race HUD will use them.
void buildWidgetPanel() {
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  const Color accent = Color::from255(255, 140, 40);
  // Creates a child with its rectangle already placed; the caller adds the graphic. Offsets count
  // from the anchor with y upwards, so items anchored to a top edge use negative values.
  auto widget = [](const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset) {
    GameObject* o = GameObject::create(name, parent->transform());
    o->addComponent<RectTransform>()->place(anchor, size, offset);
    return o;
  };
  // Returns the Text so that a caller can set more on it, as the coin readout does with its
  // alignment.
  auto label = [&](const char* name, GameObject* parent, const char* text, Vector2 anchor, Vector2 size,
                   Vector2 offset, int fontSize, bool bold) {
    auto* t = widget(name, parent, anchor, size, offset)->addComponent<Text>(text);
    t->fontSize = fontSize;
    t->bold = bold;
    return t;
  };

  GameObject* panel = widget("Panel", canvas, {1, 0}, {340, 400}, {-30, 30});
  auto* card = panel->addComponent<Image>();
  card->color = Color{0.06f, 0.07f, 0.09f, 0.72f};
  card->cornerRadius = 18;
  label("Heading", panel, "Velkaro", {0.5f, 1}, {320, 50}, {0, -20}, 34, true);

  GameObject* drive = widget("Drive", panel, {0.5f, 1}, {290, 64}, {0, -90});
  auto* driveImage = drive->addComponent<Image>();
  driveImage->color = accent;
  driveImage->cornerRadius = 14;
  drive->addComponent<Button>();
  label("Label", drive, "Drive", {0.5f, 0.5f}, {280, 56}, {}, 26, true);

  label("Music", panel, "Music", {0, 1}, {100, 30}, {25, -175}, 20, false);
  GameObject* track = widget("Volume", panel, {0.5f, 1}, {290, 14}, {0, -215});
  auto* trackImage = track->addComponent<Image>();
  trackImage->color = Color{1, 1, 1, 0.25f};
  trackImage->cornerRadius = 7;
  // The slider stretches the fill from the left to its value and keeps the handle on it.
  GameObject* fill = widget("Fill", track, {0, 0.5f}, {0, 0}, {});
  auto* fillImage = fill->addComponent<Image>();
  fillImage->color = accent;
  fillImage->cornerRadius = 7;
  GameObject* handle = widget("Handle", track, {0, 0.5f}, {30, 16}, {});
  auto* handleImage = handle->addComponent<Image>();
  handleImage->cornerRadius = 15;
  auto* slider = track->addComponent<Slider>();
  // The slider moves these two rectangles itself, which is why the fill could be created with no
  // size.
  slider->fillRect = fill->getComponent<RectTransform>();
  slider->handleRect = handle->getComponent<RectTransform>();
  slider->value = 0.7f;

  GameObject* gauge = widget("Nitro", panel, {0.5f, 0}, {110, 110}, {0, 30});
  auto* ring = gauge->addComponent<Image>();
  ring->color = Color::from255(80, 190, 255);
  ring->type = ImageType::Filled;
  ring->fillMethod = FillMethod::Radial360;
  // A fixed sample value: the "70%" label is separate text, so the two have to be changed
  // together.
  ring->fillAmount = 0.7f;
  label("Percent", gauge, "70%", {0.5f, 0.5f}, {80, 40}, {}, 22, true);

  label("Coins", canvas, "1000 $", {1, 1}, {220, 50}, {-30, -20}, 30, true)->alignment = TextAnchor::MiddleRight;
}

void buildShowcase() {
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({40, 140, 0});
  auto* light = sun->addComponent<Light>();
  light->setColor(Color::from255(255, 240, 214));
  light->setIntensity(1.05f);
  sun->addComponent<LensFlare>()->setBrightness(0.7f);
  // Without an active renderer the scene is still built, only without sky, ambient light and fog
  // settings.
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    look.ambientLight = Color::from255(112, 122, 140);
    look.fog = true;
    look.fogStartDistance = 60;
    look.fogEndDistance = 420;
    // Comes after the skybox is set, because it works from the settings as they stand.
    matchFogToSky(look);
    look.sun = light;
  }

  GameObject* ground = GameObject::create("Terrain");
  // Moves the corner so that the terrain is centred on the origin, and lowers it by the 8 m that
  // groundY() also takes off.
  ground->transform()->setPosition({-kTerrainSize / 2, -kValley * kTerrainHeight, -kTerrainSize / 2});
  auto* terrain = ground->addComponent<TerrainRenderer>(makeTerrain());
  terrain->setLayers({{ProceduralTextures::grass(), 9},
                      {ProceduralTextures::dirt(), 7},
                      {ProceduralTextures::sand(), 8},
                      {ProceduralTextures::rock(), 12}});
  terrain->setDetail(ProceduralTextures::detailNoise(), 1.7f);

  auto asphalt = Material::lit(Color::white());
  asphalt->setMainTexture(ProceduralTextures::asphalt());
  // One repeat across the 9 m width and 300 / 9, about 33.3, along the length keep each tile
  // square.
  asphalt->setMainTextureScale({1, 300.0f / 9});
  asphalt->setFloat("glossiness", 0.35f);
  asphalt->setFloat("specular", 0.1f);
  // Raised 3 cm so that the road does not coincide with the flat valley floor and flicker. The
  // cars stand at the same height.
  placeShape("Road", nullptr, Primitives::plane({9, 300}), asphalt, {0, 0.03f, 0});

  GameObject* hero = makeCar({0.3f, 0.03f, 2}, 18, Color::from255(200, 24, 30));
  makeCar({-2.4f, 0.03f, -14}, 4, Color::from255(28, 92, 190));

  // Dust thrown up behind the red car.
  GameObject* dustAt = GameObject::create("Dust");
  // This point is about 2 m behind the red car's centre along its heading. The yaw of 198 is the
  // car's 18 plus 180, so the dust blows backwards, and the pitch of -15 tilts it up. It is not
  // attached to the car: move one and the other must follow.
  dustAt->transform()->setPosition({-0.35f, 0.25f, 0.1f});
  dustAt->transform()->setEulerAngles({-15, 198, 0});
  ParticleSettings dust;
  dust.rateOverTime = 36;
  dust.startLifetime = {1.6f, 2.6f};
  dust.startSpeed = {1.5f, 3.5f};
  dust.startSize = {0.7f, 1.3f};
  dust.startColor = Color::from255(196, 170, 132, 150);
  // Slightly negative, so the dust drifts upwards instead of falling.
  dust.gravityModifier = -0.03f;
  dust.drag = 0.8f;
  dust.coneAngle = 30;
  dust.shapeRadius = 0.6f;
  // Opacity rises over the first 15 % of a particle's life and then falls to zero, so puffs
  // neither pop in nor vanish abruptly.
  dust.colorOverLifetime = {{0, {1, 1, 1, 0}}, {0.15f, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
  dust.sizeOverLifetime = AnimationCurve::linear(0, 0.6f, 1, 2.4f);
  dustAt->addComponent<ParticleSystem>(dust);

  auto rockMat = Material::lit(Color::from255(132, 126, 118));
  auto rockMesh = faceted(*Primitives::sphere(0.5f, 7, 5));
  const Vector3 rocks[] = {{-9, 0, 6}, {-10.5f, 0, 9}, {8.5f, 0, -2}, {11, 0, 18}, {-14, 0, 24}, {7.5f, 0, 28}};
  for (int i = 0; i < 6; ++i) {
    const Vector3 p = rocks[i];
    // Three sizes in turn: 0.8, 1.15 and 1.5.
    const float s = 0.8f + 0.35f * float(i % 3);
    // The list's y is ignored in favour of the ground height. Before tilting, a rock is 0.9 * s
    // high with its centre 0.2 * s above the ground, so its lowest 0.25 * s is buried and no gap
    // shows on a slope.
    placeShape("Rock", nullptr, rockMesh, rockMat, {p.x, groundY(p.x, p.z) + 0.2f * s, p.z}, Vector3{1.6f, 0.9f, 1.3f} * s,
         {float(i) * 17, float(i) * 53, float(i) * 7});
  }
  auto leaves = Material::lit(Color::from255(64, 116, 52));
  auto bark = Material::lit(Color::from255(96, 70, 48));
  auto canopy = faceted(*Primitives::sphere(0.5f, 7, 5));
  // Remainders scatter the trees the same way on each run, alternating sides, 16 to 45 m from the
  // centre line. Tree 3 gets x = 16 + 111 % 30 = 37, z = -20 + 159 % 140 = -1 and size 1.5.
  for (int i = 0; i < 26; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const float x = side * (16 + float((i * 37) % 30));
    const float z = -20 + float((i * 53) % 140);
    makeTree({x, groundY(x, z), z}, 0.9f + 0.2f * float(i % 4), canopy, leaves, bark);
  }

  // A roadside screen showing the red car from above.
  auto feed = std::make_shared<RenderTexture>(256, 144);
  feed->setName("Roadside screen");
  GameObject* feedCamera = GameObject::create("Screen camera");
  // Position and aim are offsets from the red car, so the view still frames it if the car is
  // placed elsewhere.
  feedCamera->transform()->setPosition(hero->transform()->position() + Vector3{3.5f, 7, 6});
  feedCamera->transform()->lookAt(hero->transform()->position() + Vector3{0, 0.5f, 0});
  auto* cam2 = feedCamera->addComponent<Camera>();
  cam2->setTargetTexture(feed);
  // Lower depths draw first, so the feed is ready before the view that shows it.
  cam2->setDepth(-1);
  cam2->setFieldOfView(40);
  cam2->setFarClipPlane(300);

  GameObject* board = GameObject::create("Screen");
  board->transform()->setPosition({7.8f, 0, 1.5f});
  board->transform()->setEulerAngles({0, 126, 0});
  auto frame = Material::lit(Color::from255(40, 42, 46));
  auto box = Primitives::cube();
  placeShape("Post L", board->transform(), box, frame, {-1.9f, 1.3f, 0.1f}, {0.14f, 2.6f, 0.14f});
  placeShape("Post R", board->transform(), box, frame, {1.9f, 1.3f, 0.1f}, {0.14f, 2.6f, 0.14f});
  placeShape("Frame", board->transform(), box, frame, {0, 2.5f, 0.08f}, {3.9f, 2.3f, 0.12f});
  // The picture has the texture's 16:9 shape (3.6 / 2.025 = 256 / 144), so nothing is stretched.
  // It lies 2 cm in front of the frame, whose near face is at z = 0.08 - 0.06 = 0.02.
  placeShape("Picture", board->transform(), Primitives::quad({3.6f, 2.025f}), Material::unlit(Color::white(), feed),
             {0, 2.5f, -0.0f});

  // Show pieces for the materials: glossy paint (highlight and sky reflection) and matte.
  const std::shared_ptr<Material> finishes[] = {Material::paint(Color::from255(230, 176, 40)), Material::paint(Color::from255(240, 240, 244)),
                                                Material::lit(Color::from255(70, 150, 90))};
  auto ball = Primitives::sphere(0.5f, 32, 20);
  auto plinth = Material::lit(Color::from255(180, 178, 172));
  for (int i = 0; i < 3; ++i) {
    // The stands form a slanting row from (5.6, 6.8) to (7.3, 2.6). A plinth's top is at 0.2 m, so
    // a ball of radius 0.5 centred at 0.7 m rests on it.
    const Vector3 at{5.6f + float(i) * 0.85f, 0, 6.8f - float(i) * 2.1f};
    placeShape("Plinth", nullptr, box, plinth, at + Vector3{0, 0.1f, 0}, {1.1f, 0.2f, 1.1f});
    placeShape("Show ball", nullptr, ball, finishes[i], at + Vector3{0, 0.7f, 0});
  }

  GameObject* main = GameObject::create("Main Camera");
  main->setTag("MainCamera");
  main->transform()->setPosition({-4.6f, 1.7f, 10.5f});
  main->transform()->lookAt({1.6f, 1.1f, 0.5f});
  auto* cam = main->addComponent<Camera>();
  cam->setFieldOfView(55);
  cam->setNearClipPlane(0.2f);
  cam->setFarClipPlane(600);
  main->addComponent<FlareLayer>();

  buildWidgetPanel();
}

}  // namespace

void registerShowcaseScene(SceneManager& scenes) {
  scenes.registerScene(kShowcaseScene, "showcase", [](Scene&) { buildShowcase(); });
}

}  // namespace game
