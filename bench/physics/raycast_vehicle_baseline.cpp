/*
 * Builds a Bullet world with a heightfield and one ray-cast vehicle per start pose, and drives it
 * with the same lane follower as the engine's own rigs. The constructor registers the ground, the
 * car bodies and the vehicles with the world, which keeps plain pointers to them while Impl owns
 * them. Each step turns a car's position, direction and speed into wheel forces and steering
 * angles, then advances the world, which updates the vehicles as actions. The measurements read
 * the bodies' centres of mass between steps. The destructor takes everything out of the world
 * before Impl frees it.
 */
#include "bench/physics/raycast_vehicle_baseline.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "bench/physics/bench_scene.h"
#include "bench/physics/step_bench.h"

namespace bench {

namespace {

constexpr int kCarGroup = 1 << 6;  // past Bullet's own filter groups
constexpr float kWheelRadius = 0.34f;

// Wheel rays against everything but the cars' group.
class GroundRaycaster final : public btVehicleRaycaster {
public:
  explicit GroundRaycaster(btDynamicsWorld& world) : world_(world) {}
  // Returns the body the wheel stands on, or null when the wheel hangs in the air. A hit on
  // something that is no rigid body, or that gives no contact response, also counts as air. The
  // result is filled in only for a usable hit.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~kCarGroup;
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    // The interface passes a void pointer that the vehicle casts back to btRigidBody, so it must
    // point to exactly that type.
    return const_cast<btRigidBody*>(body);
  }

private:
  btDynamicsWorld& world_;
};

}  // namespace

// Member order matters, since destruction runs backwards: the cars go before the world, the
// terrain body before its shape, and the shape before the heights it reads.
struct RaycastVehicleWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  std::unique_ptr<btRigidBody> terrain;  // the vehicle's ray only stands on rigid bodies
  // Bullet takes half extents, so this is the 1.8 x 0.6 x 4.2 m chassis. All cars share the one
  // box.
  btBoxShape shell{btVector3(0.9f, 0.3f, 2.1f)};
  // Each member uses the ones above it, so the vehicle is destroyed first and the shape last. They
  // live on the heap, so the pointers Bullet holds stay valid when the vector grows and moves its
  // cars.
  struct Car {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
  };
  std::vector<Car> cars;
};

RaycastVehicleWorld::RaycastVehicleWorld(const engine::TerrainData& data, engine::Vector3 origin, int count)
    : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.world.setGravity(btVector3(0, -9.81f, 0));
  const int res = data.heightmapResolution;
  w.heights.resize(data.heights.size());
  // The stored heights are fractions of size.y; the shape gets metres. It keeps the pointer
  // without copying, so this vector must not be resized afterwards.
  for (std::size_t i = 0; i < w.heights.size(); ++i) w.heights[i] = data.heights[i] * data.size.y;
  w.terrainShape = std::make_unique<btHeightfieldTerrainShape>(res, res, w.heights.data(), 0.0f, data.size.y, 1, false);
  // Samples lie one unit apart before scaling: 1024 m over 512 cells gives 2 m. The heights are
  // already in metres, so y stays 1.
  w.terrainShape->setLocalScaling(btVector3(data.size.x / float(res - 1), 1, data.size.z / float(res - 1)));
  w.terrainShape->buildAccelerator();
  w.terrain = std::make_unique<btRigidBody>(0.0f, nullptr, w.terrainShape.get());
  // Bullet centres a heightfield on the middle of its extents and height range, while origin is
  // the low corner. A corner of (-512, -10, -512) with size (1024, 20, 1024) puts the body at (0,
  // 0, 0).
  w.terrain->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                           btVector3(origin.x + data.size.x / 2, origin.y + data.size.y / 2,
                                                     origin.z + data.size.z / 2)));
  w.world.addRigidBody(w.terrain.get());

  btRaycastVehicle::btVehicleTuning tuning;
  // Its spring and damper are per kilogram of the whole car: the rig's 35000 N/m and 4500 N s/m.
  tuning.m_suspensionStiffness = 35000.0f / 1200.0f;
  tuning.m_suspensionDamping = 4500.0f / 1200.0f;
  tuning.m_suspensionCompression = 4500.0f / 1200.0f;
  tuning.m_maxSuspensionTravelCm = 30;
  tuning.m_frictionSlip = 1.0f;
  tuning.m_maxSuspensionForce = 20000;
  // A Bullet body's origin is its centre of mass, so shapes and wheels are shifted by -com: the
  // box sits 0.15 m above it, and the wheel mounts at -0.1 + 0.15 = 0.05 m.
  const btVector3 com(0, -0.15f, 0);
  for (const StartPose& pose : startPoses(data, origin, count)) {
    Impl::Car car;
    car.shape = std::make_unique<btCompoundShape>(true, 0);
    car.shape->addChildShape(btTransform(btQuaternion::getIdentity(), -com), &w.shell);
    btVector3 inertia;
    car.shape->calculateLocalInertia(1200, inertia);
    car.body = std::make_unique<btRigidBody>(1200, nullptr, car.shape.get(), inertia);
    const btQuaternion rotation(btVector3(0, 1, 0), pose.headingDegrees * engine::Mathf::kDeg2Rad);
    // The start pose gives the box's middle, so the body goes to the rotated com offset from
    // there.
    car.body->setWorldTransform(
        btTransform(rotation, btVector3(pose.position.x, pose.position.y, pose.position.z) + btMatrix3x3(rotation) * com));
    // Bullet multiplies velocity by (1 - damping)^dt, so a decay rate k per second becomes 1 -
    // exp(-k). A step of 0.02 s then scales linear velocity by exp(-0.001).
    car.body->setDamping(1 - std::exp(-0.05f), 1 - std::exp(-0.5f));
    // Keeps Bullet from putting a slow car to sleep, which would drop its cost from the measured
    // step.
    car.body->setActivationState(DISABLE_DEACTIVATION);
    car.body->setLinearVelocity(btVector3(pose.velocity.x, pose.velocity.y, pose.velocity.z));
    w.world.addRigidBody(car.body.get(), kCarGroup, btBroadphaseProxy::AllFilter);
    car.raycaster = std::make_unique<GroundRaycaster>(w.world);
    car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.body.get(), car.raycaster.get());
    // Axis indices for right, up and forward: x, y, z.
    car.vehicle->setCoordinateSystem(0, 1, 2);
    // The front pair comes first; step() relies on this when it steers wheels 0 and 1.
    const float corners[4][2] = {{-0.8f, 1.35f}, {0.8f, 1.35f}, {-0.8f, -1.35f}, {0.8f, -1.35f}};
    for (int i = 0; i < 4; ++i)
      car.vehicle->addWheel(btVector3(corners[i][0], -0.1f, corners[i][1]) - com, btVector3(0, -1, 0),
                            btVector3(-1, 0, 0), 0.3f, kWheelRadius, tuning, i < 2);
    w.world.addAction(car.vehicle.get());
    w.cars.push_back(std::move(car));
  }
}

RaycastVehicleWorld::~RaycastVehicleWorld() {
  Impl& w = *impl_;
  for (auto& car : w.cars) {
    w.world.removeAction(car.vehicle.get());
    w.world.removeRigidBody(car.body.get());
  }
  w.world.removeRigidBody(w.terrain.get());
}

void RaycastVehicleWorld::step(float dt) {
  Impl& w = *impl_;
  for (std::size_t i = 0; i < w.cars.size(); ++i) {
    btRaycastVehicle& v = *w.cars[i].vehicle;
    const btVector3 p = w.cars[i].body->getCenterOfMassPosition(), f = v.getForwardVector();
    const DriveCommand c = followLane(laneOf(int(i)), {p.x(), p.y(), p.z()}, {f.x(), f.y(), f.z()},
                                      v.getCurrentSpeedKmHour() / 3.6f);
    // The vehicle wants a force at the tyre, not a torque: full throttle gives 500 / 0.34, about
    // 1471 N per wheel. The call replaces the previous force, so nothing builds up over the steps.
    for (int k = 0; k < 4; ++k) v.applyEngineForce(c.throttle * kMaxDriveTorque / kWheelRadius, k);
    for (int k = 0; k < 2; ++k) v.setSteeringValue(c.steerDegrees * engine::Mathf::kDeg2Rad, k);
  }
  // Zero substeps makes Bullet take a single step of exactly dt instead of splitting time into its
  // fixed 1/60 s steps.
  w.world.stepSimulation(dt, 0);
}

float RaycastVehicleWorld::averageSpeed() const {
  float sum = 0;
  for (const auto& car : impl_->cars) sum += car.body->getLinearVelocity().length();
  return impl_->cars.empty() ? 0 : sum / float(impl_->cars.size());
}

std::uint64_t RaycastVehicleWorld::stateHash() const {
  StateHash h;
  for (const auto& car : impl_->cars) {
    const btVector3 p = car.body->getCenterOfMassPosition();
    h.add(p.x()), h.add(p.y()), h.add(p.z());
  }
  return h.value;
}

// Distance is measured in the ground plane, inside or outside the lane alike: the first car at 143
// m from the axis is 3 m off its 140 m lane.
float RaycastVehicleWorld::worstLaneError() const {
  float worst = 0;
  for (std::size_t i = 0; i < impl_->cars.size(); ++i) {
    const btVector3 p = impl_->cars[i].body->getCenterOfMassPosition();
    worst = std::max(worst, std::fabs(std::sqrt(p.x() * p.x() + p.z() * p.z()) - laneOf(int(i)).radius));
  }
  return worst;
}

}  // namespace bench
