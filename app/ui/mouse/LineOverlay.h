#pragma once
// The picked line that a move along a line follows, drawn in the view's overlay.
#include "kernel/geometry/shapes/MMLine.h"

class CDC;
namespace CorvanCore {
class DataSetView;
}

// The segment between the line's two points as the view shows them, with a solid pen of
// `width` pixels in the snapping colour; the context keeps its pen.
void DrawLineSegment(const CorvanCore::DataSetView& view, const MMLine& line, CDC& dc, int width);
