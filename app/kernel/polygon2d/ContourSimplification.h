#pragma once
// Thinning of closed integer contours of a contour layer (support outlines): points where
// the contour runs straight on or doubles back go, and points that lie within a tolerance
// of the contour's running line go. A contour keeps its record and its place in the layer;
// only its point array is replaced (by a new malloc'ed one, the old one freed). A contour
// that would keep two points or fewer stays as it was.
//
// Failing allocations throw std::bad_alloc and leave the contour being thinned unchanged.
#include <cstdint>

#include "kernel/polygon2d/ContourLayer.h"

// The turn at b coming from a and going to c, in degrees in [0, 360): 180 runs straight on,
// 0 doubles back.
double ContourTurningAngle(CONTOUR_POINT a, CONTOUR_POINT b, CONTOUR_POINT c);

// Drops every point whose turn, folded into [0, 180] degrees, lies within 0.0001 radians of
// straight or of doubling back (neighbours taken cyclically, from the points as given).
void RemoveStraightPointsOfContour(CONTOUR* contour);
void RemoveStraightPoints(CONTOUR_LAYER* layer);

// From the second point on, each kept point is the last one before the contour leaves the
// running line of the last two kept points by more than `tolerance` (the candidate's
// distance from the anchor times the sine of the turn there, truncated) or turns by more
// than 45 degrees. Nothing below a tolerance of 1 or for fewer than 3 points.
void SimplifyContour(int32_t tolerance, CONTOUR* contour);
// SimplifyContour on every contour, forwards and then backwards; nothing below 1.
void SimplifyContours(int32_t tolerance, CONTOUR_LAYER* layer);
