#pragma once
// The mould block's outline in x-y and the contour that brings it into a field.
#include "kernel/field2d/M2dField.h"

// Recomputes the outline from the bounds, cuts and shape. A rounded box or a cylinder
// takes its segment count from the chord tolerance (0.1 mm when 0) and keeps it in
// `segments`; with both cuts 0 a rounded box gives the four corners and a cylinder no
// point. Consecutive repeats (cut lengths of 0) are left out.
void ComputeBoxOutline(M2dFieldBox& box);
// The bounds, cuts, segments and shape, then the target's outline anew.
void CopyBox(M2dFieldBox& target, const M2dFieldBox& source);
bool BoxEquals(const M2dFieldBox& a, const M2dFieldBox& b);
// The field's box (a root's; false for a field without one) with its outline.
bool GetMouldBox(const M2dField& field, M2dFieldBox& box);

// Empties the contour (a new one when null) and fills it with the box outline: every
// outline point becomes the field's double point there, marked as a fixed point of the
// outline (class 1), and a border point on it without height. Returns the contour.
MtlSingleBorderContour* MakeBoxContour(MtlSingleBorderContour* contour, const M2dFieldBox& box, M2dField& field);
// A contour of the field's own box outline appended to the field's border; null for a
// field without a box.
MtlSingleBorderContour* AddBoxContour(M2dField& field);
