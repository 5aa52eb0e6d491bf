#pragma once
// Ready-made operations on whole integer borders and plain contour layers, each run
// through a local 2D boolean: unite, regularise, intersect, subtract, clip polylines,
// test points, orient by nesting, and offset a contour layer.
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

// Decides for every contour whether it bounds material or a hole from how it nests among
// the others (one boolean run for the whole border), sets its outer flag and makes outer
// contours clockwise and holes counter-clockwise. Open contours are taken as closed rings.
bool OrientBorderByNesting(MIntBorder& border);

// (keepTouching, clean result); null means (false, true). Cleaning removes degenerate
// contours and near-collinear points from the result.
struct BorderOperationOptions {
    bool keepTouching = false;
    bool cleanResult = true;
};

// The union of the border's contours replaces it (keepTouching is not used).
void UniteBorder(MIntBorder& border, const BorderOperationOptions* options = nullptr);
// Replaces the border's contours (closed rings) by simple ones bounding the points of
// non-zero winding: crossings become points, overlaps and back-and-forth runs go. Points
// left where an input point lay keep its data; the others carry null. Input points stay
// (also collinear ones) unless `cleanResult`, which removes near-collinear points and
// degenerate contours. The contours keep the
// border's dominant sense (clockwise unless its trapezoid sum is negative), holes turned
// the other way, with their outer flags set; `keepTouching` keeps touching contours apart.
// Always true.
bool ResolvePolylineSelfIntersections(bool keepTouching, bool cleanResult, MIntBorder& border);
// The border's region snapped to integer points; not cleaned.
void RegulariseBorder(MIntBorder& border);
void UniteBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out,
                  const BorderOperationOptions* options = nullptr);
// out is emptied when a or b has no points.
void IntersectBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out,
                      const BorderOperationOptions* options = nullptr);
// a minus b; out is emptied when a has no points.
void SubtractBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out,
                     const BorderOperationOptions* options = nullptr);
// The polylines are replaced by their pieces inside (or outside) the clip region, as open
// contours (a closed polyline wholly kept stays closed); their points carry no payload.
// Nothing happens without polylines; an empty clip region empties them when keeping the
// inside and leaves them otherwise.
void ClipPolylines(const MIntBorder& clip, MIntBorder& polylines, bool keepInside);
// inside[i]: point i lies inside the border's region or on its boundary. True when every
// point does; an empty border gives all false and false; no points give true.
bool PointsInsideBorder(const MIntBorder& border, const std::vector<CONTOUR_POINT>& points,
                        std::vector<bool>& inside);
// The source layer grown by the distance (material outward for a positive distance) into
// the target layer. False when the target could not be filled.
bool OffsetContourLayer(int32_t distance, const CONTOUR_LAYER* source, CONTOUR_LAYER* target);
