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
