/*
 * Turns a car's collisions into dents, sparkles, a crash sound and a camera reaction, and later
 * eases the dented meshes back into shape. The holder has to exist before the set-up, which hangs
 * the sparkle systems under it and keeps a copy of every deformable mesh's vertices. A collision
 * then moves vertices relative to that copy and clears the car's sleep flag, and the repair step
 * works towards the same copy until it can set the flag again. The free functions hold the
 * arithmetic, while the state lives on the controller.
 */
#include "game/race/vehicle/car_damage.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_sounds.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

using engine::Vector3;

// Scales the velocity down as the contact normal nears the car's up axis, so a flat landing (dot
// 1) yields zero and a level side hit (dot 0) keeps it all. c is the share of what remains that
// runs along the normal: 1 head-on, near 0 for a graze.
HitStrength measureHit(Vector3 relativeVelocity, Vector3 up, Vector3 contactNormal) {
  HitStrength h;
  h.velocity = relativeVelocity * (1 - std::fabs(Vector3::dot(up, contactNormal)));
  const float m = h.velocity.magnitude();
  // A landing can leave no velocity at all, so the division needs this guard.
  h.c = m > 1e-6f ? std::fabs(Vector3::dot(contactNormal, h.velocity / m)) : 0.0f;
  return h;
}

void dentVertices(std::vector<Vector3>& vertices, const std::vector<Vector3>& original,
                  const std::vector<Vector3>& localContacts, Vector3 localVector, float c, const DentParams& p,
                  engine::Random& random) {
  if (p.damageRadius <= 0) return;
  // The cap needs an original for each vertex; a size mismatch or a maximumDamage of 0 or less
  // turns it off.
  const bool limited = p.maximumDamage > 0 && original.size() == vertices.size();
  // Contacts add up: a vertex moved by one contact is measured from its new place for the next.
  for (const Vector3& point : localContacts) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      Vector3& q = vertices[i];
      const float d = (point - q).magnitude();
      if (!(d < p.damageRadius)) continue;
      // The push fades linearly with distance: at 0.25 from the contact with radius 0.5, half of
      // localVector * c applies. The random part does not fade; randomizeVertices 1 gives 0.002
      // units.
      q += localVector * ((p.damageRadius - d) / p.damageRadius * c) +
           random.onUnitSphere() * (p.randomizeVertices / 500);
      if (limited) {
        const Vector3 moved = q - original[i];
        if (moved.magnitude() > p.maximumDamage) q = original[i] + moved.normalized() * p.maximumDamage;
      }
    }
  }
}

bool repairVertices(std::vector<Vector3>& vertices, const std::vector<Vector3>& original, float frameSeconds,
                    float minimumDistance) {
  bool done = true;
  for (std::size_t i = 0; i < vertices.size() && i < original.size(); ++i) {
    vertices[i] += (original[i] - vertices[i]) * (2 * frameSeconds);
    if ((original[i] - vertices[i]).magnitude() >= minimumDistance) done = false;
  }
  return done;
}

// Counts the idle systems ahead of the first playing one: idle, idle, playing, idle gives 2, and a
// playing first entry gives 0.
int sparklesToStart(const std::vector<bool>& playing) {
  int n = 0;
  while (n < int(playing.size()) && !playing[std::size_t(n)]) ++n;
  return n;
}

// The part ------------------------------------------------------------------------------------

void CarDamage::createHolder(CarController& car) {
  auto* go = engine::GameObject::create("All Contact Particles", car.transform());
  go->setLayer(car.gameObject()->layer());
  holder_ = go->transform();
}

engine::Transform* CarDamage::holder() const { return holder_.get(); }

void CarDamage::setUp(CarController& car) {
  // A list filled beforehand is kept as it is; the search runs just for an empty one.
  if (car.deformableMeshFilters.empty()) {
    const engine::Transform* skip[] = {car.FrontLeftWheelTransform.get(), car.FrontRightWheelTransform.get(),
                                       car.RearLeftWheelTransform.get(), car.RearRightWheelTransform.get()};
    for (engine::MeshFilter* mf : car.gameObject()->getComponentsInChildren<engine::MeshFilter>(true)) {
      bool underWheel = false;
      for (const engine::Transform* t : skip)
        if (t && (mf->transform() == t || mf->transform()->isChildOf(*t))) underWheel = true;
      if (!underWheel) car.deformableMeshFilters.push_back(mf);
    }
  }
  car.originalMeshData.clear();
  for (auto& mf : car.deformableMeshFilters) {
    std::vector<Vector3> vertices;
    if (mf && mf->mesh()) vertices = mf->mesh()->vertices();
    // A missing mesh still adds an empty entry, because dent and repair pair the two lists by
    // index.
    car.originalMeshData.push_back(std::move(vertices));
  }
  const auto& tmpl = VehicleSettings::instance().contactParticles;
  if (!tmpl) return;
  for (int i = 0; i < car.maximumContactSparkle; ++i)
    if (auto* go = tmpl->instantiate("Contact Sparkle", holder_ ? holder_.get() : car.transform())) {
      go->transform()->setPosition(car.transform()->position());
      car.contactSparkeList.push_back(go->getComponent<engine::ParticleSystem>());
    }
}

void CarDamage::collision(CarController& car, const engine::Collision& collision) {
  // Weaker hits end here, with no sound, sparkle or camera reaction; contacts[0] below also relies
  // on this check.
  if (collision.contacts.empty() || collision.relativeVelocity.magnitude() < car.minimumCollisionForce) return;
  const engine::ContactPoint& first = collision.contacts[0];
  engine::Transform* t = car.transform();
  const engine::GameObject* parentObject = t->parent() ? t->parent()->gameObject() : nullptr;
  // For a car without a parent parentObject is null, so a hit on any of its colliders sounds.
  if (!first.thisCollider || first.thisCollider->gameObject() != parentObject) crashSound(car);
  if (car.useDamage) {
    sparkles(car, first.point);
    // The engine reports this side's velocity minus the other's; the dent goes the other way, into the body.
    const HitStrength hit = measureHit(-collision.relativeVelocity, t->up(), first.normal);
    // The test is on the speed along the normal: with a minimum of 5, a level hit at 10 dents at c
    // 0.6 (6) but not at c 0.3 (3).
    if (hit.velocity.magnitude() * hit.c >= car.minimumCollisionForce) {
      car.sleep = false;
      // With damageMultiplier 1, a hit at 10 gives a push of 0.2 at the contact before c scales
      // it.
      car.localVector = t->inverseTransformDirection(hit.velocity) * (car.damageMultiplier / 50);
      dent(car, collision, hit.c);
    }
  }
  if (auto* cam = engine::findObjectOfType<ChaseCamera>(); cam && cam->playerCar.get() == t) cam->Collision(collision);
}

void CarDamage::dent(CarController& car, const engine::Collision& collision, float c) {
  const DentParams params{car.damageRadius, car.randomizeVertices, car.maximumDamage};
  std::vector<Vector3> contacts;
  for (std::size_t i = 0; i < car.deformableMeshFilters.size(); ++i) {
    engine::MeshFilter* mf = car.deformableMeshFilters[i].get();
    if (!mf || !mf->mesh() || i >= car.originalMeshData.size()) continue;
    contacts.clear();
    // Vertices are stored in each mesh's own space, so the contact points are converted anew for
    // every mesh.
    for (const auto& p : collision.contacts) contacts.push_back(mf->transform()->inverseTransformPoint(p.point));
    std::vector<Vector3> vertices = mf->mesh()->vertices();
    dentVertices(vertices, car.originalMeshData[i], contacts, car.localVector, c, params, random_);
    mf->mesh()->setVertices(std::move(vertices));
    mf->mesh()->recalculateBounds();
  }
}

void CarDamage::crashSound(CarController& car) {
  const VehicleSettings& st = VehicleSettings::instance();
  if (st.crashClips.empty()) return;
  const ClipPtr& clip = *pickClip(st.crashClips, random_, "crash");
  playCarOneShot(*car.transform(), car.gameObject()->layer(), "Crash Sound AudioSource", clip,
                 rules::effectVolume(st.maxCrashSoundVolume, soundVolume()));
}

void CarDamage::sparkles(CarController& car, Vector3 point) {
  std::vector<bool> playing;
  // A null entry counts as idle here and is skipped in the loop below.
  for (auto& ps : car.contactSparkeList) playing.push_back(ps && ps->isPlaying());
  const int n = sparklesToStart(playing);
  for (int i = 0; i < n; ++i) {
    engine::ParticleSystem* ps = car.contactSparkeList[std::size_t(i)].get();
    if (!ps) continue;
    ps->transform()->setPosition(point);
    ps->settings().emission = true;
    ps->play();
  }
}

void CarDamage::repairStep(CarController& car, float dt) {
  if (car.sleep || !car.repairNow) return;
  // Assumes the repair is finished; any mesh still off its original shape clears the flag again,
  // so the next step carries on.
  car.sleep = true;
  for (std::size_t i = 0; i < car.deformableMeshFilters.size() && i < car.originalMeshData.size(); ++i) {
    engine::MeshFilter* mf = car.deformableMeshFilters[i].get();
    if (!mf || !mf->mesh()) continue;
    std::vector<Vector3> vertices = mf->mesh()->vertices();
    if (!repairVertices(vertices, car.originalMeshData[i], dt, car.minimumVertDistanceForDamagedMesh)) car.sleep = false;
    mf->mesh()->setVertices(std::move(vertices));
    mf->mesh()->recalculateNormals();
    mf->mesh()->recalculateBounds();
  }
  if (car.sleep) car.repairNow = false;
}

}  // namespace game
