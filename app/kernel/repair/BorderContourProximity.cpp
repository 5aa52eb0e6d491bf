/*
 * Measures how far a point lies from the edges of border rings and ring sections, and picks the
 * nearest edge, contour or section. PointSegmentDistance does the geometry; the two walks pass
 * their edges through ConsiderEdge into a NearestBorderEdge, which keeps the best one so far.
 * SectionHolding finds the run of edges with one owner around a node, and FindNearestSection steps
 * from run to run with it. The walks do not reset the record they are given, so one record carried
 * over several rings ends with the nearest edge of them all.
 */
#include "kernel/repair/holes/BorderContourProximity.h"

#include <cmath>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

namespace {

constexpr double kShortSegment = 1.0 / (1 << 26);
constexpr double kTiny = 1.0 / double(1ull << 52);

void PositionOf(const MStlBorderPoint* node, double out[3])
{
    const MStlPoint* p = node->data.point;
    out[0] = p->x;
    out[1] = p->y;
    out[2] = p->z;
}

// Of equally near edges the first one met stays, as the comparison is strict. The null test has to
// come first because PositionOf reads the points unchecked.
void ConsiderEdge(NearestBorderEdge& nearest, MStlBorderPoint* from, MStlBorderPoint* to)
{
    if (!from->data.point || !to->data.point)
        return;
    double s[3], e[3];
    PositionOf(from, s);
    PositionOf(to, e);
    const double d = PointSegmentDistance(nearest.point, s, e);
    if (d < nearest.distance) {
        nearest.distance = d;
        nearest.from = from;
        nearest.to = to;
    }
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double RingDistance(MStlBorderContour* c, const double p[3])
{
    NearestBorderEdge nearest;
    for (int k = 0; k < 3; ++k)
        nearest.point[k] = p[k];
    NearestEdgeOfRing(nearest, c->head);
    return nearest.distance;
}

double RangeDistance(const BorderSectionRange& r, const double p[3])
{
    NearestBorderEdge nearest;
    for (int k = 0; k < 3; ++k)
        nearest.point[k] = p[k];
    NearestEdgeOfRange(nearest, r);
    return nearest.distance;
}

} // namespace

// The triple product (b-a) x (c-a) . (d-a): positive when d lies on the side the cross product
// points to, near 0 when the four points are coplanar. For a at the origin and b, c, d one unit
// along X, Y and Z it is 1. The three terms are rounded to float before they are added, so small
// results carry that rounding.
float OrientationDeterminant(const double a[3], const double b[3], const double c[3], const double d[3])
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float x = float(n[0] * w[0]);
    const float y = float(n[1] * w[1]);
    const float z = float(n[2] * w[2]);
    return x + y + z;
}

double PointSegmentDistance(const double p[3], const double s[3], const double e[3])
{
    const double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    const double ps[3] = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
    const double t = Length(d);
    // Without this the projection below would divide by a length of almost nothing; either end
    // serves as the nearest point.
    if (t < kShortSegment)
        return Length(ps);
    // The length of the projection onto the segment, measured from s. For s = (0,0,0), e =
    // (10,0,0) and p = (3,4,0) it is 3, the same measure from e is 7, and q = 25 - 9 = 16 gives
    // the distance 4.
    const double u = (d[0] * ps[0] + d[1] * ps[1] + d[2] * ps[2]) / t;
    if (u < kTiny)
        return Length(ps);
    const double pe[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    if (-(d[0] * pe[0] + d[1] * pe[1] + d[2] * pe[2]) / t < kTiny)
        return Length(pe);
    // Pythagoras on the foot of the perpendicular. For a point on the line, rounding can push q
    // slightly below 0, which the square root must not see.
    const double q = ps[0] * ps[0] + ps[1] * ps[1] + ps[2] * ps[2] - u * u;
    return q < kTiny ? 0.0 : std::sqrt(q);
}

void NearestEdgeOfRing(NearestBorderEdge& nearest, MStlBorderPoint* first)
{
    if (!first)
        return;
    MStlBorderPoint* node = first;
    do {
        MStlBorderPoint* next = MStlBorderContour::Next(node);
        ConsiderEdge(nearest, node, next);
        node = next;
    } while (node && node != first);
}

void NearestEdgeOfRange(NearestBorderEdge& nearest, const BorderSectionRange& range)
{
    MStlBorderPoint* node = range.start;
    if (!node)
        return;
    // A ring is walked at most once, whatever the range says.
    const MStlBorderPoint* origin = node;
    do {
        MStlBorderPoint* next = MStlBorderContour::Next(node);
        // The walk stops before the edge that leads into range.end, so that edge is not measured.
        // When endWrapped is not set, the end is ignored and the whole ring is walked.
        if (next == range.end && range.endWrapped)
            return;
        ConsiderEdge(nearest, node, next);
        node = next;
    } while (node != origin);
}

bool ContourDistanceGreater(MStlBorderContour* a, MStlBorderContour* b, const double p[3])
{
    return RingDistance(a, p) > RingDistance(b, p);
}

bool SectionDistanceGreater(const BorderSectionRange& a, const BorderSectionRange& b, const double p[3])
{
    return RangeDistance(a, p) > RangeDistance(b, p);
}

// The end contour is excluded; an empty range gives back first itself, unmeasured.
MStlBorderContour* FindNearestContour(MStlBorderContour* first, MStlBorderContour* end, const double p[3])
{
    // Each contour's distance is taken once; a later contour wins only when strictly nearer.
    MStlBorderContour* best = first;
    if (!first || first == end)
        return first;
    double bestDistance = RingDistance(first, p);
    for (MStlBorderContour* c = first->next; c && c != end; c = c->next) {
        const double d = RingDistance(c, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// The owner of a node stands for the edge that leaves it. With owners A A A B B B on nodes 0 to 5
// and node 1 given, start is 0, the next run begins at 3 and end is 4, so that the range walk
// measures the edges 0-1, 1-2 and 2-3.
BorderSectionRange SectionHolding(const MStlBorderContour& contour, MStlBorderPoint* node,
                                  const BorderEdgeOwner& owner)
{
    BorderSectionRange range;
    if (!node || contour.pointCount == 0)
        return range;
    const uint32_t count = contour.pointCount;
    const void* own = owner(node);
    MStlBorderPoint* start = node;
    uint32_t back = 0;
    while (back < count && owner(MStlBorderContour::Previous(start)) == own) {
        start = MStlBorderContour::Previous(start);
        ++back;
    }
    if (back >= count) {
        // One owner all round.
        range.start = range.end = contour.head;
        range.endWrapped = true;
        // This flag alone tells a whole ring from a run of all edges but one, whose end also
        // equals its start.
        range.flags[0] = 1;
        return range;
    }
    MStlBorderPoint* nextRun = MStlBorderContour::Next(start);
    for (uint32_t k = 1; k < count && owner(nextRun) == own; ++k)
        nextRun = MStlBorderContour::Next(nextRun);
    range.start = start;
    range.end = MStlBorderContour::Next(nextRun);
    range.endWrapped = true;
    return range;
}

BorderSectionRange FindNearestSection(const MStlBorderContour& contour, const double p[3],
                                      const BorderEdgeOwner& owner)
{
    BorderSectionRange best = SectionHolding(contour, contour.head, owner);
    if (!best.start || best.flags[0])
        return best;
    double bestDistance = RangeDistance(best, p);
    // The following sections in ring order, until the walk is back at the first.
    MStlBorderPoint* first = best.start;
    MStlBorderPoint* start = MStlBorderContour::Previous(best.end); // first node of the next run
    // A run holds at least one edge, so there are no more runs than points; the guard ends the
    // walk even if the owners never lead back to first.
    for (uint32_t guard = 0; start != first && guard < contour.pointCount; ++guard) {
        const BorderSectionRange r = SectionHolding(contour, start, owner);
        const double d = RangeDistance(r, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
        }
        start = MStlBorderContour::Previous(r.end);
    }
    return best;
}
