#pragma once
// The planar geometry that label placing and label outline tracing share: tests of points
// against boxes, segments and triangles, crossings of lines, solving a point in a triangle's
// two edges, and the walk that follows a rectangle's border from triangle to triangle.
// Everything is in doubles; a texture-space or a window-space picture of the triangles.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/geometry/MMPoint.h"

struct MStlTriangle;

namespace LabelPlanning {

using Point2 = MMPoint2d<double>;
using Point3 = MMPoint3d<double>;

// Widening of box tests, smallest line determinant, largest distance of "the same" crossing.
constexpr double kTolerance = 1.4901161193847656e-08;
// Smallest determinant the in-plane solver accepts.
constexpr double kSolveTolerance = 2.220446049250313e-16;

// Inside the box spanned by a and b, widened by kTolerance on every side.
bool IsInBoundingBox2d(const Point2& p, const Point2& a, const Point2& b);
// Where q lies against the segment p0 -> p1: 0 left (positive), 1 right, 3 behind p0, 2
// beyond p1, 5 on p0, 6 on p1, 4 between them.
int ClassifyPointToSegment(const Point2& p0, const Point2& p1, const Point2& q);
// In the closed triangle, whatever its winding.
bool IsPointInTriangle2d(const Point2& t0, const Point2& t1, const Point2& t2, const Point2& p);
// In the closed triangle taken counter-clockwise only.
bool IsPointInTriangle2dOriented(const Point2& t0, const Point2& t1, const Point2& t2, const Point2& p);
// The crossing of the line through a, b with the line through c, d; false (out untouched)
// for lines nearer parallel than kTolerance.
bool IntersectLines2d(const Point2& a, const Point2& b, const Point2& c, const Point2& d, Point2& out);
// The crossings of segment a-b with edges 0, 1, 2 of the triangle, in edge order.
std::vector<Point2> CollectEdgeCrossings(const Point2& a, const Point2& b, const Point2 triangle[3]);
// s, t with w = s a + t b, solved in the coordinate plane that rebuilds w best; false (s, t
// untouched) when no plane has a usable determinant.
bool SolveInPlaneBasis(const Point3& a, const Point3& b, const Point3& w, double& s, double& t);
// The mesh point of texture-space point p in the triangle whose texture picture is uv[3];
// coordinates truncated toward zero. The triangle's first corner when it cannot be solved.
MMPoint3d<int32_t> UVToMeshPoint(const Point2& p, const Point2 uv[3], const MStlTriangle& triangle);

// The edge of the current triangle through which the straight run from `from` to `to`
// leaves it; -1 when none. `crossing` holds the last crossing and becomes the new one; an
// edge crossed at the old crossing (the way in) is recorded in `touched` and skipped, except
// when the run starts at a corner (`atCorner`), where the first crossed edge is the way out.
int FindExitEdge(std::vector<int>& touched, Point2& crossing, const Point2& from, const Point2& to,
                 const Point2 triangle[3], bool atCorner);
// A run that met the triangle only at a vertex touched two edges there: the one that does
// not lead back into the previous triangle. -1 unless exactly two different edges were touched.
int ChooseVertexExitEdge(const std::vector<int>& touched, const MStlTriangle& current, const MStlTriangle& previous);

// Follows the border of a quadrilateral (four corners in walking order) over a patch of
// triangles: from the start triangle, which must hold corner `firstCorner`, corner after
// corner, crossing into the neighbour across every edge the border leaves by.
struct RectangleWalk {
    // The triangle's picture in the corners' space (texture or window).
    std::function<void(const MStlTriangle&, Point2 out[3])> picture;
    // The triangle across edge k that belongs to the patch, null when there is none.
    std::function<const MStlTriangle*(const MStlTriangle&, int edge)> neighbour;
    // Told of every corner reached and every edge crossing, with the triangle holding it.
    std::function<void(const MStlTriangle&, const Point2& at, const Point2 picture[3])> visit;
    // 4: ends on reaching the last corner (three sides); 5: ends back at the first (closed).
    int cornerVisits = 4;

    // False when the border cannot be followed to its end. Entering one triangle twice for
    // the same side also fails: a run that does not advance must not go on for ever.
    bool Run(const MStlTriangle* start, const Point2 corners[4], int firstCorner) const;
};

} // namespace LabelPlanning
