#include "game/race/vehicle/car_damage.h"

#include <cmath>

namespace game {

using engine::Vector3;

HitStrength measureHit(Vector3 relativeVelocity, Vector3 up, Vector3 contactNormal) {
  HitStrength h;
  h.velocity = relativeVelocity * (1 - std::fabs(Vector3::dot(up, contactNormal)));
  const float m = h.velocity.magnitude();
  h.c = m > 1e-6f ? std::fabs(Vector3::dot(contactNormal, h.velocity / m)) : 0.0f;
  return h;
}

void dentVertices(std::vector<Vector3>& vertices, const std::vector<Vector3>& original,
                  const std::vector<Vector3>& localContacts, Vector3 localVector, float c, const DentParams& p,
                  engine::Random& random) {
  if (p.damageRadius <= 0) return;
  const bool limited = p.maximumDamage > 0 && original.size() == vertices.size();
  for (const Vector3& point : localContacts) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      Vector3& q = vertices[i];
      const float d = (point - q).magnitude();
      if (!(d < p.damageRadius)) continue;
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

int sparklesToStart(const std::vector<bool>& playing) {
  int n = 0;
  while (n < int(playing.size()) && !playing[std::size_t(n)]) ++n;
  return n;
}

}  // namespace game
