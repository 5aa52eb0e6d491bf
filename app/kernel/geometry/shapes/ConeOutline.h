#pragma once
// The outline of a cone between two circles as the support editor's section view draws
// it: the two outer tangent lines, found on the first circle's drawn outline from the
// centre of similitude of the two circles.
#include <vector>

namespace Corvan {

struct OutlinePoint {
    double x = 0;
    double y = 0;
};

// Where a point lies against the directed edge from p0 to p1.
enum class EdgeSide { Left, Right, Beyond, Behind, Between, Origin, Destination };
EdgeSide ClassifyAgainstEdge(OutlinePoint point, OutlinePoint p0, OutlinePoint p1);

// firstTangents: the two tangent points on the first circle's outline (centre a, radius
// ra); secondTangents: their images on the second circle (centre b, radius rb). The
// outline's edges are walked from its first point on (the closing edge is not). False when
// no side change is found, when the centre of similitude lies on a walked edge, or when the
// outline or the first radius is empty; the outputs are then not to be used.
bool ConeOutlineTangents(OutlinePoint (&firstTangents)[2], OutlinePoint a, OutlinePoint b,
                         OutlinePoint (&secondTangents)[2], const std::vector<OutlinePoint>& outline, double rb,
                         double ra);

} // namespace Corvan
