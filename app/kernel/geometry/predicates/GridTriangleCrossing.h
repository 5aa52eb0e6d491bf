#pragma once
// Whether two triangles on integer positions meet anywhere but in the corners (and the edge)
// they share, decided exactly: the check a written mesh must pass, so that no triangle folds
// through, touches or overlaps another. Coordinates lie within +-2^30; both triangles have
// three corners that are not collinear.
#include <array>
#include <cstdint>

using GridPosition = std::array<int32_t, 3>;

// The sign of (b - a) x (c - a) . (d - a), exactly.
int GridOrientation(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d);

// The same sign from doubles alone, or 0 when they cannot tell it.
int GridClearOrientation(const GridPosition& a, const GridPosition& b, const GridPosition& c, const GridPosition& d);

// Whether the closed segment p-q meets the closed triangle t.
bool GridSegmentMeetsTriangle(const GridPosition& p, const GridPosition& q, const GridPosition t[3]);

// Whether closed triangles a and b have a point in common that is not a corner both have
// (corners are the same when their positions are), nor on an edge both have: a corner of
// one touching the other counts, so do coplanar triangles that overlap and triangles that
// share all three corners.
bool GridTrianglesCross(const GridPosition a[3], const GridPosition b[3]);
