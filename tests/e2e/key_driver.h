// A player at the keyboard who knows the road: the keys to hold, frame by frame, to drive a car
// along a track's centre line (a point every 2 m) as fast as the road allows. It reads only what
// a player sees (where the car is and which way it faces) and plans what a player learns from a
// few laps: a speed for every stretch from how sharply it bends (within the grip) and how sharply
// it crests (no faster than keeps the wheels on the road), the braking before each, nitro where
// the road ahead opens up, and the rescue key when the car is stuck or on its side.
//
// The keys press the on-screen buttons, which ramp (full in 1/15 s, back to 0 in 0.2 s): steering
// holds a key for the frames that bring the ramped input to the share of lock it wants, and damps
// that share by how fast the car already turns, or the car weaves wider at every swing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace game::testing {

struct DrivingKeys {
  bool gas = false, brake = false, left = false, right = false, nitro = false, rescue = false;
};

class KeyDriver {
public:
  // Sideways grip, braking and the lift over a crest, m/s²; steering: degrees off the aim for full
  // lock, and the seconds of the car's own turning counted against it.
  struct Feel {
    float grip = 9, braking = 9, lift = 6, top = 75;
    float fullLock = 15, damping = 0.25f;
  };

  KeyDriver(std::vector<engine::Vector3> road, Feel feel) : road_(std::move(road)), feel_(feel) { plan(); }

  // The keys for the next frame of `dt` seconds, given the car's position and rotation now.
  DrivingKeys keys(engine::Vector3 at, engine::Quaternion rotation, float dt) {
    // Speed and turning over the last few frames: a frame of 1/30 s holds one physics step or two.
    past_.push_back({at, heading(rotation * engine::Vector3{0, 0, 1})});
    if (past_.size() > kSpeedFrames + 1) past_.erase(past_.begin());
    const float span = dt * float(std::max<std::size_t>(1, past_.size() - 1));
    const std::size_t rateFrom = past_.size() > kTurnFrames ? past_.size() - 1 - kTurnFrames : 0;
    const float span3 = dt * float(std::max<std::size_t>(1, past_.size() - 1 - rateFrom));
    speed_ = (at - past_.front().at).magnitude() / span;
    const float yaw = past_.back().yaw, yawRate = engine::Mathf::deltaAngle(past_[rateFrom].yaw, yaw) / span3;
    at_ = nearest(at, at_ > 10 ? at_ - 10 : 0, std::min(road_.size(), at_ + 60));

    DrivingKeys k;
    stuck_ = speed_ < 2 || (rotation * engine::Vector3{0, 1, 0}).y < 0.3f ? stuck_ + dt : 0;
    if (stuck_ > 2) {  // as a player would, after a moment
      stuck_ = 0;
      past_.clear();
      k.rescue = true;
      return k;
    }

    // Towards a point further along the road the faster the car goes.
    const engine::Vector3 aim = point(at_ + std::size_t((6 + speed_ * 0.45f) / kSpacing));
    const float turn = engine::Mathf::deltaAngle(yaw, heading(aim - at));
    const float want = std::clamp((turn - feel_.damping * yawRate) / feel_.fullLock, -1.0f, 1.0f);
    k.right = press(right_, std::max(want, 0.0f), dt);
    k.left = press(left_, std::max(-want, 0.0f), dt);

    // The slowest planned speed over the next half second of road.
    float target = feel_.top;
    const std::size_t reach = std::min(plan_.size() - 1, at_ + std::size_t((speed_ * 0.5f + 4) / kSpacing));
    for (std::size_t i = at_; i <= reach; ++i) target = std::min(target, plan_[i]);
    k.gas = speed_ < target;
    k.brake = speed_ > target + 2;
    k.nitro = k.gas && std::fabs(want) < 0.25f && plan_[std::min(at_ + 25, plan_.size() - 1)] > speed_ + 8;
    return k;
  }

  // Metres along the road of the centre-line point nearest `at`.
  float along(engine::Vector3 at) const { return kSpacing * float(nearest(at, 0, road_.size())); }

private:
  static constexpr float kSpacing = 2;           // metres between centre-line points
  static constexpr std::size_t kSpeedFrames = 6;  // 0.2 s: ten physics steps
  static constexpr std::size_t kTurnFrames = 3;   // 0.1 s: five

  struct Seen {
    engine::Vector3 at;
    float yaw;
  };

  static float heading(engine::Vector3 d) { return std::atan2(d.x, d.z) * engine::Mathf::kRad2Deg; }
  engine::Vector3 point(std::size_t i) const { return road_[std::min(i, road_.size() - 1)]; }

  std::size_t nearest(engine::Vector3 at, std::size_t from, std::size_t to) const {
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
      if ((road_[i] - at).sqrMagnitude() < (road_[best] - at).sqrMagnitude()) best = i;
    return best;
  }

  // Holds a key while its ramped input is below what is wanted (up 15 a second, down 5).
  static bool press(float& input, float want, float dt) {
    const bool on = input < want;
    input = on ? std::min(1.0f, input + 15 * dt) : std::max(0.0f, input - 5 * dt);
    return on;
  }

  void plan() {
    constexpr std::size_t k = 4;  // bends and crests measured over 8 m either side
    const auto slope = [](engine::Vector3 d) { return d.y / std::max(0.1f, std::hypot(d.x, d.z)); };
    plan_.assign(road_.size(), feel_.top);
    for (std::size_t i = k; i + k < road_.size(); ++i) {
      const engine::Vector3 a = road_[i] - road_[i - k], b = road_[i + k] - road_[i];
      const float length = (road_[i + k] - road_[i - k]).magnitude();
      const float bend = std::fabs(engine::Mathf::deltaAngle(heading(a), heading(b))) * engine::Mathf::kDeg2Rad / length;
      const float crest = (slope(a) - slope(b)) / length;
      if (bend > 1e-4f) plan_[i] = std::min(plan_[i], std::sqrt(feel_.grip / bend));
      if (crest > 1e-4f) plan_[i] = std::min(plan_[i], std::sqrt(feel_.lift / crest));
    }
    for (std::size_t i = plan_.size() - 1; i-- > 0;)
      plan_[i] = std::min(plan_[i], std::sqrt(plan_[i + 1] * plan_[i + 1] + 2 * feel_.braking * kSpacing));
  }

  std::vector<engine::Vector3> road_;
  Feel feel_;
  std::vector<float> plan_;  // m/s at each centre-line point
  std::vector<Seen> past_;
  std::size_t at_ = 0;
  float speed_ = 0, stuck_ = 0, left_ = 0, right_ = 0;
};

}  // namespace game::testing
