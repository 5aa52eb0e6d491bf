#pragma once
// The picked line that a move along a line follows, drawn in the view's overlay.
#include <vector>

#include "kernel/geometry/shapes/MMLine.h"
#include "platform/win/Geometry.h"
#include "common/MColor.h"

class CDC;
namespace CorvanCore {
class DataSetView;
}

// The segment between the line's two points as the view shows them, with a solid pen of
// `width` pixels in the snapping colour; the context keeps its pen.
void DrawLineSegment(const CorvanCore::DataSetView& view, const MMLine& line, CDC& dc, int width);

// Window points joined in order (closed: back to the first) with the same pen.
void DrawSnapPolyline(CDC& dc, const std::vector<POINT>& points, int width, bool closed);
// The same in another colour.
void DrawPolylineIn(CDC& dc, const std::vector<POINT>& points, int width, bool closed, const MColor& colour);
// A polygon filled and outlined in the snapping colour.
void DrawSnapPolygon(CDC& dc, const std::vector<POINT>& points);
