#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::fromBt;
using detail::toBt;

namespace {

// Below this rolling speed (m/s) slips are measured against it, so they stay finite at standstill.
constexpr float kSlipSpeedFloor = 1.0f;
// Up to this speed (m/s) the tyre also holds like static friction, fading out towards it: what
// keeps a braked car parked on a slope.
constexpr float kStaticGripSpeed = 0.5f;
// Past full compression the bump stop is this many times stiffer than the spring.
constexpr float kBumpStopFactor = 10.0f;
// Bisection steps of the implicit tyre force (the force is found to within 1/2^n of its limit).
constexpr int kTyreIterations = 10;

float smooth(float t) { return t * t * (3 - 2 * t); }

// The curve at a slip without branches on the slip: the bisection below asks for slips in no
// order a branch predictor could follow. The same value as WheelFrictionCurve::evaluate.
float evaluateSmoothly(const WheelFrictionCurve& c, float slip) {
  const float s = std::fabs(slip);
  const float rising = s / c.extremumSlip;
  const float span = c.asymptoteSlip > c.extremumSlip ? c.asymptoteSlip - c.extremumSlip : 1.0f;
  const float falling = (s - c.extremumSlip) / span;
  const float up = c.extremumValue * rising * (1.5f - 0.5f * rising * rising);
  const float down = c.extremumValue + (c.asymptoteValue - c.extremumValue) * smooth(falling);
  const float beyond = s >= c.asymptoteSlip ? c.asymptoteValue : down;
  return s <= c.extremumSlip ? up : beyond;
}

// One tyre force to find: the force F (magnitude, towards cancelling the slip) for a step where
// `demand` would remove the slip entirely and each newton of force removes `slipPerNewton` of it,
// such that the friction curve gives F at the slip left after applying F, capped by the demand.
struct TyreQuery {
  const WheelFrictionCurve& curve;
  float load, staticGrip, demand, slipPerNewton;

  float scale() const { return load * curve.stiffness; }
  float peak() const { return std::max(curve.extremumValue, curve.asymptoteValue); }
  float limit(float force) const {
    const float at = curve.extremumSlip <= 0 ? curve.asymptoteValue : evaluateSmoothly(curve, slipPerNewton * (demand - force));
    return scale() * std::max(at, staticGrip * peak());
  }
};

// The forward and sideways forces of a wheel, found side by side: two independent bisections in
// one loop run in parallel on the processor, each step the same as when found one by one.
void tyreForces(const TyreQuery& a, const TyreQuery& b, float& forceA, float& forceB) {
  const float topA = std::min(a.demand, a.scale() * a.peak()), topB = std::min(b.demand, b.scale() * b.peak());
  const bool doneA = a.limit(topA) >= topA, doneB = b.limit(topB) >= topB;
  float loA = 0, hiA = topA, loB = 0, hiB = topB;
  if (!doneA || !doneB) {
    for (int i = 0; i < kTyreIterations; ++i) {
      const float midA = 0.5f * (loA + hiA), midB = 0.5f * (loB + hiB);
      const bool holdsA = a.limit(midA) >= midA, holdsB = b.limit(midB) >= midB;
      loA = holdsA ? midA : loA, hiA = holdsA ? hiA : midA;
      loB = holdsB ? midB : loB, hiB = holdsB ? hiB : midB;
    }
  }
  forceA = doneA ? topA : loA;
  forceB = doneB ? topB : loB;
}

}  // namespace

float WheelFrictionCurve::evaluate(float slip) const {
  const float s = std::fabs(slip);
  if (extremumSlip <= 0) return asymptoteValue;
  if (s <= extremumSlip) {
    const float t = s / extremumSlip;
    return extremumValue * t * (1.5f - 0.5f * t * t);  // rises with a slope, flattens at the top
  }
  if (s >= asymptoteSlip) return asymptoteValue;
  const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
  return extremumValue + (asymptoteValue - extremumValue) * smooth(t);
}

WheelCollider::~WheelCollider() {
  if (body_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->removeWheel(*this);
}

void WheelCollider::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->addWheel(*this);
}

void WheelCollider::onDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->removeWheel(*this);
}

void WheelCollider::setRadius(float r) {
  p_.radius = std::max(r, 1e-3f);
}
void WheelCollider::setMass(float kg) { p_.mass = std::max(kg, 1e-3f); }
void WheelCollider::setSuspensionDistance(float d) {
  p_.suspensionDistance = std::max(d, 0.0f);
}
void WheelCollider::setCenter(Vector3 c) {
  p_.center = c;
  if (body_) body_->sprungDirty = true;
}

void WheelCollider::wakeBody() {
  if (body_ && !body_->body->isActive()) body_->body->activate(true);
}

void WheelCollider::setMotorTorque(float t) {
  p_.motorTorque = t;
  if (t != 0) wakeBody();
}
void WheelCollider::setBrakeTorque(float t) {
  t = std::max(t, 0.0f);
  if (t != p_.brakeTorque) wakeBody();
  p_.brakeTorque = t;
}
void WheelCollider::setSteerAngle(float degrees) {
  if (degrees != p_.steerAngle) wakeBody();
  p_.steerAngle = degrees;
}

float WheelCollider::rpm() const { return spin_ * (60.0f / (2.0f * Mathf::kPi)); }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  if (!grounded_) {
    hit = {};
    return false;
  }
  hit = hit_;
  hit.collider = hitCollider_.get();
  return true;
}

void WheelCollider::getWorldPose(Vector3& position, Quaternion& rotation) const {
  Vector3 bodyPos = transform()->position();
  Quaternion bodyRot = transform()->rotation();
  Vector3 localPos = transform()->localPosition();
  Quaternion localRot = transform()->localRotation();
  if (body_) {
    const btTransform frame = body_->objectFrame();
    bodyPos = fromBt(frame.getOrigin());
    bodyRot = fromBt(frame.getRotation());
    localPos = localPosition_;
    localRot = localRotation_;
    if (seenVersion_ == ~0u) {  // not stepped yet: the transforms are current
      bodyPos = transform()->position(), bodyRot = transform()->rotation();
      localPos = {}, localRot = {};
    }
  }
  const Quaternion wheelRot = bodyRot * localRot;
  const Vector3 top = bodyPos + bodyRot * localPos + wheelRot * p_.center;
  const Vector3 up = wheelRot * Vector3::up();
  position = top - up * (p_.suspensionDistance - compression_);
  rotation = wheelRot * Quaternion::angleAxis(p_.steerAngle, Vector3::up()) *
             Quaternion::angleAxis(rollAngle_ * Mathf::kRad2Deg, Vector3::right());
}

// ---- Sprung masses ----

void detail::BodyState::updateSprungMasses() {
  sprungDirty = false;
  const std::size_t n = wheels.size();
  if (n == 0) return;
  const float mass = rb->mass();
  // Wheel positions about the centre of mass in the body's plane (x, z).
  std::vector<Vector3> at(n);
  const btTransform frameInverse = objectFrame().inverse();
  for (std::size_t i = 0; i < n; ++i) {
    WheelCollider& w = *wheels[i];
    const btVector3 top = frameInverse * toBt(w.transform()->transformPoint(w.p_.center));
    at[i] = fromBt(top - com);
  }
  // The weights closest to an even share that balance the body: sum m_i = M, sum m_i x_i = 0,
  // sum m_i z_i = 0 (m_i = M/n + a + b x_i + c z_i, least squares).
  double A[3][3] = {}, rhs[3] = {double(mass), 0, 0};
  const double even = double(mass) / double(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double row[3] = {1, at[i].x, at[i].z};
    for (int r = 0; r < 3; ++r) {
      rhs[r] -= even * row[r];
      for (int c = 0; c < 3; ++c) A[r][c] += row[r] * row[c];
    }
  }
  for (int r = 0; r < 3; ++r) A[r][r] += 1e-6;  // wheels in a line: only the even share
  // Gaussian elimination on the 3 x 3 system.
  double x[3];
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
    std::swap(A[c], A[pivot]);
    std::swap(rhs[c], rhs[pivot]);
    for (int r = c + 1; r < 3; ++r) {
      const double f = A[r][c] / A[c][c];
      for (int k = c; k < 3; ++k) A[r][k] -= f * A[c][k];
      rhs[r] -= f * rhs[c];
    }
  }
  for (int c = 2; c >= 0; --c) {
    double v = rhs[c];
    for (int k = c + 1; k < 3; ++k) v -= A[c][k] * x[k];
    x[c] = v / A[c][c];
  }
  double total = 0;
  std::vector<double> share(n);
  for (std::size_t i = 0; i < n; ++i) {
    share[i] = std::max(0.0, even + x[0] + x[1] * at[i].x + x[2] * at[i].z);
    total += share[i];
  }
  for (std::size_t i = 0; i < n; ++i)
    wheels[i]->sprungMass_ = total > 0 ? float(share[i] * double(mass) / total) : float(even);
}

// ---- The wheel step ----

void detail::WheelSolver::clearContact(WheelCollider& w) {
  w.grounded_ = false;
  w.hit_ = {};
  w.hitCollider_ = nullptr;
  w.compression_ = 0;
}

void detail::WheelSolver::refreshPose(BodyState& b, WheelCollider& w) {
  Transform& wt = *w.transform();
  if (wt.version() == w.seenVersion_) return;
  const btTransform rel = b.stepFrame.inverse() * btTransform(toBt(wt.rotation()), toBt(wt.position()));
  w.localPosition_ = fromBt(rel.getOrigin());
  w.localRotation_ = fromBt(rel.getRotation());
  w.seenVersion_ = wt.version();
  b.sprungDirty = true;
}

detail::WheelFrame detail::WheelSolver::frameOf(const BodyState& b, const WheelCollider& w) {
  WheelFrame f;
  f.rotation = b.stepRotation * w.localRotation_;
  f.up = f.rotation * Vector3::up();
  f.top = fromBt(b.stepFrame.getOrigin()) + b.stepRotation * w.localPosition_ + f.rotation * w.p_.center;
  return f;
}

void detail::WheelSolver::step(PhysicsWorld::Impl& world, BodyState& b, WheelCollider& w, float dt) {
  const WheelCollider::Params& p = w.p_;
  btRigidBody& body = *b.body;
  refreshPose(b, w);
  if (b.sprungDirty) b.updateSprungMasses();

  const WheelFrame wheelFrame = frameOf(b, w);
  const Quaternion& wheelRot = wheelFrame.rotation;
  const Vector3 up = wheelFrame.up, top = wheelFrame.top;
  const float r = p.radius;
  const float inertia = std::max(0.5f * p.mass * r * r, 1e-4f);

  // Spin from the motor and the wheel's own damping (implicit), then the brake, which stops the
  // wheel but never turns it the other way.
  float spin = (w.spin_ + dt * p.motorTorque / inertia) / (1 + dt * p.wheelDampingRate / inertia);
  const float brakeStep = dt * p.brakeTorque / inertia;
  bool held = false;
  float spareBrake = 0;  // brake torque left once the wheel stands still
  if (p.brakeTorque > 0 && std::fabs(spin) <= brakeStep) {
    spareBrake = p.brakeTorque - std::fabs(spin) * inertia / dt;
    spin = 0;
    held = true;
  } else if (p.brakeTorque > 0) {
    spin -= std::copysign(brakeStep, spin);
  }

  PhysicsWorld::Impl::ProbeHit ground;
  const float reach = p.suspensionDistance + r;
  if (!world.probe(b, top, -up, reach, ground)) {
    WheelSolver::clearContact(w);
    w.spin_ = spin;
    w.rollAngle_ = std::fmod(w.rollAngle_ + spin * dt, 2 * Mathf::kPi);
    return;
  }

  // Suspension: spring and damper along the contact normal.
  const Vector3 n = ground.normal;
  const float rawCompression = reach - ground.distance;
  const float compression = std::clamp(rawCompression, 0.0f, p.suspensionDistance);
  const btVector3 com = body.getCenterOfMassPosition();
  Vector3 velocity = fromBt(body.getVelocityInLocalPoint(toBt(ground.point) - com));
  const BodyState* groundBody = ground.collider->owner;
  if (groundBody)
    velocity -= fromBt(groundBody->body->getVelocityInLocalPoint(toBt(ground.point) -
                                                                 groundBody->body->getCenterOfMassPosition()));
  const float upDotN = std::max(Vector3::dot(up, n), 0.1f);
  const float compressionSpeed = -Vector3::dot(velocity, n) / upDotN;
  const JointSpring& s = p.suspensionSpring;
  float load = s.spring * (compression - s.targetPosition * p.suspensionDistance) + s.damper * compressionSpeed;
  if (rawCompression > p.suspensionDistance)
    load += kBumpStopFactor * s.spring * (rawCompression - p.suspensionDistance);
  load = std::max(load, 0.0f);

  // Contact frame: forward along the steered wheel, in the ground's plane.
  const Vector3 heading = wheelRot * (Quaternion::angleAxis(p.steerAngle, Vector3::up()) * Vector3::forward());
  Vector3 forward = (heading - n * Vector3::dot(heading, n)).normalized();
  if (forward == Vector3{}) forward = Vector3::cross(wheelRot * Vector3::right(), n).normalized();
  const Vector3 side = Vector3::cross(n, forward);
  const float vLong = Vector3::dot(velocity, forward);
  const float vLat = Vector3::dot(velocity, side);
  const Vector3 g = fromBt(body.getGravity());
  const float gLong = Vector3::dot(g, forward), gLat = Vector3::dot(g, side);
  const float m = std::max(w.sprungMass_, 1e-3f);

  const float speed = std::max({std::fabs(vLong), std::fabs(vLat), std::fabs(spin * r)});
  const float staticGrip = Mathf::clamp01(1 - speed / kStaticGripSpeed);
  const float slipFloor = std::max({std::fabs(vLong), std::fabs(spin * r), kSlipSpeedFloor});
  const float latFloor = std::max(std::fabs(vLong), kSlipSpeedFloor);

  // Each force is the one that, applied this step, leaves the slip the curve asks for (implicit,
  // so stiff tyres stay stable at 50 Hz). A held wheel acts as locked to the body.
  const float perNewtonLong = held ? dt / m : dt * (r * r / inertia + 1 / m);
  const float slipSpeed = (held ? 0.0f : spin * r) - vLong - dt * gLong;
  const float demandLong = slipSpeed / perNewtonLong;
  const float demandLat = -(vLat + dt * gLat) * m / dt;
  float fx, fy;
  tyreForces({p.forwardFriction, load, staticGrip, std::fabs(demandLong), perNewtonLong / slipFloor},
             {p.sidewaysFriction, load, staticGrip, std::fabs(demandLat), dt / m / latFloor}, fx, fy);
  fx = std::copysign(fx, demandLong);
  fy = std::copysign(fy, demandLat);
  // Friction ellipse: both directions share one grip.
  const float peakLong = load * p.forwardFriction.stiffness *
                         std::max(p.forwardFriction.extremumValue, p.forwardFriction.asymptoteValue);
  const float peakLat = load * p.sidewaysFriction.stiffness *
                        std::max(p.sidewaysFriction.extremumValue, p.sidewaysFriction.asymptoteValue);
  if (peakLong > 0 && peakLat > 0) {
    const float e = (fx / peakLong) * (fx / peakLong) + (fy / peakLat) * (fy / peakLat);
    if (e > 1) {
      const float k = 1 / std::sqrt(e);
      fx *= k, fy *= k;
    }
  } else {
    fx = fy = 0;
  }

  // The tyre's reaction on the wheel; a held wheel stays held while the spare brake torque lasts.
  if (held && std::fabs(fx) * r > spareBrake) {
    spin = -dt * fx * r / inertia;
    spin -= std::copysign(std::min(std::fabs(spin), dt * spareBrake / inertia), spin);
  } else if (!held) {
    spin -= dt * fx * r / inertia;
  }

  const Vector3 force = n * load + forward * fx + side * fy;
  const Vector3 at = top - up * (p.suspensionDistance - compression + r - p.forceAppPointDistance);
  body.applyForce(toBt(force), toBt(at) - com);
  if (groundBody && !groundBody->kinematic()) {
    groundBody->body->applyForce(toBt(-force), toBt(ground.point) - groundBody->body->getCenterOfMassPosition());
    groundBody->body->activate(true);
  }

  // Readings: the slips left after this step.
  const float vLongAfter = vLong + dt * (fx / m + gLong);
  const float vLatAfter = vLat + dt * (fy / m + gLat);
  const float forwardSlip =
      (spin * r - vLongAfter) / std::max({std::fabs(vLongAfter), std::fabs(spin * r), kSlipSpeedFloor});
  w.grounded_ = true;
  w.compression_ = compression;
  w.spin_ = spin;
  w.rollAngle_ = std::fmod(w.rollAngle_ + spin * dt, 2 * Mathf::kPi);
  w.hit_.point = ground.point;
  w.hit_.normal = n;
  w.hit_.forwardDir = forward;
  w.hit_.sidewaysDir = side;
  w.hit_.force = load;
  w.hit_.forwardSlip = forwardSlip;
  w.hit_.sidewaysSlip = vLatAfter / std::max(std::fabs(vLongAfter), kSlipSpeedFloor);
  w.hitCollider_ = Ref<Collider>(ground.collider->collider);
}

}  // namespace engine
