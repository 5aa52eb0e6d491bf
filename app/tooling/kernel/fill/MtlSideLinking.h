#pragma once
// Joining the two sides of a parting surface: when the lower and the upper side describe
// the same outline, the surface is joined and its parting border is rebuilt from them,
// each border point on one lower and one upper field point.
#include "kernel/field2d/surfaces/MtlPartingSurface.h"

// The largest coordinate difference at which two matching contours still coincide.
inline constexpr double SIDE_CONTOUR_TOLERANCE = 1e-7;

// Decides `joined` and rebuilds the border from the sides (emptied when not joined); a
// joined surface's sides give up their contours, an unjoined one's keep them. Sides match when they have as many contours,
// each lower contour meets an upper one at a point of exactly its place, and from there
// both run through as many points within the tolerance. A joined border starts at each
// lower contour's matching point; points whose lower point has a height carry it (and
// are marked set). Returns `joined`.
bool LinkSurfaceSides(MtlPartingSurface& surface);
