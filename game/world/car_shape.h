// Car bodies made from curves. A CarShape describes a body in a few dozen figures: its length and
// width, the axles and wheels, the side profile (the heights of the nose, the cowl at the foot of
// the windscreen, the roof, the tail deck and the tail, placed along the length), the belt line the
// side windows stand on, how far the cabin leans in, and where lights, grille and bumpers sit.
// makeCarBody() lofts a rounded box through those curves: the ends rounded in plan and profile, a
// bumper ridge at each end, the cabin narrowed above the belt, wheel arches cut with wells behind
// them, an open bed for a pickup and two mirrors. The surface is split into the painted panels
// and the trim (lights, grille, bumpers, sills, the dark cabin under the glass), which share one
// vertex list, so the body draws in two calls and dents as one piece.
//
// Coordinates: metres, +z forward, +y up, the ground at y = 0 under the resting car. A typical
// body: 4.2 x 1.8 x 1.4 m on a 2.6 m wheelbase with 0.33 m wheels; about 3000 vertices, spaced
// about 10 cm apart so that a dent of 0.5 m radius moves a few dozen of them.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/math/vector.h"

namespace engine {
class Mesh;
}

namespace game {

// Lamps and grille: x as fractions of the half width at that end, heights in metres.
struct CarLamp {
  float inner = 0.45f, outer = 0.85f;
  float low = 0.55f, high = 0.66f;
};

struct CarShape {
  float length = 4.2f, width = 1.8f;
  float frontAxle = 1.3f, rearAxle = -1.3f;  // z of the axles
  float wheelRadius = 0.33f, tyreWidth = 0.23f;
  float trackInset = 0.13f;  // the wheel's centre lies this far inside the body's side
  float archGap = 0.05f;     // between the tyre and its arch
  float flare = 0;           // extra half width over the wheels
  float noseTaper = 0.9f, tailTaper = 0.93f;  // half width at the ends, of the middle's
  float noseRound = 0.35f, tailRound = 0.3f;  // the last metres that round off in plan
  float squareness = 3.5f;     // of the cross-section: 2 an ellipse, 6 nearly a box
  float endSquareness = 3.0f;  // of the ends

  // Side profile: heights above the ground at the centre line.
  float sill = 0.3f, endBottom = 0.34f;  // the underside between the axles and at the ends
  float nose = 0.7f, cowl = 0.93f, roof = 1.4f, roofRear = 1.37f, deck = 0.98f, tail = 0.95f;
  float belt = 0.96f;  // the side windows' sill
  // Where the profile's keys lie along z (front to back).
  float windscreenBase = 0.55f, windscreenTop = -0.3f, roofEnd = -1.2f, rearWindowBase = -1.8f;
  float cabinInset = 0.2f;  // the roof's half width is this much smaller than the body's
  float shoulder = 0.04f;   // the step in at the belt

  // Side windows: front to back, split by a pillar when bPillar is inside the glass.
  float sideWindowRear = -1.3f;
  float bPillar = -0.45f, bPillarWidth = 0.1f;

  // An open bed from just behind the cab to the tail (a pickup).
  bool bed = false;
  float bedFloor = 0.78f;

  // Ends.
  float bumperHeight = 0.42f, bumperBulge = 0.05f, bumperDepth = 0.09f;  // centre, ridge, half height
  CarLamp headlight{0.42f, 0.86f, 0.58f, 0.66f};
  CarLamp taillight{0.5f, 0.9f, 0.72f, 0.82f};
  CarLamp grille{0.0f, 0.34f, 0.42f, 0.56f};
  bool blackBumpers = false, blackArches = false, blackSills = true;
  bool mirrors = true;
};

// Which part of the trim texture a piece of trim shows.
enum class Trim { Black, Cabin, Grille, Headlight, Taillight, Plate, Chrome, Tyre, Rim, Count };

struct CarBody {
  std::shared_ptr<engine::Mesh> body;   // sub-mesh 0 the paint, 1 the trim (uv into carTrimTexture)
  std::shared_ptr<engine::Mesh> glass;  // the windows, just outside the body
  std::shared_ptr<engine::Mesh> decal;  // the side panels and the centre of the top, just outside
  std::vector<engine::Vector3> hull;    // points whose convex hull is the body
  // Wheel centres at rest (front left, front right, rear left, rear right).
  engine::Vector3 wheels[4];
};

// `detail` 1 for the cars that dent; lower (0.5) for cheap traffic bodies.
CarBody makeCarBody(const CarShape& shape, float detail = 1);

// 0 below e0, 1 above e1, smooth in between: the blends of the body's curves and pictures.
inline float edgeStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Where a trim kind lies in the trim texture (the middle of its patch).
engine::Vector2 trimUv(Trim kind);

// The body's half width at a height and the height of its top at the centre line, for parts that
// sit on it.
float carHalfWidth(const CarShape& shape, float z, float y);
float carTop(const CarShape& shape, float z);

}  // namespace game
