#pragma once
// Smooths a border of mesh points in its plane: a clean-up pass, then an opening (in by
// half the offset, out again by the same), so that parts of the region narrower than the
// offset disappear and the rest keeps its shape. The new contours get new points of the
// given mesh at the border's height.
#include <cstdint>

class MStlBase;
class MStlBorder;

// Clockwise contours (positive trapezoid sum) bound the region, counter-clockwise ones its
// holes. `offset` in internal units; its half is taken toward zero. The border's height is
// that of its first point's mesh point (or 0 without one).
void OffsetBorder(MStlBorder& border, int32_t offset, MStlBase& mesh);
