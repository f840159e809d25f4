/*
 * Runs one wheel: reads its collider's contact, turns slip into skid marks, heat, grip, particles
 * and sound, and places the visible model. prepare() gathers the references and records the
 * starting grip once. Each fixed step then refreshes the readings, derives the slip amounts,
 * chooses the friction for the ground and sets the skid sound, in that order, because each stage
 * uses what the earlier ones stored. The frame update separately moves the model and applies
 * camber. Wheels of a car may share one skid source, in which case the wheel with the most slip
 * drives it.
 */
#include "game/race/vehicle/car_wheel.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_values.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "engine/core/time.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/skidmarks_manager.h"
#include "game/race/vehicle/terrain_surface.h"
#include "game/race/vehicle/vehicle_rules.h"
#include "game/state/saved_state.h"

namespace game {

using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using engine::Mathf::lerp;
using engine::Vector3;

namespace {

// Used both to create the source and to find it again; sharing between wheels depends on the two
// names matching.
constexpr const char* kSkidSourceName = "Skid Sound AudioSource";

// Reuses a manager already in the scene, so wheels need not each make their own. Without a
// template the new manager gets no mesh components, but callers still receive a usable pointer.
SkidmarksManager* findOrMakeSkidmarks() {
  if (auto* found = engine::findObjectOfType<SkidmarksManager>()) return found;
  spdlog::info("No skidmarks object found. Creating new one...");
  const auto& tmpl = VehicleSettings::instance().skidmarksManager;
  auto* go = engine::GameObject::create("Skidmarks");
  if (!tmpl) {
    engine::logOnce("vehicle.noSkidmarksTemplate", spdlog::level::warn,
                    "the vehicle settings hold no skid-mark template: marks are kept but not drawn");
    return go->addComponent<SkidmarksManager>();
  }
  go->addComponent<engine::MeshFilter>();
  go->addComponent<engine::MeshRenderer>(tmpl->material);
  auto* manager = go->addComponent<SkidmarksManager>(tmpl->maxMarks);
  manager->markWidth = tmpl->markWidth;
  manager->groundOffset = tmpl->groundOffset;
  return manager;
}

}  // namespace

bool CarWheel::isFrontWheel() const {
  if (!carController) return false;
  return carController->FrontLeftWheelCollider.get() == this || carController->FrontRightWheelCollider.get() == this;
}

// True when some other wheel of the car slips more than this one, not when this wheel skids. On a
// tie neither wheel yields to the other.
bool CarWheel::isSkidding() const {
  for (const auto& w : allWheelColliders)
    if (w && w->totalSlip > totalSlip) return true;
  return false;
}

// Gives how far the suspension is extended, with 1 for a wheel off the ground. With radius 0.3 and
// suspension distance 0.2, a contact 0.4 below the wheel gives (0.4 - 0.3) / 0.2 = 0.5. It uses
// the contact stored by refreshReadings.
float CarWheel::suspensionTravel() const {
  const engine::WheelCollider* wc = wheelCollider.get();
  if (!wc || !isGrounded) return 1;
  // -y of the contact in the wheel's own space, without inverting its matrix.
  const engine::Transform* t = transform();
  // The lower bound on the scale keeps a flattened wheel from dividing by zero.
  const float below = -Vector3::dot(hit_.point - t->position(), t->up()) / std::max(1e-6f, t->lossyScale().y);
  return rules::ratio(below - wc->radius(), wc->suspensionDistance());
}

void CarWheel::refreshReadings() {
  engine::WheelCollider* wc = wheelCollider.get();
  if (!wc) return;
  isGrounded = wc->isGrounded();
  steerAngle = wc->steerAngle();
  rpm = wc->rpm();
  wc->getGroundHit(hit_);
  const engine::Rigidbody* body = carRigid.get();
  const float scaleY = body ? body->transform()->lossyScale().y : 1.0f;
  // At a body scale of 1, 560 rpm on a radius of 0.35 gives 70 without forward slip and 52.5 at a
  // slip of 1, so a spinning wheel reports less than its raw turning speed.
  wheelRPMToSpeed = (rpm * wc->radius() / 2.8f) * lerp(1, 0.75f, hit_.forwardSlip) * scaleY;
  // A bad collider reading must not reach whatever uses this speed.
  if (!std::isfinite(wheelRPMToSpeed)) wheelRPMToSpeed = 0;
}

void CarWheel::start() { prepare(); }

// Called from start() and from the first fixed step, whichever comes first. The flag is set before
// the work, so a wheel without a collider leaves early and is not tried again.
void CarWheel::prepare() {
  if (prepared_) return;
  prepared_ = true;
  carController = getComponentInParent<CarController>();
  wheelCollider = getComponent<engine::WheelCollider>();
  if (carController) carRigid = carController->rigid();
  allWheelColliders.clear();
  if (carController)
    for (const auto& w : carController->allWheelColliders)
      if (w.get() != this) allWheelColliders.push_back(w);
  if (carController) camber = isFrontWheel() ? carController->frontCamber : carController->rearCamber;

  skidmarks = findOrMakeSkidmarks();
  if (!wheelCollider) return;
  // A body of 1400 gets wheels of 70 each.
  if (carRigid) wheelCollider->setMass(carRigid->mass() / 20);

  const VehicleSettings& settings = VehicleSettings::instance();
  // The curves are edited as member copies; the collider sees no change until writeCurves hands
  // them back.
  forwardFrictionCurve = wheelCollider->forwardFriction();
  sidewaysFrictionCurve = wheelCollider->sidewaysFriction();
  const rules::FrictionPreset preset = rules::frictionPreset(settings.behaviorType);
  if (preset.changes) {
    const auto& f = preset.forward;
    const auto& s = preset.sideways;
    forwardFrictionCurve =
        rules::SetFrictionCurves(forwardFrictionCurve, f.extremumSlip, f.extremumValue, f.asymptoteSlip, f.asymptoteValue);
    sidewaysFrictionCurve =
        rules::SetFrictionCurves(sidewaysFrictionCurve, s.extremumSlip, s.extremumValue, s.asymptoteSlip, s.asymptoteValue);
    if (preset.resetStiffness) forwardFrictionCurve.stiffness = sidewaysFrictionCurve.stiffness = 1;
    wheelCollider->setForceAppPointDistance(
        clamp(wheelCollider->forceAppPointDistance(), preset.forceAppMin, preset.forceAppMax));
  }
  // The change is made on the car, not on this wheel, so the car's later wheels find RWD and don't
  // log the error again.
  if (settings.behaviorType == BehaviorType::Drift && carController &&
      carController->_wheelTypeChoise == WheelType::FWD) {
    spdlog::error("Current behavior mode is ''Drift'', but your vehicle named {} was FWD. You have to use RWD, "
                  "AWD, or BIASED to rear wheels. Setting it to *RWD* now. ",
                  carController->gameObject()->name());
    carController->_wheelTypeChoise = WheelType::RWD;
  }
  // Recorded after the preset and before any ground changes the stiffness. Frictions returns to
  // these values when no ground entry applies, so moving this later would make a ground's grip the
  // baseline.
  orgForwardStiffness = forwardFrictionCurve.stiffness;
  orgSidewaysStiffness = sidewaysFrictionCurve.stiffness;
  writeCurves();

  // Skid sound: the car's shared source, or one of this wheel's own.
  engine::Transform* carT = carController ? carController->transform() : transform();
  engine::Transform* holder = carController && carController->audioSourcesRoot() ? carController->audioSourcesRoot() : carT;
  engine::AudioSource* source = nullptr;
  // With sharing on, the first wheel finds nothing and creates the source, and later wheels pick
  // it up by name. With sharing off, each wheel goes straight to creating its own.
  if (settings.useSharedAudioSources) {
    if (engine::Transform* t = holder->find(kSkidSourceName)) source = t->gameObject()->getComponent<engine::AudioSource>();
  }
  if (!source) {
    auto* go = engine::GameObject::create(kSkidSourceName, holder);
    go->setLayer(gameObject()->layer());
    source = go->addComponent<engine::AudioSource>();
    source->setSpatialBlend(1);
    source->setMinDistance(5);
    source->setMaxDistance(50);
    // The loop runs silently from the start, and Audio raises the volume when the wheel slips.
    source->setVolume(0);
    source->setClip(audioClip);
    source->setLoop(true);
    source->play();
    go->transform()->setPosition(transform()->position());
  }
  audioSource = source;

  allWheelParticles.clear();
  for (const auto& entry : GroundMaterials::instance().frictions) {
    engine::ParticleSystem* ps = nullptr;
    if (entry.groundParticles)
      if (auto* go = entry.groundParticles->instantiate("Wheel Particles", transform()))
        ps = go->getComponent<engine::ParticleSystem>();
    // Null is stored too, so that index i here stays matched to friction entry i.
    allWheelParticles.push_back(ps);
  }
}

void CarWheel::fixedUpdate() {
  if (!prepared_) prepare();
  const float dt = engine::Time::deltaTime();
  refreshReadings();
  SkidMarks(dt);
  Frictions();
  Audio(dt);
}

void CarWheel::SkidMarks(float dt) {
  const engine::WheelHit& hit = groundHit();
  wheelSlipAmountSideways = std::fabs(hit.sidewaysSlip);
  wheelSlipAmountForward = std::fabs(hit.forwardSlip);
  // The slip amounts are stored before the manager test because Frictions and Audio need them even
  // when no marks can be drawn.
  totalSlip = (wheelSlipAmountSideways + wheelSlipAmountForward) / 2;
  if (!skidmarks) return;
  const Vector3 velocity = carRigid ? carRigid->velocity() : Vector3{};
  // Either slip alone is enough: with startSlipValue at 0.25, one of them must exceed 0.5. The
  // body must also move faster than 1 unit/s with the wheel on the ground.
  const bool skid = (wheelSlipAmountSideways > 2 * startSlipValue || wheelSlipAmountForward > 2 * startSlipValue) &&
                    velocity.magnitude() > 1 && isGrounded;
  if (skid)
    lastSkidmark = skidmarks->AddSkidMark(hit.point + velocity * (2 * dt), hit.normal, totalSlip, lastSkidmark);
  else
    lastSkidmark = -1;
  wheelTemparature = rules::wheelTemperatureStep(wheelTemparature, skid, totalSlip, dt);
}

void CarWheel::writeCurves() {
  if (!wheelCollider) return;
  wheelCollider->setForwardFriction(forwardFrictionCurve);
  wheelCollider->setSidewaysFriction(sidewaysFrictionCurve);
}

// Switching off only clears the emission flag and doesn't stop the system. Switching on also
// starts a system that isn't playing.
void CarWheel::setParticles(engine::ParticleSystem* ps, bool emit) {
  if (!ps) return;
  ps->settings().emission = emit;
  if (emit && !ps->isPlaying()) ps->play();
}

void CarWheel::applyEntry(const GroundMaterialFrictions& e, engine::ParticleSystem* ps) {
  // Stiffness is set afresh from the entry on each call, before driftAdjust changes the curves in
  // place, so one step's drift changes to it don't pile up on the next.
  forwardFrictionCurve.stiffness = e.forwardStiffness;
  sidewaysFrictionCurve.stiffness = e.sidewaysStiffness * tractionHelpedSidewaysStiffness;
  if (VehicleSettings::instance().behaviorType == BehaviorType::Drift && carRigid) {
    // Only the sideways part of the velocity, in the wheel's own frame, enters the drift rule.
    const float v = transform()->inverseTransformDirection(carRigid->velocity()).x;
    rules::driftAdjust(forwardFrictionCurve, sidewaysFrictionCurve, isFrontWheel(), v,
                       {minForwardStiffness, maxForwardStiffness, minSidewaysStiffness, maxSidewaysStiffness});
  }
  writeCurves();
  if (wheelCollider) wheelCollider->setWheelDampingRate(e.damp);
  audioClip = e.groundSound;
  // Forward slip needs twice the entry's limit: with a limit of 0.25, sideways slip emits above
  // 0.25 and forward slip above 0.5.
  setParticles(ps, wheelSlipAmountSideways > e.slip || wheelSlipAmountForward > 2 * e.slip);
}

// Tries three sources of grip in turn: entries matching the collider's material, then the terrain
// texture under the wheel, then the stiffness recorded at the start. A wheel off the ground
// matches nothing and takes the last.
void CarWheel::Frictions() {
  const GroundMaterials& gm = GroundMaterials::instance();
  const engine::WheelHit& hit = groundHit();
  // A contact point of exactly zero stands for no contact.
  const bool touching = hit.point != Vector3::zero();
  const engine::PhysicMaterial* material =
      touching && hit.collider && hit.collider->material() ? hit.collider->material().get() : nullptr;
  auto particlesOf = [&](std::size_t i) -> engine::ParticleSystem* {
    return i < allWheelParticles.size() ? allWheelParticles[i].get() : nullptr;
  };

  bool applied = false;
  if (touching)
    for (std::size_t i = 0; i < gm.frictions.size(); ++i)
      if (gm.frictions[i].matches(material)) {
        applyEntry(gm.frictions[i], particlesOf(i));
        applied = true;
      }

  if (!applied && touching && gm.useTerrainSplatMapForGroundFrictions && gm.terrainPhysicMaterial && material &&
      (material == gm.terrainPhysicMaterial.get() || material->name == gm.terrainPhysicMaterial->name)) {
    if (auto mix = TerrainSurface::GetTextureMix(transform()->position())) {
      for (std::size_t j = 0; j < gm.terrainSplatMapIndex.size(); ++j) {
        const int entry = gm.terrainSplatMapIndex[j];
        // Skips table slots beyond the returned mix and entry numbers outside the friction table,
        // both of which would index out of range.
        if (j >= mix->size() || entry < 0 || std::size_t(entry) >= gm.frictions.size()) continue;
        // A layer must clearly dominate. An even 0.5 / 0.5 blend selects neither, and the wheel
        // falls through to its starting grip.
        if ((*mix)[j] > 0.5f) {
          applyEntry(gm.frictions[std::size_t(entry)], particlesOf(std::size_t(entry)));
          applied = true;
        }
      }
    }
  }

  if (!applied) {
    forwardFrictionCurve.stiffness = orgForwardStiffness;
    sidewaysFrictionCurve.stiffness = orgSidewaysStiffness * tractionHelpedSidewaysStiffness;
    if (VehicleSettings::instance().behaviorType == BehaviorType::Drift && carRigid) {
      const float v = transform()->inverseTransformDirection(carRigid->velocity()).x;
      rules::driftAdjust(forwardFrictionCurve, sidewaysFrictionCurve, isFrontWheel(), v,
                         {minForwardStiffness, maxForwardStiffness, minSidewaysStiffness, maxSidewaysStiffness});
    }
    writeCurves();
    if (gm.frictions.empty()) {
      engine::logOnce("vehicle.noGroundEntries", spdlog::level::warn,
                      "the ground-material table has no entries: wheels keep their start grip");
    } else {
      // The starting stiffness is kept, but damping, sound and particles still come from the first
      // entry, so they stay defined on unlisted ground.
      const GroundMaterialFrictions& e = gm.frictions[0];
      if (wheelCollider) wheelCollider->setWheelDampingRate(e.damp);
      audioClip = e.groundSound;
      setParticles(particlesOf(0), wheelSlipAmountSideways > e.slip || wheelSlipAmountForward > 2 * e.slip);
    }
  }

  // applyEntry touches only its own entry's emitter, so one belonging to ground the wheel has left
  // is switched off here, once the slip has dropped.
  if (wheelSlipAmountSideways <= startSlipValue && wheelSlipAmountForward <= 2 * startSlipValue)
    for (auto& ps : allWheelParticles) setParticles(ps.get(), false);
}

void CarWheel::Audio(float dt) {
  // On a shared source only the wheel with the most slip goes on; otherwise a quieter wheel would
  // fade the sound another wheel is raising.
  if (VehicleSettings::instance().useSharedAudioSources && isSkidding()) return;
  engine::AudioSource* source = audioSource.get();
  if (!source) return;
  if (totalSlip <= startSlipValue) {
    // At a step of 0.02 s this removes a tenth of the volume each time, so a full-volume skid
    // takes 29 steps, about 0.6 s, to reach the stopping level.
    source->setVolume(lerp(source->volume(), 0, dt * 5));
    if (source->volume() <= 0.05f) source->stop();
    return;
  }
  // Frictions may have chosen another ground's clip this step. The clip is replaced only when it
  // differs, and the playing test follows the change.
  if (source->clip() != audioClip) source->setClip(audioClip);
  if (!source->isPlaying()) source->play();
  const float bodySpeed = carRigid ? carRigid->velocity().magnitude() : 0.0f;
  // A wheel spinning on a nearly stationary car fades out instead of screeching at its slip level.
  if (bodySpeed <= 1) {
    source->setVolume(lerp(source->volume(), 0, dt * 5));
  } else if (saved::soundVol().get(0.0f) > 0) {
    source->setVolume(clamp01(totalSlip));
  }
}

void CarWheel::update() {
  if (carController && carController->sleepingRigid) return;
  placeModel(engine::Time::deltaTime());
  // placeModel may just have disabled this wheel, hence the second test.
  if (enabled()) WheelCamber();
}

void CarWheel::placeModel(float dt) {
  if (!wheelModel) {
    spdlog::error("{} wheel of the {} is missing wheel model. This wheel is disabled", gameObject()->name(),
                  carController ? carController->gameObject()->name() : std::string("car"));
    // Disabling the wheel keeps the error from being logged every frame.
    setEnabled(false);
    return;
  }
  const engine::WheelCollider* wc = wheelCollider.get();
  if (!wc) return;
  engine::Transform* t = transform();
  const Vector3 centre = t->transformPoint(wc->center());
  const Vector3 up = t->up();
  const float scale = t->localScale().y;
  const float radius = wc->radius();
  const float travel = wc->suspensionDistance();
  // The model's own ray, which looks through triggers and cars (its own body among them).
  const int notCars = ~VehicleSettings::instance().vehicleLayer;
  engine::RaycastHit hit;
  const bool onGround =
      engine::Physics::raycastGround(centre, -up, hit, (travel + radius) * scale, notCars, engine::QueryTriggers::Ignore);
  // With radius 0.3, travel 0.2 and scale 1, ground at 0.4 gives a drop of 0.1, and no ground
  // within 0.5 gives the full 0.2.
  const float drop = onGround ? hit.distance - radius * scale : travel * scale;  // the model's centre below ours
  // One rpm is 6 degrees per second, so 600 rpm over 0.02 s adds 72 degrees.
  wheelRotation += rpm * 6 * dt;
  if (!(std::fabs(wheelRotation) < 360)) wheelRotation = std::fmod(wheelRotation, 360.0f);  // as fmod has it within a turn
  const engine::Quaternion roll = engine::Quaternion::euler(wheelRotation, wc->steerAngle(), 0);
  engine::Transform* model = wheelModel.get();
  engine::Transform* parent = t->parent();
  const Vector3 parentScale = parent ? parent->lossyScale() : Vector3{};
  // The shortcut needs an equal scale on all axes, because one division then converts the world
  // drop to parent units: at scale 2, a drop of 0.2 becomes 0.1. The zero test protects that
  // division.
  if (parent && model->parent() == parent && parentScale.x == parentScale.y && parentScale.y == parentScale.z &&
      parentScale.x != 0) {
    // Beside the wheel under one parent (as on every car): placed in the parent's frame, one update
    // of the model's subtree instead of a world-to-local conversion and two.
    const engine::Quaternion local = t->localRotation();
    const Vector3 below = Vector3::scale(t->localScale(), wc->center()) - Vector3::up() * (drop / parentScale.x);
    model->setLocalPositionAndRotation(t->localPosition() + local * below, local * roll);
  } else {
    model->setPositionAndRotation(centre - up * drop, t->rotation() * roll);
  }
}

void CarWheel::WheelCamber() {
  engine::Transform* t = transform();
  // The sign follows the side of the car, so left and right wheels lean as mirror images.
  const float z = t->localPosition().x >= 0 ? camber : -camber;
  if (camberApplied_ && appliedCamber_ == z) return;  // unchanged: keep the collider's pose cache warm
  const Vector3 e = t->localEulerAngles();
  // Compares around the circle, so an angle held as 358 counts as equal to -2 and isn't rewritten.
  if (std::fabs(engine::Mathf::deltaAngle(e.z, z)) >= 1e-3f) t->setLocalEulerAngles({e.x, e.y, z});
  appliedCamber_ = z;
  camberApplied_ = true;
}

// The quoted names are separate from the C++ members, so renaming a member leaves its registered
// name as it was. SetFrictionCurves comes from rules:: and isn't a method of the wheel.
VELKARO_REGISTER(CarWheel) {
  r.field("carController", &CarWheel::carController);
  r.field("carRigid", &CarWheel::carRigid);
  r.field("wheelCollider", &CarWheel::wheelCollider);
  r.field("allWheelColliders", &CarWheel::allWheelColliders);
  r.field("wheelModel", &CarWheel::wheelModel);
  r.field("wheelRotation", &CarWheel::wheelRotation);
  r.field("camber", &CarWheel::camber);
  r.field("steerAngle", &CarWheel::steerAngle);
  r.field("isGrounded", &CarWheel::isGrounded);
  r.field("rpm", &CarWheel::rpm);
  r.field("wheelRPMToSpeed", &CarWheel::wheelRPMToSpeed);
  r.field("totalSlip", &CarWheel::totalSlip);
  r.field("wheelTemparature", &CarWheel::wheelTemparature);
  r.field("skidmarks", &CarWheel::skidmarks);
  r.field("startSlipValue", &CarWheel::startSlipValue);
  r.field("lastSkidmark", &CarWheel::lastSkidmark);
  r.field("wheelSlipAmountSideways", &CarWheel::wheelSlipAmountSideways);
  r.field("wheelSlipAmountForward", &CarWheel::wheelSlipAmountForward);
  r.field("orgSidewaysStiffness", &CarWheel::orgSidewaysStiffness);
  r.field("orgForwardStiffness", &CarWheel::orgForwardStiffness);
  r.field("forwardFrictionCurve", &CarWheel::forwardFrictionCurve);
  r.field("sidewaysFrictionCurve", &CarWheel::sidewaysFrictionCurve);
  r.field("audioSource", &CarWheel::audioSource);
  r.field("audioClip", &CarWheel::audioClip);
  r.field("allWheelParticles", &CarWheel::allWheelParticles);
  r.field("tractionHelpedSidewaysStiffness", &CarWheel::tractionHelpedSidewaysStiffness);
  r.field("minForwardStiffness", &CarWheel::minForwardStiffness);
  r.field("maxForwardStiffness", &CarWheel::maxForwardStiffness);
  r.field("minSidewaysStiffness", &CarWheel::minSidewaysStiffness);
  r.field("maxSidewaysStiffness", &CarWheel::maxSidewaysStiffness);
  r.op("isSkidding", &CarWheel::isSkidding);
  r.op("SkidMarks", &CarWheel::SkidMarks);
  r.op("Frictions", &CarWheel::Frictions);
  r.op("Audio", &CarWheel::Audio);
  r.op("WheelCamber", &CarWheel::WheelCamber);
  r.op("SetFrictionCurves", &rules::SetFrictionCurves);
}

}  // namespace game
