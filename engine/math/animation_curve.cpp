/*
 * Keeps keyframes sorted by time, with no two sharing a time, and reads values between them by
 * cubic Hermite interpolation. The constructor sets up that order, and addKey, moveKey and
 * removeKey keep it. evaluate relies on it twice: for its binary search and for a segment length
 * that is never zero. Tangents are stored per key, so changing one key leaves its neighbours'
 * tangents as they were until smoothTangents is called on them.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/mathf.h"

namespace engine {
namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Needs two different times, or it divides by zero; neighbouring keys in a sorted curve meet that.
float slope(const Keyframe& a, const Keyframe& b) { return (b.value - a.value) / (b.time - a.time); }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys of equal time in the order given, so unique() keeps the first: times
  // 1, 0, 1 with values 5, 2, 9 become (0, 2), (1, 5).
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
  keys_.erase(std::unique(keys_.begin(), keys_.end(),
                          [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
              keys_.end());
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
  // With both tangents equal to this slope the cubic becomes a straight line: linear(0, 0, 2, 4)
  // has s = 2 and gives 2 at time 1.
  const float s = (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v1, 0, 0}});
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
  if (t0 == t1) return AnimationCurve({{t0, v, 0, 0}});
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

int AnimationCurve::addKey(Keyframe key) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, earlier);
  if (at != keys_.end() && at->time == key.time) return -1;
  const auto inserted = keys_.insert(at, key);  // may reallocate: take begin() after it
  return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::addKey(float time, float value) {
  const int index = addKey(Keyframe{time, value, 0, 0});
  // Only the new key is smoothed; on -1 there is no key to touch.
  if (index >= 0) smoothTangents(index, 0);
  return index;
}

int AnimationCurve::moveKey(int index, Keyframe key) {
  if (index < 0 || index >= length()) return -1;
  const float oldTime = keys_[index].time;
  // The key comes out first so that it can't clash with itself.
  keys_.erase(keys_.begin() + index);
  const auto clash = std::lower_bound(keys_.begin(), keys_.end(), key, earlier);
  // oldTime was just freed and times are unique, so the addKey below succeeds; the new value and
  // tangents are still used.
  if (clash != keys_.end() && clash->time == key.time) key.time = oldTime;
  return addKey(key);
}

void AnimationCurve::removeKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The end checks above leave time strictly between the first and last key, so right has a key
  // before it. A time exactly on a key makes that key k0, with t = 0.
  const auto right = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time, 0, 0, 0}, earlier);
  const Keyframe& k0 = *(right - 1);
  const Keyframe& k1 = *right;
  // Returning early also keeps infinity out of the sum below, where a zero weight times infinity
  // would give NaN.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float dt = k1.time - k0.time;
  const float t = (time - k0.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  // Tangents are per unit of time but t runs 0..1, hence the dt factors below. At t = 0.5 the four
  // weights are 0.5, 0.125, 0.5 and -0.125.
  const float h00 = 2 * t3 - 3 * t2 + 1;
  const float h10 = t3 - 2 * t2 + t;
  const float h01 = -2 * t3 + 3 * t2;
  const float h11 = t3 - t2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void AnimationCurve::smoothTangents(int index, float weight) {
  if (index < 0 || index >= length()) return;
  float tangent = 0;
  const bool hasLeft = index > 0, hasRight = index + 1 < length();
  if (hasLeft && hasRight) {
    // A plain average, not weighted by distance: slopes 2 and 4 give 3 however far away each
    // neighbour is.
    tangent = 0.5f * (slope(keys_[index - 1], keys_[index]) + slope(keys_[index], keys_[index + 1]));
  } else if (hasLeft) {
    tangent = slope(keys_[index - 1], keys_[index]);
  } else if (hasRight) {
    tangent = slope(keys_[index], keys_[index + 1]);
  }
  tangent *= 1.0f - Mathf::clamp01(weight);
  keys_[index].inTangent = keys_[index].outTangent = tangent;
}

}  // namespace engine
