#pragma once
// The flat cap of a part at a height, as triangles: the closed and open contours of a
// cross-section, outer contours with their holes, cut by the kernel's ear clipper. A hole
// joins an outer contour of its own kind (both closed or both open), whatever their
// groups; a hole no outer contour can reach is cut as a ring of its own.
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/MEarClipping.h"

using CapTriangle = MPayloadTriangle<void*>;

// Marks the outer contours (trapezoid sum >= 0) and bridges every hole it can into one.
void MergeCapHoles(MIntBorder& border);

// The triangles of every ring of three or more points, rings in border order, each as the
// payloads of its corners in ring order; empty when there is no such ring. The border is
// consumed: holes are spliced into their outer contours and every ring keeps two points.
std::vector<CapTriangle> TriangulateContours(MIntBorder& border);
