/*
 * Rates one mesh triangle by a numeric code. TriangleQuality picks the measure: counts of
 * triangles on the three edges, normals or dihedral angles across them, or the triangle's size
 * against its ring; the remaining codes go to the corner-only routine. The edge and ring helpers
 * keep thread-local scratch between calls, so a callback handed to one of them must not enter that
 * helper again. MeasureReference reads no mesh and only maps codes to constants.
 */
#include "kernel/reduction/MStlTriangleQuality.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

namespace {

constexpr double kPi = 3.141592653589793;

MStlTriangle* Across(const MStlTriangle* t, int k)
{
    return t->GetNeighbourAcrossEdge(k, false);
}

// Triangles on each edge of t, t included, both ways round.
template <class F>
void ForEachEdgeCount(const MStlTriangle* t, F&& f)
{
    thread_local MStlEdgeQuery query;
    for (int k = 0; k < 3; ++k) {
        // Both directions are collected so that a triangle running the edge the same way as t
        // counts too: a border edge gives 1, an ordinary inner edge 2.
        query.collectBackward = true;
        query.Collect(t->points[k], t->points[(k + 1) % 3]);
        f(query.forward.size() + query.backward.size());
    }
}

// The smallest value over the non-degenerate triangles within `depth` steps across edges,
// t's neighbours first; above `own` when the ring is empty. t may come back through a
// neighbour's neighbour: its own value never lies below `own`.
template <class Value>
double SmallestInRing(const MStlTriangle* t, int depth, double own, Value&& value)
{
    // If the ring holds nothing measurable, this start value survives, and RingRatio, finding it
    // above own, returns 1.
    double smallest = std::nextafter(own, HUGE_VAL);
    thread_local std::vector<const MStlTriangle*> level, next;
    level.assign(1, t);
    for (int d = 0; d < depth; ++d) {
        next.clear();
        for (const MStlTriangle* u : level)
            for (int k = 0; k < 3; ++k)
                if (const MStlTriangle* n = Across(u, k); n && (d == 0 || n != t)) {
                    // Degenerate triangles stay in the walk, so the ring reaches past them, but
                    // are not measured. A triangle reached by two paths is listed twice, which
                    // cannot change a minimum; at depth 3 the last level has at most 27 entries.
                    next.push_back(n);
                    if (!n->HasCoincidentCorners())
                        smallest = std::min(smallest, value(n));
                }
        level.swap(next);
    }
    return smallest;
}

double RingRatio(double own, double smallest)
{
    // A ring of larger triangles rates 1; own 8 with a smallest value of 2 rates 0.25.
    return own > 0 && smallest < own ? smallest / own : 1.0;
}

} // namespace

double MeasureEdgeConsistency(const MStlTriangle* t)
{
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        MStlTriangle* last = nullptr;
        count += CountEdgeNeighbours(t, k, last, true) == 1;
    }
    return count / 3.0;
}

double MeasureEdgeNeighbours(const MStlTriangle* t)
{
    int count = 0;
    ForEachEdgeCount(t, [&count](size_t n) { count += n > 1; });
    return count / 3.0;
}

double MeasureEdgeManifold(const MStlTriangle* t)
{
    int count = 0;
    ForEachEdgeCount(t, [&count](size_t n) { count += n > 2; });
    return (3 - count) / 3.0;
}

double MeasureNormalAgreement(const MStlTriangle* t)
{
    double m = 1;
    for (int k = 0; k < 3; ++k)
        if (const MStlTriangle* n = Across(t, k))
            m = std::min(m, double(t->normal[0]) * n->normal[0] + double(t->normal[1]) * n->normal[1] +
                                double(t->normal[2]) * n->normal[2]);
    // Maps the worst dot product from -1..1 to 0..1, so a perpendicular neighbour gives 0.5. Edges
    // without a neighbour are skipped, and a triangle with none rates 1.
    return std::clamp(0.5 * m + 0.5, 0.0, 1.0);
}

double FanCreasePenalty(const MStlTriangle* n, const MStlTriangle* p, int code)
{
    // The sign of the angle decides whether a crease counts: pi/4 rates 0.75 under codes 22 and
    // 24, but 1 under 23.
    const double d = SignedDihedralAngle(n, p);
    switch (code) {
    case 22:
        return d > 0 ? 1 - d / kPi : 1.0;
    case 23:
        return d < 0 ? 1 + d / kPi : 1.0;
    default:
        return 1 - std::fabs(d) / kPi;
    }
}

double MeasureFanCrease(const MStlTriangle* t, int code)
{
    double r = 1, q = 1;
    for (int k = 0; k < 3; ++k) {
        const MStlTriangle* n = Across(t, k);
        if (!n)
            continue;
        const double p = FanCreasePenalty(n, t, code);
        q = std::min(q, p);
        // Around corner k: from n on, each step crosses the edge that starts at the corner.
        const MStlPoint* corner = t->points[k];
        double sum = std::fabs(SignedDihedralAngle(n, t)) / kPi, best = p, before = 0, bestAngle = 0;
        const MStlTriangle* at = n;
        // A fan that never comes back to t (its triangles disagree on their edges) ends
        // after as many steps as the corner has triangles.
        for (uint32_t steps = 0; steps <= corner->fanCount; ++steps) {
            const int c = at->CornerOf(corner);
            const MStlTriangle* next = c >= 0 ? Across(at, c) : nullptr;
            if (!next)
                break;
            const double x = std::fabs(SignedDihedralAngle(next, at)) / kPi;
            const double pn = FanCreasePenalty(next, at, code);
            if (pn < best) {
                best = pn;
                bestAngle = x;
                before = sum;
            }
            sum += x;
            at = next;
            if (at == t)
                break;
        }
        // The sharpest crease is softened by the smaller bend on either side of it in the fan.
        // Under code 24, angles of 0.1, 0.5 and 0.2 pi give best 0.5, before 0.1 and after 0.2,
        // hence 0.6. If the first crease stays the sharpest, before is 0 and nothing is added. The
        // final minimum with q stops this softening from hiding a crease on t's own edges.
        const double after = sum - before - bestAngle;
        r = std::min(r, best + std::min(after, before));
    }
    return std::clamp(std::min(r, q), 0.0, 1.0);
}

double MeasureAreaRatio(const MStlTriangle* t, int depth)
{
    const double own = t->CalculateArea();
    if (own == 0)
        return 1.0;
    return RingRatio(own, SmallestInRing(t, depth, own, [](const MStlTriangle* n) { return n->CalculateArea(); }));
}

double MeasureEdgeRatio(const MStlTriangle* t, int depth)
{
    const double own = t->GetLongestEdgeLength();
    if (own == 0)
        return 1.0;
    return RingRatio(own,
                     SmallestInRing(t, depth, own, [](const MStlTriangle* n) { return n->GetLongestEdgeLength(); }));
}

double TriangleQuality(const MStlTriangle* t, int code)
{
    switch (code) {
    case 17:
        return MeasureEdgeConsistency(t);
    case 18:
        return MeasureEdgeNeighbours(t);
    case 19:
        return MeasureNormalAgreement(t);
    case 21:
        return MeasureEdgeManifold(t);
    case 22:
    case 23:
    case 24:
        return MeasureFanCrease(t, code);
    case 26:
        return t->attributes[0] == 0 ? 1.0 : 0.0;
    case 27:
    case 28:
    case 29:
        return MeasureAreaRatio(t, code - 26);
    case 30:
    case 31:
    case 32:
        return MeasureEdgeRatio(t, code - 29);
    default: {
        double p[3][3];
        for (int k = 0; k < 3; ++k)
            p[k][0] = t->points[k]->x, p[k][1] = t->points[k]->y, p[k][2] = t->points[k]->z;
        return TriangleGeometricQuality(code, p[0], p[1], p[2]);
    }
    }
}

// False does not tell whether the outputs were written: code 11 returns false with value 1 and
// second 0, while code 18 returns false and leaves both alone.
bool MeasureReference(int code, double& value, double& second)
{
    if (code < 1 || code > 32 || code == 18 || code == 25)
        return false;
    second = 0;
    switch (code) {
    case 4:
        value = 0.8660254037844386;
        return true;
    case 5:
    case 11:
    case 12:
    case 16:
        value = 1;
        return false;
    case 9:
        value = 60;
        return true;
    case 10:
        value = 180;
        second = 60;
        return true;
    default:
        value = 1;
        return true;
    }
}
