#pragma once
// Slice contour layers (closed and open integer contours at one height, each with its outer
// flag and kind letter) to and from the 2D kernel's contour lists, polygons into either, and
// the outer/inner classification of a layer's contours by two scan lines per contour.
//
// A contour list keeps a layer's height in its `value`; a contour's kind letter is its
// `kind` byte. Closed contours are the list's contours, open ones its polylines.
#include <cstdint>
#include <vector>

#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"

namespace CorvanCore {

// A polygon as the slice preview hands it over: points in order, closed or not.
struct ContourPolygon {
    std::vector<CONTOUR_POINT> points;
    bool closed = true;
};

// The list is emptied and takes the layer's height; every closed contour with points
// becomes a list contour with the same points, outer flag and kind letter. Open contours
// are not copied. False when memory ran out (the list then holds what was copied).
bool LayerToContourList(const M2DSliceContourLayer& layer, LIST_CONTOUR& list);

// The layer is emptied and takes the list's height. Every closed contour of the list
// becomes a closed layer contour (outer flag and kind letter from the contour; one of at
// most one point is added empty), every open one an open contour. The segments of the
// polylines are then chained into open contours: a segment whose start is not where the
// current open contour ends starts a new one.
void ContourListToLayer(const LIST_CONTOUR& list, M2DSliceContourLayer& layer);

// The layer is emptied; every polygon with a point becomes a contour, closed as the polygon
// says. With `classify` and only closed polygons the contours are then classified.
void PolygonsToLayer(const std::vector<ContourPolygon>& polygons, M2DSliceContourLayer& layer, bool classify);

// Every polygon becomes a list contour (after emptying the list when asked): outer and
// clockwise when its signed area (positive clockwise, as the kernel's) is positive; closed
// as the polygon says. The bounds are updated at the end. False when memory ran out.
bool PolygonsToContourList(const std::vector<ContourPolygon>& polygons, LIST_CONTOUR& list, bool clearFirst);

// Sets each contour's outer flag. A single contour is outer. Otherwise each contour casts a
// horizontal and a vertical line through the centre of its bounding box; the crossings of
// other contours before its first own crossing and after its last one vote (horizontal: +2
// both even, -2 both odd; vertical: +1 per even count, -1 per odd one) and a sum of 0 or
// more makes it outer. Contours without points are left as they are.
void ClassifyOuterContours(M2DSliceContourLayer& layer);

// Sets each contour's outer flag from its own winding alone: the doubled signed area
// sum of (x[i+1] - x[i]) * (y[i+1] + y[i]) over all edges, the closing one included, is
// zero or more for an outer contour. A contour without points counts as outer. Cheaper than
// the scan lines and exact for contours that wind as the slicer makes them.
void ClassifyContourOrientation(M2DSliceContourLayer& layer);

} // namespace CorvanCore
