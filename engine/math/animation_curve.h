// Keyframed float curves for tuning tables (engine torque over rpm, grip over slip) and
// UI easing. Between keys: cubic Hermite from the left key's outTangent to the right
// key's inTangent (slopes in value per second). Before the first and after the last key
// the end values hold. An infinite tangent makes the segment a step (holds the left value).
// Typical values: linear(0, 0, 1, 1), a torque curve of 5-10 keys.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Sorts by time; of keys sharing a time the first one stays.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: an S-shaped ease.
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float t0, float t1, float v);

  // Returns the new key's index, or -1 (and changes nothing) if a key already has that time.
  int addKey(Keyframe key);
  // The new key gets smooth tangents (smoothTangents(index, 0)).
  int addKey(float time, float value);
  // Replaces key index and re-sorts; returns its new index. If another key already has the
  // new time, the key keeps its old time. -1 for a bad index.
  int moveKey(int index, Keyframe key);
  // A bad index is ignored.
  void removeKey(int index);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Changing time here can unsort the keys: use moveKey for that.
  Keyframe& operator[](int index) { return keys_[index]; }
  const Keyframe& operator[](int index) const { return keys_[index]; }

  // 0 for an empty curve.
  float evaluate(float time) const;

  // Sets both tangents of a key from its neighbours. weight 0: the average of the slopes to
  // the neighbours (an end key takes its one slope); weight 1: flat. Clamped to 0..1.
  void smoothTangents(int index, float weight);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
