#pragma once
// Edits of a parting surface's selection range (its run of border points from the start
// to the end, the whole contour when they coincide): heights set by the part's lower and
// upper pairs, offset, interpolated, recomputed or smoothed; points put in between; the
// linked flag cleared. A new height reaches the linked points on the same element. The
// caller refills the surface afterwards.
#include <cstdint>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

enum class MtlRangeLevel { Lowest, Highest, Middle };

// Lowest: the lower pair's smaller value; highest: the upper pair's larger; middle: the
// upper pair's smaller and the lower pair's larger halved (integer division).
void SetRangeLevel(MtlPartingSurface& surface, MtlRangeLevel level);
void OffsetRangeHeights(MtlPartingSurface& surface, int32_t offset);
// Every point of the range at one height.
void SetRangeHeights(MtlPartingSurface& surface, int32_t height);
void ClearRangeLinks(MtlPartingSurface& surface);

enum class MtlRangeMeasure { Length, X, Y };
// The points strictly between the range's start and end get heights in proportion to the
// measure walked so far (x and y signed); nothing changes when the two lie on different
// contours, coincide or the measure's total is 0.
void InterpolateRangeHeights(MtlPartingSurface& surface, MtlRangeMeasure measure);
// The same between two points of one contour, walking forwards from `from` to `to`.
void InterpolateHeightsBetween(MtlPartingBorderPoint* from, MtlPartingBorderPoint* to, MtlRangeMeasure measure);

// A point in the middle of every segment of the range (kind "inserted").
void InsertRangeMidpoints(MtlPartingSurface& surface);
// Points every `length` along each segment of the range, so that none is longer; nothing
// for a length that is not positive or a range over two contours. Returns the points put in.
uint32_t RefineRange(MtlPartingSurface& surface, double length);

// The points of the range that picking, refining or a projection put in (kind not 0) taken
// out again where both half-fields close over them with the heights they had (the fan of
// each field point re-triangulated from one border neighbour to the other); a point that
// other surfaces' points stand on, other than its twin's copy, stays. The range's ends
// move on to a neighbour when they go; the sides are reset. With a table the surface's
// near-line records are forgotten first and searched anew afterwards. Returns the points
// taken out.
uint32_t ThinRange(MtlPartingSurface& surface, MtlNearLineTable* nearLine = nullptr);

// After every point of the range a copy of it on an element of its own (the same field
// points), kind "detached": the surface no longer holds the points' neighbours together.
void DetachRangePoints(MtlPartingSurface& surface, MPartingBorderPointElements& elements);

// The height pairs of every point of the range found again from the part.
void RecomputeRangeHeights(MtlPartingSurface& surface, const MtlHeightSearch& search);
// The heights along the range filtered with a Gaussian whose width grows with `strength`
// (the whole contour as a closed profile when start and end coincide); false (nothing
// changed) for a range over two contours, a single point or a strength that is not positive.
bool SmoothRangeHeights(MtlPartingSurface& surface, double strength);
