#pragma once
// The work surface of a field's parting-surface list: the parting-line steps turn a list
// of points into its border, fill it, lay its sides on the mould box's floor and lid, and
// commit its border onto field points.
#include <cstdint>
#include <utility>
#include <vector>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"

// The sides become the half-fields' own work sides (owned by the work surface); the
// border is filled horizontally while its contours run the other way, then the lower
// side lies on the box's floor and the upper on its lid, the lower turned to face up.
void PrepareWorkSurface(MtlPartingSurfaceList& list);
// The work border anew: one contour through the points, in order (see AddWorkPoint).
void BuildWorkBorder(MtlPartingSurfaceList& list, const std::vector<std::pair<int32_t, int32_t>>& points);
// The point at (x, y) in each half-field, and a border point on that pair at the end of the
// first contour, unless the contour's first or last point lies there already (so the
// first position again closes the contour). Without half-fields a free point, which
// becomes the contour's first.
void AddWorkPoint(MtlPartingSurfaceList& list, double x, double y);
// Puts a border of free points (one contour) onto the half-fields' points; nothing when
// the border stands on field points already or has other than one contour.
void CommitWorkBorder(MtlPartingSurfaceList& list);
