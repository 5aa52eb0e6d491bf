#pragma once
// Box overlays of the overlay pass: a dimension box (all twelve edges, sizes on three) and
// corner marks (the end tenths of each edge). The edges at the hidden corner are thinner.
#include <string>

#include "common/MColor.h"

namespace CorvanCore {

class IRenderingContext;
struct IntegerBox;

// Labels only when asked; the sizes in the user's unit ("%.4f" in inches, else "%.3f").
void DrawDimensionBox(IRenderingContext* context, const IntegerBox& box, const MColor& colour, bool labels);
// Corners already in world coordinates (an oriented box).
void DrawBoxCornerMarks(IRenderingContext* context, const double corners[8][3], const MColor& visible,
                        const MColor& hidden);
// The two end tenths of one screen segment with the selected pen.
void DrawEdgeEnds(IRenderingContext* context, int x1, int y1, int x2, int y2);
// The label text of one axis: "X: " and the size.
std::wstring DimensionLabel(wchar_t axis, double internalSize);

} // namespace CorvanCore
