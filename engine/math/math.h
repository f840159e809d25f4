// The engine's math: vectors, quaternions, matrices, bounds, rects, colours, scalar helpers,
// animation curves and random numbers. Left-handed world, +x right, +y up, +z forward;
// metres, seconds, kilograms; angles in degrees at the API.
#pragma once

#include "engine/math/animation_curve.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
