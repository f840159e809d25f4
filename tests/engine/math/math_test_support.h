// Readable failure output and near-equality assertions for the math tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/math.h"

namespace engine {

// GoogleTest finds these overloads by argument-dependent lookup, so they have to stay in namespace
// engine beside the types they print.
inline void PrintTo(Vector2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Vector3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Vector4 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(Quaternion q, std::ostream* os) {
  *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(Color c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
inline void PrintTo(const Matrix4x4& m, std::ostream* os) {
  for (int r = 0; r < 4; ++r) *os << "\n  [" << m(r, 0) << ", " << m(r, 1) << ", " << m(r, 2) << ", " << m(r, 3) << "]";
}

}  // namespace engine

namespace math_test {

template <class T>
::testing::AssertionResult near(const char* aExpr, const char* bExpr, const char*, const T& a, const T& b, float eps) {
  if (engine::approxEqual(a, b, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << aExpr << " = " << ::testing::PrintToString(a) << "\n  " << bExpr << " = "
                                       << ::testing::PrintToString(b) << "\n  differ by more than " << eps;
}

}  // namespace math_test

// The preprocessor splits arguments at commas outside parentheses, so write Vector3(1, 2, 3) in a
// call; Vector3{1, 2, 3} would count as three arguments.
#define EXPECT_APPROX(a, b, eps) EXPECT_PRED_FORMAT3(::math_test::near, a, b, eps)
