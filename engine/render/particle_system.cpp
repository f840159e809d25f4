/*
 * Emits and moves particles on the CPU and turns them into camera-facing quads for drawing. play()
 * starts emission, update() passes the frame time to simulate(), and both create particles through
 * spawn(), which enforces the limit. collect() then sorts the live particles for one camera and
 * rebuilds a single mesh from them. Emitting and playing are separate states: after emission ends,
 * the system keeps playing until its last particle dies. World bounds are cached and worked out
 * again on demand once boundsStale_ is set.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/render_internal.h"
#include "engine/render/renderer.h"
#include "engine/core/time.h"

namespace engine {

namespace {

std::shared_ptr<Material> defaultParticleMaterial() {
  // The texture is made on first use and shared by all systems that use this default.
  static const std::shared_ptr<Texture> dot = ProceduralTextures::softDot();
  auto m = Material::particles(false);
  m->setMainTexture(dot);
  return m;
}

}  // namespace

ParticleSystem::ParticleSystem() : ParticleSystem(ParticleSettings{}) {}

ParticleSystem::ParticleSystem(ParticleSettings settings) : settings_(std::move(settings)), random_(0x5eed) {
  setSharedMaterial(defaultParticleMaterial());
}

// Live particles and the playback state are not copied. Seeding from the copy's own id keeps it
// from repeating the source's random sequence.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Drawable(other), settings_(other.settings_), random_(std::uint32_t(instanceId())) {}

void ParticleSystem::start() {
  // If play() was already called by hand, played_ stops the time-0 bursts from firing a second
  // time here.
  if (settings_.playOnAwake && !played_) play();
}

void ParticleSystem::play() {
  played_ = true;
  // Calling play() while emitting keeps the clock running but still fires the time-0 bursts again.
  if (!emitting_) time_ = 0, emitCarry_ = 0;
  playing_ = true;
  emitting_ = true;
  // Bursts at time 0 fire at once, so a one-shot is visible in the frame it was played.
  for (const ParticleBurst& b : settings_.bursts)
    if (b.time <= 0) spawn(scaled(float(b.count)));
}

void ParticleSystem::stop(bool clearParticles) {
  emitting_ = false;
  if (clearParticles) particles_.clear();
  // With particles left, playing_ stays true and simulate() clears it when the last one dies.
  if (particles_.empty()) playing_ = false;
  boundsStale_ = true;
}

void ParticleSystem::clear() {
  particles_.clear();
  if (!emitting_) playing_ = false;
  boundsStale_ = true;
}

// The count is not scaled by quality, and emission need not be on: simulate() moves whatever
// particles exist.
void ParticleSystem::emit(int count) {
  spawn(count);
  boundsStale_ = true;
}

int ParticleSystem::scaled(float count) const {
  const Renderer* r = Renderer::active();
  const bool low = !r || r->quality() == RenderQuality::Low;
  // Rounding up keeps small bursts visible at low quality: 5 becomes 3 and 1 stays 1. Having no
  // active renderer counts as low.
  return int(low ? std::ceil(count * 0.5f) : count);
}

void ParticleSystem::spawn(int count) {
  const ParticleSettings& s = settings_;
  const Transform* t = transform();
  const bool world = s.simulationSpace == SimulationSpace::World;
  // Once maxParticles are alive, the rest of the request is dropped, not queued.
  for (int i = 0; i < count && int(particles_.size()) < s.maxParticles; ++i) {
    // A direction inside the cone around +z, a start point inside the small sphere.
    const float spread = std::tan(s.coneAngle * Mathf::kDeg2Rad) * std::sqrt(random_.value());
    const float angle = random_.range(0.0f, 2 * Mathf::kPi);
    Vector3 dir = Vector3{std::cos(angle) * spread, std::sin(angle) * spread, 1}.normalized();
    Vector3 offset{random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)};
    offset = offset * s.shapeRadius;
    Particle p;
    p.velocity = dir * random_.range(s.startSpeed.x, s.startSpeed.y);
    p.position = offset;
    // World particles are placed once, at birth, and stay behind when the emitter moves. Local
    // ones keep emitter coordinates and are transformed when bounds and quads are built.
    if (world) {
      p.position = t->transformPoint(offset);
      p.velocity = t->transformDirection(p.velocity);
    }
    p.ground = t->transformPoint(Vector3::zero()).y - s.shapeRadius;
    p.age = 0;
    // The lower limit keeps age / lifetime in collect() from dividing by zero.
    p.lifetime = std::max(0.01f, random_.range(s.startLifetime.x, s.startLifetime.y));
    p.size = random_.range(s.startSize.x, s.startSize.y);
    p.color = s.startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

void ParticleSystem::simulate(float dt) {
  if (!emitting_ && particles_.empty()) {  // idle (most wheels' dust, most of the time)
    playing_ = false;
    // Empty bounds sit at the emitter's position, so they have to be refreshed even when idle in
    // case it moved.
    boundsStale_ = true;
    return;
  }
  const ParticleSettings& s = settings_;
  if (emitting_) {
    const float previous = time_;
    time_ += dt;
    // The window excludes previous and includes time_, so a burst on the boundary between two
    // steps fires once: one at 0.05 fires in the step from 0.04 to 0.06. Bursts at time 0 belong
    // to play() and to the loop restart below.
    for (const ParticleBurst& b : s.bursts)
      if (b.time > 0 && b.time > previous && b.time <= time_) spawn(scaled(float(b.count)));
    if (s.emission && s.rateOverTime > 0) {
      // The fraction is carried over: 30 per second at 60 steps per second adds 0.5 a step, so one
      // particle every second step. The quality factor is taken from scaled(100) because scaling
      // each small count would round the halving away.
      emitCarry_ += s.rateOverTime * dt * (scaled(100) / 100.0f);
      const int n = int(emitCarry_);
      emitCarry_ -= float(n);
      spawn(n);
    }
    if (time_ >= s.duration) {
      if (s.loop) {
        // Keeps the overshoot: with a duration of 2, a time of 2.03 becomes 0.03. Bursts at 0 and
        // 0.02 then fire at once, while one at 0.05 waits for its window.
        time_ = std::fmod(time_, std::max(s.duration, 1e-3f));
        for (const ParticleBurst& b : s.bursts)
          if (b.time <= time_) spawn(scaled(float(b.count)));
      } else {
        emitting_ = false;
      }
    }
  }
  // Gravity points down the world's y; local particles get it in their own space.
  Vector3 gravity = Vector3{0, -9.81f, 0} * s.gravityModifier;
  if (s.simulationSpace == SimulationSpace::Local) gravity = transform()->inverseTransformDirection(gravity);
  // Exponential decay makes drag independent of the step length: two steps of 0.01 slow a particle
  // as much as one of 0.02.
  const float damping = s.drag > 0 ? std::exp(-s.drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * damping;
    p.position += p.velocity * dt;
  }
  // Survivors have age below lifetime, so the life fraction used in collect() stays under 1.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_ && particles_.empty()) playing_ = false;
  boundsStale_ = true;
}

Bounds ParticleSystem::worldBounds() const {
  if (boundsStale_) updateBounds();
  return bounds_;
}

void ParticleSystem::updateBounds() const {
  boundsStale_ = false;
  const Transform* t = transform();
  if (particles_.empty()) {
    bounds_ = {t->position(), Vector3::zero()};
    return;
  }
  const bool local = settings_.simulationSpace == SimulationSpace::Local;
  Vector3 lo{Mathf::kInfinity, Mathf::kInfinity, Mathf::kInfinity}, hi = lo * -1.0f;
  float biggest = 0;
  for (const Particle& p : particles_) {
    const Vector3 w = local ? t->transformPoint(p.position) : p.position;
    lo = Vector3::min(lo, w), hi = Vector3::max(hi, w);
    biggest = std::max(biggest, p.size);
  }
  float sizeScale = 1;
  // Starts at 1, so a curve that only shrinks particles still leaves room for their full start
  // size.
  for (const Keyframe& k : settings_.sizeOverLifetime.keys()) sizeScale = std::max(sizeScale, k.value);
  bounds_ = Bounds::fromMinMax(lo, hi);
  bounds_.expand(biggest * sizeScale);
}

// Expects keys in time order and holds the end colours outside them. With keys at 0.2 and 0.6, t =
// 0.3 blends a quarter of the way to the second.
Color ParticleSystem::colorAt(float t) const {
  const auto& keys = settings_.colorOverLifetime;
  if (keys.empty()) return Color::white();
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      return Color::lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1);
    }
  }
  return keys.back().color;
}

void ParticleSystem::collect(DrawContext& context) {
  if (particles_.empty() || sharedMaterials().empty() || !sharedMaterial()) return;
  const bool local = settings_.simulationSpace == SimulationSpace::Local;
  const Transform* t = transform();
  const Vector3 camera = context.view.position;
  std::vector<std::pair<float, const Particle*>> order;
  order.reserve(particles_.size());
  for (const Particle& p : particles_) {
    const Vector3 w = local ? t->transformPoint(p.position) : p.position;
    order.emplace_back((w - camera).sqrMagnitude(), &p);
  }
  // Alpha blending needs the farthest particle first; adding gives the same sum in any order, so
  // the sort is skipped. Squared distances order the same as real ones.
  if (sharedMaterial()->shader() != ShaderKind::ParticleAdditive)
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<Vector3> v;
  std::vector<Color> c;
  std::vector<Vector2> uv;
  std::vector<Vector3> fade;  // the shaders read (unused, ground height, fade height) from the normals
  std::vector<std::uint32_t> tri;
  v.reserve(order.size() * 4), c.reserve(order.size() * 4), uv.reserve(order.size() * 4), tri.reserve(order.size() * 6);
  const float groundFade = settings_.groundFade;
  const Vector3 right = context.view.right, up = context.view.up;
  const bool sized = settings_.sizeOverLifetime.length() > 0;
  for (const auto& [distance, p] : order) {
    const float life = p->age / p->lifetime;
    const float half = 0.5f * p->size * (sized ? settings_.sizeOverLifetime.evaluate(life) : 1.0f);
    const Color colour = p->color * colorAt(life);
    const Vector3 centre = local ? t->transformPoint(p->position) : p->position;
    const auto base = std::uint32_t(v.size());
    v.insert(v.end(), {centre - right * half - up * half, centre - right * half + up * half, centre + right * half + up * half,
                       centre + right * half - up * half});
    c.insert(c.end(), {colour, colour, colour, colour});
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // groundFade is the same for the whole system, so fade ends up either empty or with one entry
    // per vertex, as setNormals() requires.
    if (groundFade > 0) fade.insert(fade.end(), 4, Vector3{0, p->ground, groundFade});
    tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>();
    mesh_->setName("Particles");
    mesh_->markDynamic();
  }
  // Clearing first drops the indices and normals of the last build, which would not match the new
  // vertex count.
  mesh_->clear();
  mesh_->setVertices(std::move(v));
  mesh_->setColors(std::move(c));
  mesh_->setUv(std::move(uv));
  if (!fade.empty()) mesh_->setNormals(std::move(fade));
  mesh_->setTriangles(std::move(tri));
  // The vertices are already in world space, hence the identity matrix.
  context.add(mesh_, 0, sharedMaterial(), Matrix4x4::identity(), worldBounds().center);
}

VELKARO_REGISTER(ParticleSystem) {
  r.op("play", &ParticleSystem::play);
  r.op("stop", &ParticleSystem::stop);
  r.op("emit", &ParticleSystem::emit);
}

}  // namespace engine
