#pragma once
// Barycentric weights of a 2D point in a 2D triangle, with a defined answer for flat ones.
#include <array>
#include "kernel/geometry/MMPoint.h"

// Weights of a, b and c (summing to 1) that reproduce p for a proper triangle; unclamped, so
// a point outside gets a negative weight. A triangle whose doubled area is at most 2^-52 in
// size is read as a segment or a point: all corners equal gives a third each; two equal
// corners give the far corner the ratio of p's distance from the pair to the segment's
// length, the pair sharing the rest; three distinct collinear corners place p on the
// longest side by the square root of its squared-distance ratio, the third corner 0.
std::array<double, 3> BarycentricInTriangle2D(const MMPoint2dD& a, const MMPoint2dD& b, const MMPoint2dD& c,
                                              const MMPoint2dD& p);
