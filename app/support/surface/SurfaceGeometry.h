#pragma once
// Small geometry shared by the surface's border, wall, region and gusset code: sides of
// lines, crossings of a plane's line with segments and mesh edges, hole nesting, the
// triangle on a directed mesh edge and the first-order back-mapping of angled supports.
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"
#include "support/AngledTransformation.h"

struct MStlPoint;
struct MStlTriangle;
struct PlaneLine;

// A line in the platform plane through (x, y) along (dx, dy).
struct SideLine {
    double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
};

// 2 when the point lies to the left of the line's direction, else 1 (right or on it).
int PointSide(const SideLine& line, double px, double py);

// Holes (contours without the outer flag) re-linked right behind the outer contour that
// encloses them; a hole nothing encloses stays where it is.
void NestHoles(MIntBorder& border);
// The outer contour enclosing `contour` along the vertical line through the middle of its
// x range, or null.
MIntBorderContour* ContainingContour(const MIntBorder& border, const MIntBorderContour& contour);

// The triangle on a mesh edge and its third corner.
struct EdgeTriangleResult {
    MStlTriangle* triangle = nullptr;
    MStlPoint* third = nullptr;
};
// The triangle that runs the edge from `b` to `a`, when the edge has exactly one triangle
// each way (an open or non-manifold edge gives none). The smaller fan is walked.
EdgeTriangleResult EdgeTriangle(MStlPoint* a, MStlPoint* b);

// First-order inverse of the angled transformation at height z.
double UnshiftX(double x, double z, const AngledTransformation& t);
double UnshiftY(double y, double z, const AngledTransformation& t);
bool SameAngledTransformation(const AngledTransformation& a, const AngledTransformation& b);

// Crossing of the infinite line start + t * direction with the segment (a, b) -> (c, d):
// false when they are parallel.
struct LineCrossing {
    bool found = false;
    double t = 0.0; // on the line
    double u = 0.0; // on the segment
    double z = 0.0; // the height between the segment's ends (edge crossings only)
};
LineCrossing LineSegmentCrossing(const SideLine& line, double a, double b, double c, double d);
// The ends ordered by x then y (equal ends: none), the height interpolated at the crossing.
LineCrossing LineEdgeCrossing(const SideLine& line, const double p[3], const double q[3]);
LineCrossing LineMeshEdgeCrossing(const SideLine& line, const MStlPoint* p, const MStlPoint* q);
// Line parameters where the line crosses the layer's contours (an end on the line counts
// only with the other end strictly on the positive side), appended in contour order.
void LineContourCrossings(const CONTOUR_LAYER& layer, std::vector<float>& out, const SideLine& line);
// The same for the edges first .. end - 1 of one contour (edge i runs from point i to the next).
void LineEdgeRangeCrossings(const CONTOUR& contour, int32_t first, int32_t end, std::vector<float>& out,
                            const SideLine& line);

SideLine LineOf(const PlaneLine& line);

// A walk along the line across a triangle: its crossed edge (a, b), a on one side and b on
// the other, moves to the edge through the triangle's third corner, which replaces the
// end on its side. False when the corner lies on both sides (a degenerate edge).
bool StepAcross(const SideLine& line, MStlPoint*& a, MStlPoint*& b, MStlPoint* third);
