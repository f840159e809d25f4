/*
 * Holds the garage's car designs and the traffic's body shapes as tables that are filled in code
 * and then looked up by index. A private maker function fills each table the first time its
 * accessor is called; from then on the same array is read, so the references handed out stay good
 * until the program ends. Indices are clamped rather than rejected, so a lookup by number yields
 * an entry for any int. The model lookup and the choice of opponents both work on positions in the
 * design table, which makes the order of its blocks part of the behaviour.
 */
#include "game/world/car_catalogue.h"

#include <array>
#include <cstring>

#include "engine/math/mathf.h"

namespace game {

using engine::Color;

namespace {

// Each block starts from a fresh CarShape and assigns just the figures that differ, so a field
// left out keeps the default of CarShape and changes with it. No value leaks from one car to the
// next, because the shape is local to its block. The number in d[...] is the car index used
// everywhere else: a new car goes in at its place in price, and the later ones move up.
std::array<CarDesign, kCarCount> makeDesigns() {
  std::array<CarDesign, kCarCount> d{};

  {  // A short, tall, round city hatchback.
    CarShape s;
    // Lengths are in metres along z, with the nose on the positive side and the origin at
    // mid-length. Here the axles at 1.17 and -1.22 give a wheelbase of 2.39 m inside a body that
    // runs from 1.825 to -1.825.
    s.length = 3.65f, s.width = 1.66f, s.frontAxle = 1.17f, s.rearAxle = -1.22f, s.wheelRadius = 0.29f, s.tyreWidth = 0.19f;
    s.trackInset = 0.12f, s.squareness = 3.0f, s.endSquareness = 2.6f, s.noseRound = 0.42f, s.tailRound = 0.22f;
    // The ends sit a little higher off the ground than the sills: 0.3 against 0.24 here, and
    // likewise in all ten designs.
    s.sill = 0.24f, s.endBottom = 0.3f, s.nose = 0.68f, s.cowl = 0.9f, s.roof = 1.5f, s.roofRear = 1.47f, s.deck = 1.02f, s.tail = 0.98f;
    // The four stations of the cabin run from front to back and must keep falling: windscreen base
    // 0.62, windscreen top -0.05, roof end -1.45, rear window base -1.74. Swapping two of them
    // would fold the roof line back on itself.
    s.belt = 0.94f, s.windscreenBase = 0.62f, s.windscreenTop = -0.05f, s.roofEnd = -1.45f, s.rearWindowBase = -1.74f;
    s.cabinInset = 0.16f, s.sideWindowRear = -1.42f, s.bPillar = -0.88f;
    s.headlight = {0.5f, 0.86f, 0.57f, 0.67f}, s.taillight = {0.62f, 0.93f, 0.7f, 0.93f}, s.grille = {0, 0.3f, 0.46f, 0.54f};
    s.bumperHeight = 0.4f;
    // The braces fill CarDesign by position, so the order must stay that of the struct: model,
    // decal child, shape, spoiler z, exhaust, paint, decal tint, tuning. The exhaust's z is worked
    // out by hand from the length: half of 3.65 is 1.825 and the pipe ends at -1.83, just behind
    // the tail. A changed length therefore needs a new exhaust z as well.
    d[0] = {"car_06", 1, s, -1.4f, {0.35f, 0.3f, -1.83f}, Color::from255(236, 196, 40), Color::from255(255, 255, 255),
            {950, 1700, 150, 2000, WheelType::FWD, 0.25f, 0.25f, 0.22f, {0, 0.34f, 0.15f}, 0.9f, 1.95f}};
  }
  {  // A five-door hot hatchback, low and wide for its size.
    CarShape s;
    s.length = 4.0f, s.width = 1.76f, s.frontAxle = 1.3f, s.rearAxle = -1.25f, s.wheelRadius = 0.31f, s.tyreWidth = 0.21f;
    s.squareness = 3.6f, s.endSquareness = 3.0f, s.noseRound = 0.38f, s.tailRound = 0.2f;
    s.sill = 0.22f, s.endBottom = 0.28f, s.nose = 0.66f, s.cowl = 0.9f, s.roof = 1.44f, s.roofRear = 1.42f, s.deck = 1.0f, s.tail = 0.97f;
    // The rear window covers just 0.35 m in z, from -1.55 to -1.9, and ends 0.1 m short of the
    // tail at -2.0, which is what makes the back read as a hatch.
    s.belt = 0.93f, s.windscreenBase = 0.6f, s.windscreenTop = -0.25f, s.roofEnd = -1.55f, s.rearWindowBase = -1.9f;
    s.sideWindowRear = -1.5f, s.bPillar = -0.42f;
    s.headlight = {0.36f, 0.88f, 0.6f, 0.67f}, s.taillight = {0.55f, 0.93f, 0.74f, 0.9f}, s.grille = {0, 0.34f, 0.38f, 0.56f};
    // The capital C belongs to the name. Lookups compare letter by letter, so "car_12" would not
    // find this car.
    d[1] = {"Car_12", 1, s, -1.55f, {-0.45f, 0.28f, -2.02f}, Color::from255(200, 30, 36), Color::from255(255, 255, 255),
            {1020, 2000, 160, 2200, WheelType::FWD, 0.3f, 0.3f, 0.22f, {0, 0.33f, 0.15f}, 0.85f, 1.9f}};
  }
  {  // A small coupé, all curves.
    CarShape s;
    s.length = 4.05f, s.width = 1.74f, s.frontAxle = 1.28f, s.rearAxle = -1.22f, s.wheelRadius = 0.31f, s.tyreWidth = 0.21f;
    s.squareness = 2.8f, s.endSquareness = 2.5f, s.noseRound = 0.45f, s.tailRound = 0.42f;
    s.sill = 0.22f, s.endBottom = 0.3f, s.nose = 0.62f, s.cowl = 0.86f, s.roof = 1.33f, s.roofRear = 1.3f, s.deck = 0.93f, s.tail = 0.9f;
    s.belt = 0.88f, s.windscreenBase = 0.45f, s.windscreenTop = -0.3f, s.roofEnd = -0.85f, s.rearWindowBase = -1.45f;
    // A B-pillar at -9 lies some 7 m behind the tail (half of 4.05 m is about 2 m), so its
    // position falls outside the side window. The other two-door shapes below use the same figure.
    s.cabinInset = 0.22f, s.sideWindowRear = -0.95f, s.bPillar = -9;
    s.headlight = {0.55f, 0.88f, 0.55f, 0.66f}, s.taillight = {0.6f, 0.9f, 0.7f, 0.8f}, s.grille = {0, 0.26f, 0.4f, 0.5f};
    // The spoiler stands at -1.8, behind the rear window's base at -1.45, so it sits on the boot.
    // On the two hatchbacks above it stands at the roof's end instead, and moving the roof or the
    // window means moving this figure too.
    d[2] = {"car_40", 1, s, -1.8f, {0.4f, 0.3f, -2.04f}, Color::from255(30, 120, 200), Color::from255(255, 255, 255),
            {1080, 2300, 170, 2300, WheelType::RWD, 0.45f, 0.45f, 0.22f, {0, 0.33f, 0.05f}, 0.8f, 1.8f}};
  }
  {  // A rally hatchback: boxy, tall on its springs, flared arches and black plastic.
    CarShape s;
    // The flare goes with the rally cars and the pickup; shapes that don't set it keep the default
    // of CarShape.
    s.length = 3.95f, s.width = 1.78f, s.flare = 0.06f, s.frontAxle = 1.25f, s.rearAxle = -1.25f, s.wheelRadius = 0.32f;
    s.tyreWidth = 0.22f, s.squareness = 4.8f, s.endSquareness = 4.0f, s.noseRound = 0.28f, s.tailRound = 0.18f;
    s.sill = 0.3f, s.endBottom = 0.38f, s.nose = 0.74f, s.cowl = 0.95f, s.roof = 1.5f, s.roofRear = 1.48f, s.deck = 1.06f, s.tail = 1.02f;
    s.belt = 0.98f, s.windscreenBase = 0.6f, s.windscreenTop = -0.15f, s.roofEnd = -1.62f, s.rearWindowBase = -1.9f;
    s.sideWindowRear = -1.55f, s.bPillar = -0.5f, s.cabinInset = 0.16f;
    s.blackBumpers = true, s.bumperHeight = 0.48f, s.bumperDepth = 0.1f;
    s.headlight = {0.45f, 0.85f, 0.62f, 0.72f}, s.taillight = {0.6f, 0.93f, 0.75f, 0.95f}, s.grille = {0, 0.4f, 0.6f, 0.7f};
    // The suspension travel of 0.28 m, against 0.22 m for the three cars before, goes with the
    // higher sill of this shape (0.3 m). The two helper strengths are given the same value, here
    // 0.47, as in each of the other designs.
    d[3] = {"car_18", 3, s, -1.62f, {-0.5f, 0.34f, -1.99f}, Color::from255(245, 245, 245), Color::from255(30, 90, 220),
            {1140, 2650, 180, 2400, WheelType::AWD, 0.47f, 0.47f, 0.28f, {0, 0.36f, 0.05f}, 0.85f, 1.85f}};
  }
  {  // A fastback coupé with one sweep from the roof to the tail.
    CarShape s;
    s.length = 4.35f, s.width = 1.82f, s.frontAxle = 1.38f, s.rearAxle = -1.3f, s.wheelRadius = 0.33f, s.tyreWidth = 0.23f;
    s.squareness = 3.4f, s.endSquareness = 3.2f, s.noseRound = 0.4f, s.tailRound = 0.3f;
    s.sill = 0.2f, s.endBottom = 0.26f, s.nose = 0.6f, s.cowl = 0.84f, s.roof = 1.3f, s.roofRear = 1.25f, s.deck = 0.95f, s.tail = 0.93f;
    // The sweep comes from the distance between these last two figures: the glass falls from -0.7
    // to -1.85, 1.15 m long, where the first hatchback takes only 0.29 m.
    s.belt = 0.86f, s.windscreenBase = 0.35f, s.windscreenTop = -0.35f, s.roofEnd = -0.7f, s.rearWindowBase = -1.85f;
    s.sideWindowRear = -1.15f, s.bPillar = -9, s.cabinInset = 0.24f;
    s.headlight = {0.38f, 0.9f, 0.54f, 0.61f}, s.taillight = {0.22f, 0.93f, 0.78f, 0.85f}, s.grille = {0, 0.3f, 0.32f, 0.46f};
    d[4] = {"car_60", 3, s, -2.0f, {0.45f, 0.28f, -2.18f}, Color::from255(40, 44, 52), Color::from255(255, 140, 20),
            {1200, 3000, 192, 2500, WheelType::RWD, 0.52f, 0.52f, 0.22f, {0, 0.32f, 0.0f}, 0.75f, 1.7f}};
  }
  {  // A rally saloon: three boxes, flared, on long springs.
    CarShape s;
    s.length = 4.45f, s.width = 1.8f, s.flare = 0.05f, s.frontAxle = 1.35f, s.rearAxle = -1.3f, s.wheelRadius = 0.32f;
    s.tyreWidth = 0.22f, s.squareness = 4.2f, s.endSquareness = 3.5f, s.noseRound = 0.3f, s.tailRound = 0.25f;
    s.sill = 0.27f, s.endBottom = 0.36f, s.nose = 0.7f, s.cowl = 0.93f, s.roof = 1.45f, s.roofRear = 1.43f, s.deck = 1.06f, s.tail = 1.04f;
    // The rear window ends at -1.45 and the tail is at -2.225, which leaves about 0.78 m of flat
    // boot as the third box.
    s.belt = 0.96f, s.windscreenBase = 0.55f, s.windscreenTop = -0.2f, s.roofEnd = -0.95f, s.rearWindowBase = -1.45f;
    s.sideWindowRear = -0.95f, s.bPillar = -0.4f;
    s.headlight = {0.45f, 0.88f, 0.6f, 0.69f}, s.taillight = {0.55f, 0.93f, 0.82f, 0.96f}, s.grille = {0, 0.4f, 0.42f, 0.6f};
    d[5] = {"car_23", 3, s, -2.05f, {0.5f, 0.33f, -2.25f}, Color::from255(20, 60, 160), Color::from255(255, 210, 0),
            {1260, 3100, 204, 2600, WheelType::AWD, 0.54f, 0.54f, 0.28f, {0, 0.36f, 0.05f}, 0.8f, 1.8f}};
  }
  {  // A sport pickup: a short cab, an open bed, big wheels.
    CarShape s;
    s.length = 4.9f, s.width = 1.9f, s.flare = 0.04f, s.frontAxle = 1.6f, s.rearAxle = -1.45f, s.wheelRadius = 0.37f;
    s.tyreWidth = 0.26f, s.squareness = 4.5f, s.endSquareness = 4.2f, s.noseRound = 0.3f, s.tailRound = 0.12f;
    s.sill = 0.38f, s.endBottom = 0.46f, s.nose = 0.98f, s.cowl = 1.12f, s.roof = 1.72f, s.roofRear = 1.7f, s.deck = 1.12f, s.tail = 1.1f;
    // The cab's back is almost upright: only 0.08 m lies between the roof's end and the rear
    // window's base. From there to the tail at -2.45 is the bed.
    s.belt = 1.13f, s.windscreenBase = 0.75f, s.windscreenTop = 0.05f, s.roofEnd = -0.72f, s.rearWindowBase = -0.8f;
    // The bed's floor at 0.8 lies below the deck at 1.12, so the bed is 0.32 m deep. The floor has
    // to stay under the deck height for there to be a bed at all.
    s.sideWindowRear = -0.68f, s.bPillar = -0.33f, s.bed = true, s.bedFloor = 0.8f, s.cabinInset = 0.14f;
    s.blackBumpers = true, s.bumperHeight = 0.58f, s.bumperDepth = 0.11f, s.bumperBulge = 0.07f;
    s.headlight = {0.5f, 0.88f, 0.86f, 0.96f}, s.taillight = {0.78f, 0.97f, 0.8f, 1.05f}, s.grille = {0, 0.46f, 0.72f, 0.95f};
    // The spoiler goes on the cab, at -0.76 between the roof's end and the window's base, since
    // there is no boot lid behind it to carry one.
    d[6] = {"car_49", 3, s, -0.76f, {-0.6f, 0.42f, -2.47f}, Color::from255(190, 40, 30), Color::from255(255, 255, 255),
            {1330, 3400, 216, 2700, WheelType::AWD, 0.57f, 0.57f, 0.3f, {0, 0.42f, 0.2f}, 0.65f, 1.55f}};
  }
  {  // A long-hood GT coupé, the cabin set far back.
    CarShape s;
    s.length = 4.6f, s.width = 1.88f, s.frontAxle = 1.55f, s.rearAxle = -1.25f, s.wheelRadius = 0.34f, s.tyreWidth = 0.25f;
    s.squareness = 3.8f, s.endSquareness = 4.0f, s.noseRound = 0.3f, s.tailRound = 0.25f;
    s.sill = 0.2f, s.endBottom = 0.26f, s.nose = 0.68f, s.cowl = 0.9f, s.roof = 1.3f, s.roofRear = 1.27f, s.deck = 0.98f, s.tail = 0.98f;
    // The long hood is the gap between the front axle at 1.55 and the windscreen's base at 0.15:
    // 1.4 m, against 0.55 m on the city hatchback.
    s.belt = 0.9f, s.windscreenBase = 0.15f, s.windscreenTop = -0.5f, s.roofEnd = -1.0f, s.rearWindowBase = -1.6f;
    s.sideWindowRear = -1.15f, s.bPillar = -9, s.cabinInset = 0.26f;
    s.headlight = {0.58f, 0.86f, 0.52f, 0.64f}, s.taillight = {0.45f, 0.92f, 0.78f, 0.9f}, s.grille = {0, 0.5f, 0.34f, 0.54f};
    d[7] = {"car_29", 3, s, -2.08f, {0.5f, 0.28f, -2.33f}, Color::from255(22, 110, 60), Color::from255(255, 255, 255),
            {1390, 3700, 228, 2800, WheelType::RWD, 0.64f, 0.64f, 0.22f, {0, 0.32f, 0.05f}, 0.6f, 1.5f}};
  }
  {  // A wide rally coupé: low, short, huge arches.
    CarShape s;
    // The widest flare of the ten, 0.08, on a body no longer than 4.3 m.
    s.length = 4.3f, s.width = 1.86f, s.flare = 0.08f, s.frontAxle = 1.35f, s.rearAxle = -1.3f, s.wheelRadius = 0.34f;
    s.tyreWidth = 0.27f, s.squareness = 4.0f, s.endSquareness = 3.5f, s.noseRound = 0.32f, s.tailRound = 0.25f;
    s.sill = 0.24f, s.endBottom = 0.32f, s.nose = 0.62f, s.cowl = 0.85f, s.roof = 1.28f, s.roofRear = 1.22f, s.deck = 1.0f, s.tail = 0.98f;
    s.belt = 0.86f, s.windscreenBase = 0.55f, s.windscreenTop = -0.25f, s.roofEnd = -0.75f, s.rearWindowBase = -1.6f;
    s.sideWindowRear = -0.9f, s.bPillar = -9, s.blackBumpers = true, s.cabinInset = 0.24f;
    s.headlight = {0.4f, 0.86f, 0.5f, 0.58f}, s.taillight = {0.5f, 0.93f, 0.78f, 0.88f}, s.grille = {0, 0.36f, 0.3f, 0.44f};
    d[8] = {"car_54", 3, s, -2.02f, {0.55f, 0.3f, -2.18f}, Color::from255(240, 240, 240), Color::from255(220, 20, 30),
            {1440, 4000, 240, 3000, WheelType::AWD, 0.66f, 0.66f, 0.25f, {0, 0.33f, 0.0f}, 0.7f, 1.65f}};
  }
  {  // A wedge supercar: a pointed nose, the cabin pushed forward, an engine deck behind it.
    CarShape s;
    s.length = 4.5f, s.width = 1.96f, s.frontAxle = 1.45f, s.rearAxle = -1.3f, s.wheelRadius = 0.34f, s.tyreWidth = 0.28f;
    // The one design that sets a nose taper; the others keep the default.
    s.squareness = 3.8f, s.endSquareness = 3.0f, s.noseRound = 0.55f, s.tailRound = 0.25f, s.noseTaper = 0.84f;
    s.sill = 0.16f, s.endBottom = 0.2f, s.nose = 0.48f, s.cowl = 0.8f, s.roof = 1.16f, s.roofRear = 1.12f, s.deck = 0.98f, s.tail = 0.98f;
    // The windscreen starts only 0.7 m behind the front axle and the roof ends at -0.55. That
    // leaves a metre of slope down to -1.55 and then 0.7 m of deck to the tail.
    s.belt = 0.82f, s.windscreenBase = 0.75f, s.windscreenTop = -0.1f, s.roofEnd = -0.55f, s.rearWindowBase = -1.55f;
    s.sideWindowRear = -0.8f, s.bPillar = -9, s.cabinInset = 0.3f, s.bumperHeight = 0.3f, s.bumperDepth = 0.07f;
    s.headlight = {0.42f, 0.84f, 0.36f, 0.42f}, s.taillight = {0.3f, 0.94f, 0.8f, 0.88f}, s.grille = {0, 0.5f, 0.2f, 0.3f};
    // This centre of mass is the lowest of the ten (0.3) and the only one behind the origin (z
    // -0.1). The front-driven hatchbacks have theirs 0.15 m ahead of it.
    d[9] = {"car_04", 3, s, -2.05f, {0.3f, 0.25f, -2.27f}, Color::from255(250, 120, 10), Color::from255(30, 30, 30),
            {1500, 4400, 255, 3200, WheelType::AWD, 0.7f, 0.7f, 0.22f, {0, 0.3f, -0.1f}, 0.7f, 1.7f}};
  }
  return d;
}

std::array<CarShape, kTrafficKinds> makeTraffic() {
  std::array<CarShape, kTrafficKinds> t{};
  // Runs before the blocks, which then edit the entries in place through references. A kind that
  // should have mirrors could still turn them on in its own block.
  for (CarShape& s : t) s.mirrors = false;
  {  // hatch
    CarShape& s = t[0];
    s.length = 3.8f, s.width = 1.7f, s.frontAxle = 1.2f, s.rearAxle = -1.25f, s.wheelRadius = 0.3f;
    s.roof = 1.48f, s.roofRear = 1.46f, s.windscreenBase = 0.6f, s.windscreenTop = -0.1f, s.roofEnd = -1.5f, s.rearWindowBase = -1.8f;
    s.deck = 1.0f, s.sideWindowRear = -1.45f, s.bPillar = -0.5f;
  }
  {  // saloon
    CarShape& s = t[1];
    // Wheel radius, roof height and lights are not set here, so the saloon is the closest of the
    // five to a plain CarShape and follows its defaults.
    s.length = 4.5f, s.width = 1.8f, s.frontAxle = 1.4f, s.rearAxle = -1.35f;
    s.windscreenBase = 0.5f, s.windscreenTop = -0.25f, s.roofEnd = -1.0f, s.rearWindowBase = -1.55f, s.deck = 1.02f;
    s.sideWindowRear = -1.0f, s.bPillar = -0.4f;
  }
  {  // van: a tall box with a short nose
    CarShape& s = t[2];
    s.length = 4.9f, s.width = 1.95f, s.frontAxle = 1.6f, s.rearAxle = -1.6f, s.wheelRadius = 0.34f, s.squareness = 6, s.endSquareness = 5;
    s.sill = 0.32f, s.endBottom = 0.38f, s.nose = 0.9f, s.cowl = 1.15f, s.roof = 2.2f, s.roofRear = 2.2f, s.deck = 2.15f, s.tail = 2.1f;
    // The roof runs to -2.3 and the rear window's base to -2.4, with the tail at -2.45, so the
    // back is a nearly flat wall. The windscreen's base at 1.45 leaves 1 m of nose.
    s.belt = 1.15f, s.windscreenBase = 1.45f, s.windscreenTop = 1.0f, s.roofEnd = -2.3f, s.rearWindowBase = -2.4f;
    // The side glass stops at 0.2, just behind the cab, and the sides from there back to the tail
    // stay closed.
    s.sideWindowRear = 0.2f, s.bPillar = -9, s.cabinInset = 0.06f, s.noseRound = 0.4f, s.tailRound = 0.1f;
    s.headlight = {0.5f, 0.86f, 0.8f, 0.95f}, s.taillight = {0.8f, 0.97f, 0.8f, 1.3f}, s.grille = {0, 0.45f, 0.55f, 0.75f};
    s.blackBumpers = true, s.bumperHeight = 0.5f;
  }
  {  // pickup
    CarShape& s = t[3];
    s.length = 5.1f, s.width = 1.9f, s.frontAxle = 1.65f, s.rearAxle = -1.55f, s.wheelRadius = 0.36f, s.squareness = 5, s.endSquareness = 4.5f;
    s.sill = 0.42f, s.endBottom = 0.48f, s.nose = 1.0f, s.cowl = 1.14f, s.roof = 1.78f, s.roofRear = 1.76f, s.deck = 1.14f, s.tail = 1.12f;
    s.belt = 1.15f, s.windscreenBase = 0.7f, s.windscreenTop = 0.0f, s.roofEnd = -0.8f, s.rearWindowBase = -0.88f;
    // As on the sport pickup, the floor lies below the deck: 1.14 less 0.85 gives a bed 0.29 m
    // deep.
    s.sideWindowRear = -0.75f, s.bPillar = -0.38f, s.bed = true, s.bedFloor = 0.85f, s.blackBumpers = true, s.bumperHeight = 0.6f;
    s.headlight = {0.5f, 0.88f, 0.86f, 0.96f}, s.taillight = {0.78f, 0.97f, 0.8f, 1.05f}, s.grille = {0, 0.46f, 0.72f, 0.95f};
  }
  {  // estate
    CarShape& s = t[4];
    s.length = 4.7f, s.width = 1.82f, s.frontAxle = 1.45f, s.rearAxle = -1.4f;
    // The saloon's roof ends at -1.0; carrying it on to -2.1, with the tail at -2.35, is what
    // makes this an estate.
    s.roof = 1.48f, s.roofRear = 1.47f, s.windscreenBase = 0.55f, s.windscreenTop = -0.2f, s.roofEnd = -2.1f, s.rearWindowBase = -2.3f;
    s.deck = 1.0f, s.sideWindowRear = -2.0f, s.bPillar = -0.45f, s.tailRound = 0.15f;
  }
  return t;
}

}  // namespace

const CarDesign& carDesign(int index) {
  // Built on the first call and kept; C++ makes this initialisation run once even if two threads
  // arrive together.
  static const std::array<CarDesign, kCarCount> designs = makeDesigns();
  // An index off either end gives the nearest car: -3 gives car 0 and 12 gives car 9. A -1 from
  // carIndexOf() would thus quietly become car 0, so callers should test for it first.
  return designs[std::size_t(engine::Mathf::clamp(index, 0, kCarCount - 1))];
}

int carIndexOf(const char* model) {
  // A linear search is enough for so few names. The model must be a real, terminated string, since
  // strcmp reads it without checking for null.
  for (int i = 0; i < kCarCount; ++i)
    if (std::strcmp(carDesign(i).model, model) == 0) return i;
  return -1;
}

std::array<int, 5> opponentCars(int playerCar) {
  const int p = engine::Mathf::clamp(playerCar, 0, kCarCount - 1);
  // The list always comes back full, with no mark for an empty place.
  std::array<int, 5> cars{};
  std::size_t n = 0;
  // Walks outwards from the player's car, starting at 1 so that the car itself is left out. For
  // car 4 the steps give 5 and 3, then 6 and 2, then 7. For car 8 they give 9 and 7, then 6, 5 and
  // 4, as the dearer side has run out. The loop ends only when five cars are found, so the
  // catalogue must hold at least six. The size test inside stops the write once the list fills
  // halfway through a step.
  for (int step = 1; n < cars.size(); ++step)
    for (const int c : {p + step, p - step})
      if (c >= 0 && c < kCarCount && n < cars.size()) cars[n++] = c;
  return cars;
}

const CarShape& trafficShape(int kind) {
  // The shapes keep their addresses for the whole run, which CarKit::farBody() needs, as it files
  // bodies under the address of the shape.
  static const std::array<CarShape, kTrafficKinds> shapes = makeTraffic();
  return shapes[std::size_t(engine::Mathf::clamp(kind, 0, kTrafficKinds - 1))];
}

Color trafficPaint(int car) {
  static const Color paints[] = {Color::from255(232, 232, 228), Color::from255(160, 164, 170), Color::from255(28, 40, 84),
                                 Color::from255(98, 22, 26),    Color::from255(196, 180, 146), Color::from255(52, 54, 58)};
  // Taken from the list itself, so a colour can be added without touching the arithmetic below.
  constexpr int n = int(std::size(paints));
  // In C++ the remainder of a negative number is negative, so n is added before the second
  // remainder. With six colours, car 7 gives 1, and car -1 gives -1, then 5, the last colour.
  return paints[std::size_t(((car % n) + n) % n)];
}

}  // namespace game
