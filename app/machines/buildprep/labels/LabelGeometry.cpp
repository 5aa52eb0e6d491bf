/*
 * Answers planar questions about points, segments and triangles and builds on them a walk along a
 * four-sided border across neighbouring triangles. The walk alternates two steps: take the corners
 * that lie in the current triangle, then find the edge by which the side leaves and go to the
 * neighbour there. It reaches neighbours and pictures through callbacks, so the same loop serves
 * window and texture coordinates.
 */
#include "machines/buildprep/labels/LabelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "kernel/mesh/elements/MStlElements.h"

namespace LabelPlanning {

bool IsInBoundingBox2d(const Point2& p, const Point2& a, const Point2& b)
{
    return std::min(a.x, b.x) - kTolerance <= p.x && p.x <= std::max(a.x, b.x) + kTolerance &&
           std::min(a.y, b.y) - kTolerance <= p.y && p.y <= std::max(a.y, b.y) + kTolerance;
}

int ClassifyPointToSegment(const Point2& p0, const Point2& p1, const Point2& q)
{
    const double ax = p1.x - p0.x, ay = p1.y - p0.y;
    const double bx = q.x - p0.x, by = q.y - p0.y;
    // Twice the signed area of p0, p1, q, compared with exact zero. On the line, the behind test
    // has to precede the length test: for p0 (0, 0), p1 (4, 0) and q (-9, 0) the length test alone
    // would say beyond p1, since 81 > 16.
    const double c = ax * by - ay * bx;
    if (c > 0)
        return 0;
    if (c < 0)
        return 1;
    if (ax * bx < 0 || ay * by < 0)
        return 3;
    if (bx * bx + by * by > ax * ax + ay * ay)
        return 2;
    if (q.x == p0.x && q.y == p0.y)
        return 5;
    if (q.x == p1.x && q.y == p1.y)
        return 6;
    return 4;
}

bool IsPointInTriangle2dOriented(const Point2& t0, const Point2& t1, const Point2& t2, const Point2& p)
{
    return ClassifyPointToSegment(t0, t1, p) != 0 && ClassifyPointToSegment(t1, t2, p) != 0 &&
           ClassifyPointToSegment(t2, t0, p) != 0;
}

bool IsPointInTriangle2d(const Point2& t0, const Point2& t1, const Point2& t2, const Point2& p)
{
    // Swapping two corners reverses the winding, so one of the two calls suits a mirrored picture.
    return IsPointInTriangle2dOriented(t0, t1, t2, p) || IsPointInTriangle2dOriented(t0, t2, t1, p);
}

bool IntersectLines2d(const Point2& a, const Point2& b, const Point2& c, const Point2& d, Point2& out)
{
    // Each line is written as a x + b y = c and the pair solved by Cramer's rule. For (0, 0)-(2,
    // 0) and (1, -1)-(1, 1) det is 4 and the crossing (1, 0). The determinant scales with both
    // lengths, so very short segments can count as parallel too.
    const double a1 = a.y - b.y, b1 = b.x - a.x, c1 = a1 * a.x + b1 * a.y;
    const double a2 = c.y - d.y, b2 = d.x - c.x, c2 = a2 * c.x + b2 * c.y;
    const double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < kTolerance)
        return false;
    out = Point2((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
    return true;
}

std::vector<Point2> CollectEdgeCrossings(const Point2& a, const Point2& b, const Point2 triangle[3])
{
    std::vector<Point2> crossings;
    for (int k = 0; k < 3; ++k) {
        const Point2& e0 = triangle[k];
        const Point2& e1 = triangle[(k + 1) % 3];
        Point2 x;
        // The box tests cut the endless lines down to the segments. A crossing at a corner is
        // listed by both edges that meet there.
        if (IntersectLines2d(a, b, e0, e1, x) && IsInBoundingBox2d(x, a, b) && IsInBoundingBox2d(x, e0, e1))
            crossings.push_back(x);
    }
    return crossings;
}

bool SolveInPlaneBasis(const Point3& a, const Point3& b, const Point3& w, double& s, double& t)
{
    const double av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z}, wv[3] = {w.x, w.y, w.z};
    const int planes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (const auto& plane : planes) {
        const int i = plane[0], j = plane[1];
        const double det = av[i] * bv[j] - bv[i] * av[j];
        if (!(std::fabs(det) > kSolveTolerance))
            continue;
        const double si = (wv[i] * bv[j] - bv[i] * wv[j]) / det;
        const double ti = (av[i] * wv[j] - wv[i] * av[j]) / det;
        double distance = 0;
        for (int k = 0; k < 3; ++k) {
            // The residual over all three coordinates exposes a solution that fits its own plane
            // but misses the coordinate left out.
            const double d = si * av[k] + ti * bv[k] - wv[k];
            distance += d * d;
        }
        distance = std::sqrt(distance);
        if (distance < best) {
            best = distance;
            s = si;
            t = ti;
            found = true;
        }
    }
    return found;
}

MMPoint3d<int32_t> UVToMeshPoint(const Point2& p, const Point2 uv[3], const MStlTriangle& triangle)
{
    // The zeros matter: an unsolved basis leaves them, and the result is then corner 0. Otherwise
    // corner values 0, 10, 20 with s 0.5 and t 0.25 give 0 + 5 + 5 = 10.
    double s = 0, t = 0;
    SolveInPlaneBasis(Point3(uv[1].x - uv[0].x, uv[1].y - uv[0].y, 0), Point3(uv[2].x - uv[0].x, uv[2].y - uv[0].y, 0),
                      Point3(p.x - uv[0].x, p.y - uv[0].y, 0), s, t);
    const MStlPoint& p0 = *triangle.points[0];
    const MStlPoint& p1 = *triangle.points[1];
    const MStlPoint& p2 = *triangle.points[2];
    auto at = [&](double c0, double c1, double c2) {
        return static_cast<int32_t>(c0 + s * (c1 - c0) + t * (c2 - c0));
    };
    return MMPoint3d<int32_t>(at(p0.x, p1.x, p2.x), at(p0.y, p1.y, p2.y), at(p0.z, p1.z, p2.z));
}

int FindExitEdge(std::vector<int>& touched, Point2& crossing, const Point2& from, const Point2& to,
                 const Point2 triangle[3], bool atCorner)
{
    touched.clear();
    const Point2 entry = crossing;
    for (int k = 0; k < 3; ++k) {
        const Point2& e0 = triangle[k];
        const Point2& e1 = triangle[(k + 1) % 3];
        Point2 x;
        if (!IntersectLines2d(from, to, e0, e1, x) || !IsInBoundingBox2d(x, from, to) || !IsInBoundingBox2d(x, e0, e1))
            continue;
        // Having come in through an edge, the run meets that edge again at the old crossing;
        // taking it would lead straight back.
        if (!atCorner && std::hypot(x.x - entry.x, x.y - entry.y) < kTolerance) {
            touched.push_back(k);
            continue;
        }
        crossing = x;
        return k;
    }
    // Through a vertex the crossing stays that vertex.
    crossing = entry;
    return -1;
}

namespace {

bool SamePoint(const MStlPoint* a, const MStlPoint* b)
{
    // Coordinates are compared, not addresses, so an edge matches even where two triangles hold
    // separate point objects.
    return a->x == b->x && a->y == b->y && a->z == b->z;
}

bool HasEdge(const MStlTriangle& t, const MStlPoint* a, const MStlPoint* b)
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* e0 = t.points[k];
        const MStlPoint* e1 = t.points[(k + 1) % 3];
        if ((SamePoint(e0, a) && SamePoint(e1, b)) || (SamePoint(e0, b) && SamePoint(e1, a)))
            return true;
    }
    return false;
}

} // namespace

int ChooseVertexExitEdge(const std::vector<int>& touched, const MStlTriangle& current, const MStlTriangle& previous)
{
    if (touched.size() != 2 || touched[0] == touched[1])
        return -1;
    const int first = touched[0];
    return HasEdge(previous, current.points[first], current.points[(first + 1) % 3]) ? touched[1] : first;
}

bool RectangleWalk::Run(const MStlTriangle* start, const Point2 corners[4], int firstCorner) const
{
    if (!start)
        return false;
    const MStlTriangle* current = start;
    const MStlTriangle* previous = start;
    Point2 tri[3];
    picture(*current, tri);
    Point2 target = corners[firstCorner % 4];
    Point2 from;
    Point2 crossing(0, 0);
    int reached = 0;
    bool atCorner = false;
    std::vector<int> touched;
    // (triangle, side) pairs entered: the same pair twice means the run goes round in circles.
    std::set<std::pair<const MStlTriangle*, int>> entered{{start, 0}};
    for (;;) {
        // A loop, since one triangle may hold several corners, even all of them. With firstCorner
        // 2 and five visits the targets run 2, 3, 0, 1, 2.
        while (IsPointInTriangle2d(tri[0], tri[1], tri[2], target)) {
            if (visit)
                visit(*current, target, tri);
            if (++reached == cornerVisits)
                return true;
            from = target;
            target = corners[(firstCorner + reached) % 4];
            // The crossing still belongs to the previous side, so it must not be used to recognise
            // the way in.
            atCorner = true;
        }
        int edge = FindExitEdge(touched, crossing, from, target, tri, atCorner);
        if (edge < 0)
            edge = ChooseVertexExitEdge(touched, *current, *previous);
        if (edge < 0)
            return false;
        if (visit)
            visit(*current, crossing, tri);
        const MStlTriangle* next = neighbour(*current, edge);
        // The side number is part of the key, so a triangle may be entered again while following a
        // later side.
        if (!next || !entered.insert({next, reached}).second)
            return false;
        previous = current;
        current = next;
        picture(*current, tri);
        atCorner = false;
    }
}

} // namespace LabelPlanning
