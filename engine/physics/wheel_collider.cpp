#include "engine/physics/wheel_collider.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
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

// fmod(angle, 2 pi), without the call for an angle within a turn (which fmod returns as it is).
float turnWithin(float angle) {
  constexpr float kTurn = 2 * Mathf::kPi;
  return std::fabs(angle) < kTurn ? angle : std::fmod(angle, kTurn);
}

}  // namespace

// One tyre force to find: the force F (magnitude, towards cancelling the slip) for a step where
// `demand` (signed) would remove the slip entirely and each newton of force removes
// `slipPerNewton` of it, such that the friction curve gives F at the slip left after applying F,
// capped by the demand.
struct detail::TyreQuery {
  const WheelFrictionCurve* curve;
  float load, staticGrip, demand, slipPerNewton;
};

namespace {

// c ? a : b for floats, picked by index, not by branch: the bisection below asks for slips in no
// order a branch predictor could follow.
struct Pick {
  int yes;
};
inline Pick whenLessEqual(float a, float b) { return {a <= b}; }
inline float pick(Pick c, float a, float b) {
  const float both[2] = {b, a};
  return both[c.yes];
}

// A query with the curve and what its bisection asks again and again copied in once. limit() is
// WheelFrictionCurve::evaluate at the slip left after `force`, floored by the static grip and
// scaled by the load, with one division and no branch on the slip.
struct TyreSearch {
  float extremumSlip, asymptoteSlip, span, extremumValue, asymptoteValue, fall;
  bool flat;  // no rise: the asymptote everywhere
  float scale, peak, floorValue, demand, slipPerNewton;

  TyreSearch() = default;  // filled before use
  explicit TyreSearch(const detail::TyreQuery& q)
      : extremumSlip(q.curve->extremumSlip),
        asymptoteSlip(q.curve->asymptoteSlip),
        span(asymptoteSlip > extremumSlip ? asymptoteSlip - extremumSlip : 1.0f),
        extremumValue(q.curve->extremumValue),
        asymptoteValue(q.curve->asymptoteValue),
        fall(asymptoteValue - extremumValue),
        flat(extremumSlip <= 0),
        scale(q.load * q.curve->stiffness),
        peak(std::max(extremumValue, asymptoteValue)),
        floorValue(q.staticGrip * peak),
        demand(std::fabs(q.demand)),
        slipPerNewton(q.slipPerNewton) {}

  float limit(float force) const {
    const float s = std::fabs(slipPerNewton * (demand - force));
    const Pick rising = whenLessEqual(s, extremumSlip), beyond = whenLessEqual(asymptoteSlip, s);
    const float t = (s - pick(rising, 0.0f, extremumSlip)) / pick(rising, extremumSlip, span);
    const float up = extremumValue * t * (1.5f - 0.5f * t * t);
    const float falling = pick(beyond, asymptoteValue, extremumValue + fall * smooth(t));
    return scale * std::max(flat ? asymptoteValue : pick(rising, up, falling), floorValue);
  }
};

}  // namespace

namespace {

// Wheels stepped together, and their tyre forces (two each).
constexpr std::size_t kWheelBatch = 4;
constexpr std::size_t kMaxTyreQueries = 2 * kWheelBatch;

// The tyre forces of a body's wheels (magnitudes), found side by side: independent bisections in
// one loop overlap on the processor, each of them the same steps as when found one by one.
#if defined(__SSE2__)
// Bisections four at a time, the groups of four (G of them) in one loop, so that their chains of
// divisions overlap. Lane by lane the same operations in the same order as TyreSearch::limit and
// the scalar loop below, so each lane's result is the scalar result to the bit.
template <std::size_t G>
void bisectLanes(const TyreSearch* const* q, float* lo, float* hi) {
  auto select = [](__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); };
  struct Group {
    __m128 spn, demand, e, a, span, ev, av, fall, scale, floorValue, flat, l, h;
  };
  std::array<Group, G> g;
  for (std::size_t i = 0; i < G; ++i) {
    const TyreSearch* const* p = q + 4 * i;
    auto lanes = [&](float TyreSearch::*field) { return _mm_setr_ps(p[0]->*field, p[1]->*field, p[2]->*field, p[3]->*field); };
    g[i] = {lanes(&TyreSearch::slipPerNewton), lanes(&TyreSearch::demand), lanes(&TyreSearch::extremumSlip),
            lanes(&TyreSearch::asymptoteSlip), lanes(&TyreSearch::span), lanes(&TyreSearch::extremumValue),
            lanes(&TyreSearch::asymptoteValue), lanes(&TyreSearch::fall), lanes(&TyreSearch::scale),
            lanes(&TyreSearch::floorValue),
            _mm_castsi128_ps(_mm_setr_epi32(-int(p[0]->flat), -int(p[1]->flat), -int(p[2]->flat), -int(p[3]->flat))),
            _mm_loadu_ps(lo + 4 * i), _mm_loadu_ps(hi + 4 * i)};
  }
  const __m128 signBit = _mm_set1_ps(-0.0f), half = _mm_set1_ps(0.5f), oneAndHalf = _mm_set1_ps(1.5f);
  const __m128 two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
  // TyreSearch::limit, four lanes at once.
  auto limit = [&](const Group& x, __m128 force) {
    const __m128 s = _mm_andnot_ps(signBit, _mm_mul_ps(x.spn, _mm_sub_ps(x.demand, force)));
    const __m128 rising = _mm_cmple_ps(s, x.e), beyond = _mm_cmple_ps(x.a, s);
    const __m128 t = _mm_div_ps(_mm_sub_ps(s, _mm_andnot_ps(rising, x.e)), select(rising, x.e, x.span));
    const __m128 up = _mm_mul_ps(_mm_mul_ps(x.ev, t), _mm_sub_ps(oneAndHalf, _mm_mul_ps(_mm_mul_ps(half, t), t)));
    const __m128 smoothed = _mm_mul_ps(_mm_mul_ps(t, t), _mm_sub_ps(three, _mm_mul_ps(two, t)));
    const __m128 falling = select(beyond, x.av, _mm_add_ps(x.ev, _mm_mul_ps(x.fall, smoothed)));
    const __m128 at = select(x.flat, x.av, select(rising, up, falling));
    return _mm_mul_ps(x.scale, _mm_max_ps(x.floorValue, at));  // std::max(at, floor), NaN and all
  };
  // Two halvings a round: the second one's midpoints for either outcome of the first are tried
  // alongside it, so the rounds' chains are half as many.
  static_assert(kTyreIterations % 2 == 0);
  for (int round = 0; round < kTyreIterations / 2; ++round)
    for (Group& x : g) {
      const __m128 mid = _mm_mul_ps(half, _mm_add_ps(x.l, x.h));
      const __m128 midAbove = _mm_mul_ps(half, _mm_add_ps(mid, x.h)), midBelow = _mm_mul_ps(half, _mm_add_ps(x.l, mid));
      const __m128 holds = _mm_cmple_ps(mid, limit(x, mid));
      const __m128 l = select(holds, mid, x.l), h = select(holds, x.h, mid);
      const __m128 next = select(holds, midAbove, midBelow);
      const __m128 nextHolds = _mm_cmple_ps(next, select(holds, limit(x, midAbove), limit(x, midBelow)));
      x.l = select(nextHolds, next, l);
      x.h = select(nextHolds, h, next);
    }
  for (std::size_t i = 0; i < G; ++i) {
    _mm_storeu_ps(lo + 4 * i, g[i].l);
    _mm_storeu_ps(hi + 4 * i, g[i].h);
  }
}
#endif

void tyreForces(const detail::TyreQuery* queries, float* forces, std::size_t count) {
  std::array<TyreSearch, kMaxTyreQueries> search;
  std::array<const TyreSearch*, kMaxTyreQueries + 3> open;  // the queries whose force is below their top
  float lo[kMaxTyreQueries + 3], hi[kMaxTyreQueries + 3];
  std::size_t opened = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TyreSearch& q = search[i] = TyreSearch(queries[i]);
    const float top = std::min(q.demand, q.scale * q.peak);
    forces[i] = top;
    if (q.limit(top) >= top) continue;  // the curve holds the whole demand
    lo[opened] = 0, hi[opened] = top;
    open[opened++] = &q;
  }
  std::size_t k = 0;
#if defined(__SSE2__)
  if (opened > 0)
    for (std::size_t pad = opened; pad % 4 != 0; ++pad) open[pad] = open[0], lo[pad] = lo[0], hi[pad] = hi[0];
  static_assert(kMaxTyreQueries <= 8);
  if (opened > 4) bisectLanes<2>(open.data(), lo, hi);
  else if (opened > 0) bisectLanes<1>(open.data(), lo, hi);
  k = opened;
#endif
  for (int iteration = 0; iteration < kTyreIterations && k < opened; ++iteration)
    for (std::size_t j = k; j < opened; ++j) {
      const float mid = 0.5f * (lo[j] + hi[j]);
      const Pick holds = whenLessEqual(mid, open[j]->limit(mid));
      lo[j] = pick(holds, mid, lo[j]), hi[j] = pick(holds, hi[j], mid);
    }
  for (std::size_t i = 0, j = 0; i < count && j < opened; ++i)
    if (open[j] == &search[i]) forces[i] = lo[j++];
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

[[gnu::always_inline]] inline detail::WheelFrame detail::WheelSolver::frameOf(const BodyState& b, const WheelCollider& w) {
  WheelFrame f;
  f.rotation = b.stepRotation * w.localRotation_;
  f.up = f.rotation * Vector3::up();
  f.top = fromBt(b.stepFrame.getOrigin()) + b.stepRotation * w.localPosition_ + f.rotation * w.p_.center;
  return f;
}

namespace {

// One wheel's step between its ground contact and its tyre forces (stepBody runs the wheels of a
// body phase by phase, so that their independent chains of arithmetic overlap).
struct WheelWork {
  WheelCollider* wheel;
  detail::WheelFrame frame;
  PhysicsWorld::Impl::ProbeHit ground;
  float r, inertia, spin, spareBrake;
  bool held, grounded;
  float compression, load, m;
  Vector3 n, forward, side;
  float vLong, vLat, gLong, gLat;
  const detail::BodyState* groundBody;
};

}  // namespace

void detail::WheelSolver::stepBody(PhysicsWorld::Impl& world, BodyState& b, float dt) {
  btRigidBody& body = *b.body;
  const btVector3 com = body.getCenterOfMassPosition();
  const Vector3 g = fromBt(body.getGravity());
  std::array<WheelWork, kWheelBatch> work;
  std::array<TyreQuery, kMaxTyreQueries> queries;
  std::array<float, kMaxTyreQueries> forces;
  for (std::size_t first = 0; first < b.wheels.size(); first += kWheelBatch) {
    std::size_t count = 0;
    for (std::size_t i = first; i < std::min(first + kWheelBatch, b.wheels.size()); ++i)
      if (b.wheels[i]->isActiveAndEnabled()) work[count++].wheel = b.wheels[i];

    // Spin from the motor and the wheel's own damping (implicit), then the brake, which stops the
    // wheel but never turns it the other way; then the ground under the wheel.
    for (std::size_t k = 0; k < count; ++k) {
      WheelWork& x = work[k];
      WheelCollider& w = *x.wheel;
      const WheelCollider::Params& p = w.p_;
      x.frame = frameOf(b, w);
      x.r = p.radius;
      x.inertia = std::max(0.5f * p.mass * x.r * x.r, 1e-4f);
      x.spin = (w.spin_ + dt * p.motorTorque / x.inertia) / (1 + dt * p.wheelDampingRate / x.inertia);
      const float brakeStep = dt * p.brakeTorque / x.inertia;
      x.held = false;
      x.spareBrake = 0;  // brake torque left once the wheel stands still
      if (p.brakeTorque > 0 && std::fabs(x.spin) <= brakeStep) {
        x.spareBrake = p.brakeTorque - std::fabs(x.spin) * x.inertia / dt;
        x.spin = 0;
        x.held = true;
      } else if (p.brakeTorque > 0) {
        x.spin -= std::copysign(brakeStep, x.spin);
      }
    }
    // One look for anything near the wheel rays of the batch, instead of a ray query for each.
    Vector3 lo{Mathf::kInfinity, Mathf::kInfinity, Mathf::kInfinity}, hi = lo * -1.0f;
    for (std::size_t k = 0; k < count; ++k) {
      const WheelWork& x = work[k];
      const Vector3 top = x.frame.top, bottom = top - x.frame.up * (x.wheel->p_.suspensionDistance + x.r);
      lo = Vector3::min(lo, Vector3::min(top, bottom)), hi = Vector3::max(hi, Vector3::max(top, bottom));
    }
    b.wheelRaysMeetOthers = count > 0 && world.othersWithin(b, lo, hi);
    std::array<PhysicsWorld::Impl::ProbeRay, kWheelBatch> rays;
    std::array<PhysicsWorld::Impl::ProbeHit, kWheelBatch> grounds;
    std::array<bool, kWheelBatch> grounded;
    for (std::size_t k = 0; k < count; ++k)
      rays[k] = {work[k].frame.top, -work[k].frame.up, work[k].wheel->p_.suspensionDistance + work[k].r};
    world.probe(b, rays.data(), grounds.data(), grounded.data(), count);
    for (std::size_t k = 0; k < count; ++k) work[k].ground = grounds[k], work[k].grounded = grounded[k];

    std::size_t queryCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
      WheelWork& x = work[k];
      WheelCollider& w = *x.wheel;
      if (!x.grounded) {
        WheelSolver::clearContact(w);
        w.spin_ = x.spin;
        w.rollAngle_ = turnWithin(w.rollAngle_ + x.spin * dt);
        continue;
      }
      const WheelCollider::Params& p = w.p_;
      const Vector3 up = x.frame.up;
      const float r = x.r, inertia = x.inertia, spin = x.spin;
      const PhysicsWorld::Impl::ProbeHit& ground = x.ground;

      // Suspension: spring and damper along the contact normal.
      const Vector3 n = ground.normal;
      const float reach = p.suspensionDistance + r;
      const float rawCompression = reach - ground.distance;
      x.compression = std::clamp(rawCompression, 0.0f, p.suspensionDistance);
      Vector3 velocity = fromBt(body.getVelocityInLocalPoint(toBt(ground.point) - com));
      x.groundBody = ground.collider->owner;
      if (x.groundBody)
        velocity -= fromBt(x.groundBody->body->getVelocityInLocalPoint(toBt(ground.point) -
                                                                       x.groundBody->body->getCenterOfMassPosition()));
      const float upDotN = std::max(Vector3::dot(up, n), 0.1f);
      const float compressionSpeed = -Vector3::dot(velocity, n) / upDotN;
      const JointSpring& s = p.suspensionSpring;
      float load = s.spring * (x.compression - s.targetPosition * p.suspensionDistance) + s.damper * compressionSpeed;
      if (rawCompression > p.suspensionDistance)
        load += kBumpStopFactor * s.spring * (rawCompression - p.suspensionDistance);
      x.load = load = std::max(load, 0.0f);

      // Contact frame: forward along the steered wheel, in the ground's plane.
      const Quaternion& wheelRot = x.frame.rotation;
      const Vector3 heading = wheelRot * (Quaternion::angleAxis(p.steerAngle, Vector3::up()) * Vector3::forward());
      Vector3 forward = (heading - n * Vector3::dot(heading, n)).normalized();
      if (forward == Vector3{}) forward = Vector3::cross(wheelRot * Vector3::right(), n).normalized();
      const Vector3 side = Vector3::cross(n, forward);
      x.n = n, x.forward = forward, x.side = side;
      x.vLong = Vector3::dot(velocity, forward);
      x.vLat = Vector3::dot(velocity, side);
      x.gLong = Vector3::dot(g, forward), x.gLat = Vector3::dot(g, side);
      const float m = x.m = std::max(w.sprungMass_, 1e-3f);
      const float vLong = x.vLong;

      const float speed = std::max({std::fabs(vLong), std::fabs(x.vLat), std::fabs(spin * r)});
      const float staticGrip = Mathf::clamp01(1 - speed / kStaticGripSpeed);
      const float slipFloor = std::max({std::fabs(vLong), std::fabs(spin * r), kSlipSpeedFloor});
      const float latFloor = std::max(std::fabs(vLong), kSlipSpeedFloor);

      // Each force is the one that, applied this step, leaves the slip the curve asks for
      // (implicit, so stiff tyres stay stable at 50 Hz). A held wheel acts as locked to the body.
      const float perNewtonLong = x.held ? dt / m : dt * (r * r / inertia + 1 / m);
      const float slipSpeed = (x.held ? 0.0f : spin * r) - vLong - dt * x.gLong;
      const float demandLong = slipSpeed / perNewtonLong;
      const float demandLat = -(x.vLat + dt * x.gLat) * m / dt;
      queries[queryCount++] = {&p.forwardFriction, load, staticGrip, demandLong, perNewtonLong / slipFloor};
      queries[queryCount++] = {&p.sidewaysFriction, load, staticGrip, demandLat, dt / m / latFloor};
    }

    tyreForces(queries.data(), forces.data(), queryCount);

    for (std::size_t k = 0, q = 0; k < count; ++k) {
      WheelWork& x = work[k];
      if (!x.grounded) continue;
      WheelCollider& w = *x.wheel;
      const WheelCollider::Params& p = w.p_;
      const float r = x.r, inertia = x.inertia, m = x.m, load = x.load;
      float spin = x.spin;
      float fx = std::copysign(forces[q], queries[q].demand);
      float fy = std::copysign(forces[q + 1], queries[q + 1].demand);
      q += 2;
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
      if (x.held && std::fabs(fx) * r > x.spareBrake) {
        spin = -dt * fx * r / inertia;
        spin -= std::copysign(std::min(std::fabs(spin), dt * x.spareBrake / inertia), spin);
      } else if (!x.held) {
        spin -= dt * fx * r / inertia;
      }

      const Vector3 force = x.n * load + x.forward * fx + x.side * fy;
      const Vector3 up = x.frame.up;
      const Vector3 at = x.frame.top - up * (p.suspensionDistance - x.compression + r - p.forceAppPointDistance);
      body.applyForce(toBt(force), toBt(at) - com);
      const PhysicsWorld::Impl::ProbeHit& ground = x.ground;
      if (x.groundBody && !x.groundBody->kinematic()) {
        x.groundBody->body->applyForce(toBt(-force),
                                       toBt(ground.point) - x.groundBody->body->getCenterOfMassPosition());
        x.groundBody->body->activate(true);
      }

      // Readings: the slips left after this step.
      const float vLongAfter = x.vLong + dt * (fx / m + x.gLong);
      const float vLatAfter = x.vLat + dt * (fy / m + x.gLat);
      const float forwardSlip =
          (spin * r - vLongAfter) / std::max({std::fabs(vLongAfter), std::fabs(spin * r), kSlipSpeedFloor});
      w.grounded_ = true;
      w.compression_ = x.compression;
      w.spin_ = spin;
      w.rollAngle_ = turnWithin(w.rollAngle_ + spin * dt);
      w.hit_.point = ground.point;
      w.hit_.normal = x.n;
      w.hit_.forwardDir = x.forward;
      w.hit_.sidewaysDir = x.side;
      w.hit_.force = load;
      w.hit_.forwardSlip = forwardSlip;
      w.hit_.sidewaysSlip = vLatAfter / std::max(std::fabs(vLongAfter), kSlipSpeedFloor);
      w.hitCollider_ = Ref<Collider>(ground.collider->collider);
    }
  }
}

}  // namespace engine
