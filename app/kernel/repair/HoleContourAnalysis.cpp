/*
 * Fits a plane to one border contour, writes each point's flattened pair into the contour itself
 * and answers its questions from those pairs. The plane and its frame come first, since
 * projection, facing test and nested search all read them; the crossing test and the area need the
 * projected pairs. The nested search projects other contours into the same frame, overwriting the
 * pairs they had, so that boxes can be compared directly. Steps called singly rather than through
 * Run need the same order.
 */
#include "kernel/repair/holes/HoleContourAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/repair/holes/NestedContourIndex.h"
#include <unordered_map>

namespace {

constexpr double kTinyLength = 1.0 / (1 << 26);

// Visits the contour's points once each, in ring order.
template <class F>
void ForEachPoint(const MStlSurfaceBorderContour* c, F&& f)
{
    MStlContourPoint* r = c->GetFirst();
    for (int32_t i = 0; r && i < c->GetCount(); ++i, r = r->next)
        f(r);
}

// Starts inverted, so the first Add sets all four sides.
struct Box2d {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // A shared side is not inside: 10..90 lies inside 0..100 on both axes, but 0..90 does not.
    // Only boxes are compared, so a contour in the notch of a concave outline counts as inside it.
    bool StrictlyInside(const Box2d& o) const
    {
        return maxX < o.maxX && maxY < o.maxY && minX > o.minX && minY > o.minY;
    }
};

Box2d BoxOf(const MStlSurfaceBorderContour* c)
{
    Box2d b;
    ForEachPoint(c, [&](MStlContourPoint* r) { b.Add(r->U(), r->V()); });
    return b;
}

int32_t ToGraphCoordinate(double v)
{
    int32_t out = 0;
    TruncateToInt32(v, out);
    return out;
}

} // namespace

// Results of steps that were not chosen keep their earlier values; on a new object facingOk is
// then false.
void HoleContourAnalysis::Run()
{
    if (!contour)
        return;
    if (flags & (TEST_SELF_INTERSECTION | TEST_FACING | COLLECT_NESTED))
        FitContourPlane();
    if (flags & (TEST_SELF_INTERSECTION | TEST_FACING))
        ProjectContour();
    if (flags & MARK_EDGE_TRIANGLES)
        MarkEdgeTriangles();
    if (flags & TEST_SELF_INTERSECTION)
        TestSelfIntersection();
    if (flags & TEST_FACING)
        TestFacing();
    if (flags & COLLECT_NESTED)
        CollectNestedContours();
}

void HoleContourAnalysis::FitContourPlane()
{
    // Starts from a new fit, so that points of an earlier run do not add to the sums.
    plane = MMPlaneFit();
    const MStlContourPoint* first = contour ? contour->GetFirst() : nullptr;
    const MStlPoint* origin = first ? first->point : nullptr;
    if (origin) {
        ForEachPoint(contour, [&](MStlContourPoint* r) {
            if (r->point)
                plane.AddPoint(double(r->point->x) - origin->x, double(r->point->y) - origin->y,
                               double(r->point->z) - origin->z);
        });
        plane.ComputePlane();
        // Moves the plane back from the first point to the mesh origin. With normal (0,0,1), a
        // first point at z = 500 and a fitted offset of 0, the offset becomes -500, and 500 - 500
        // = 0 holds for that point.
        plane.offset -= plane.normal.x * origin->x + plane.normal.y * origin->y + plane.normal.z * origin->z;
    }
    const double a = plane.normal.x, b = plane.normal.y, c = plane.normal.z;
    const double r = std::sqrt(a * a + b * b);
    if (r < kTinyLength) {
        // Normal along Z (or none): the XY frame, mirrored in Y when the normal points down
        // so that the frame stays right-handed about it.
        const double s = c < 0 ? -1.0 : 1.0;
        frameU[0] = 1, frameU[1] = 0, frameU[2] = 0;
        frameV[0] = 0, frameV[1] = s, frameV[2] = 0;
        frameN[0] = 0, frameN[1] = 0, frameN[2] = s;
        return;
    }
    // u x v gives the normal back for a unit normal: (1,0,0) has r = 1, u = (0,0,-1) and v =
    // (0,1,0). The division by r is why normals near Z are handled above.
    frameU[0] = a * c / r, frameU[1] = b * c / r, frameU[2] = -r;
    frameV[0] = -b / r, frameV[1] = a / r, frameV[2] = 0;
    frameN[0] = a, frameN[1] = b, frameN[2] = c;
}

void HoleContourAnalysis::ToPlaneFrame(const MStlPoint* p, double out[3]) const
{
    const double x = p->x, y = p->y, z = p->z;
    out[0] = frameU[0] * x + frameU[1] * y + frameU[2] * z;
    out[1] = frameV[0] * x + frameV[1] * y + frameV[2] * z;
    out[2] = frameN[0] * x + frameN[1] * y + frameN[2] * z;
}

void HoleContourAnalysis::ProjectPoints(MStlSurfaceBorderContour* c) const
{
    ForEachPoint(c, [&](MStlContourPoint* r) {
        if (!r->point)
            return;
        double q[3];
        ToPlaneFrame(r->point, q);
        // Whole units, cut towards zero: 3.7 becomes 3 and -3.7 becomes -3.
        const double u = std::trunc(q[0]), v = std::trunc(q[1]);
        // A point without a pair gets none for (0, 0), but one that has a pair must be overwritten
        // even then, or the values of an earlier projection would stay.
        if (r->parameters || u != 0.0 || v != 0.0)
            r->SetParameters(u, v);
    });
}

void HoleContourAnalysis::ProjectContour()
{
    if (contour)
        ProjectPoints(contour);
}

MStlTriangle* HoleContourAnalysis::TriangleAlong(MStlPoint* p, MStlPoint* q)
{
    if (!p || !q || !p->fan)
        return nullptr;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        const int k = t->CornerOf(p);
        // Corners wrap round: after corner 2 comes corner 0.
        if (k >= 0 && t->points[(k + 1) % 3] == q)
            return t;
    }
    return FindOtherTriangleOnEdge(p, nullptr, q);
}

void HoleContourAnalysis::MarkEdgeTriangles()
{
    const int32_t segments = contour->GetSegmentCount();
    MStlContourPoint* r = contour->GetFirst();
    for (int32_t i = 0; r && i < segments; ++i, r = r->next) {
        MStlPoint* p = r->point;
        MStlPoint* q = r->next ? r->next->point : nullptr;
        if (!p || !q)
            continue;
        MStlTriangle* t = nullptr;
        MStlPoint* third = nullptr;
        // Passes over edges with no triangle or more than one, so only open edges of the mesh are
        // marked.
        if (GetEdgeTriangles(p, q, t, third, false) != 1)
            continue;
        if (!t)
            t = TriangleAlong(p, q);
        if (!t)
            continue;
        // The contour's highlight decides the direction: highlighted marks the triangles,
        // otherwise their marks are taken away.
        if (contour->IsHighlighted())
            t->Mark();
        else
            t->Unmark();
    }
}

void HoleContourAnalysis::TestSelfIntersection()
{
    M2dBoolean graph;
    const int32_t segments = contour->GetSegmentCount();
    MStlContourPoint* r = contour->GetFirst();
    M2dGraphPoint* previous = nullptr;
    M2dGraphPoint* start = nullptr;
    for (int32_t i = 0; r && i < contour->GetCount(); ++i, r = r->next) {
        M2dGraphPoint* g = graph.AddPoint(ToGraphCoordinate(r->U()), ToGraphCoordinate(r->V()));
        if (!start)
            start = g;
        // Neighbouring points can fall on the same graph point after truncation; a line between
        // them would have no length.
        if (previous && previous != g)
            graph.AddLine(g, previous, false);
        previous = g;
    }
    // A closed contour also runs from its last point back to its first.
    if (segments == contour->GetCount() && previous && start && previous != start)
        graph.AddLine(start, previous, false);
    // The outline (0,0), (10,10), (10,0), (0,10) crosses itself at (5,5) and is reported.
    selfIntersecting = graph.CountCrossings() > 0;
}

double HoleContourAnalysis::SignedArea(const MStlSurfaceBorderContour* c)
{
    double twice = 0.0;
    ForEachPoint(c, [&](MStlContourPoint* r) {
        const MStlContourPoint* n = r->next ? r->next : c->GetFirst();
        // Trapezoids under each side, with the last point joined to the first. For (0,0), (10,0),
        // (10,10), (0,10) only the third side counts, 10 * 20 = 200, which gives an area of 100;
        // the reverse order gives -100.
        twice += (r->U() - n->U()) * (r->V() + n->V());
    });
    return 0.5 * twice;
}

void HoleContourAnalysis::TestFacing()
{
    facingOk = true;
    double n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (nl >= kTinyLength)
        n[0] /= nl, n[1] /= nl, n[2] /= nl;
    // The 2D pairs are taken in the frame about the plane normal, so the area's sign is
    // the turning sense about n.
    const double h = SignedArea(contour);
    // An outline without area has no turning sense to compare with, so it is refused.
    if (h == 0.0)
        facingOk = false;
    int count = 0;
    ForEachPoint(contour, [&](MStlContourPoint* r) {
        MStlPoint* p = r->point;
        MStlPoint* q = r->next ? r->next->point : nullptr;
        MStlTriangle* t = TriangleAlong(p, q);
        if (!t)
            return;
        double m[3] = {t->normal[0], t->normal[1], t->normal[2]};
        const double ml = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        if (ml >= kTinyLength)
            m[0] /= ml, m[1] /= ml, m[2] /= ml;
        // The turning sense is taken along the triangles' own sides: a contour traversed
        // against its triangle's side counts as turned the other way, so a border gives the
        // same answer whichever way its contour runs.
        const int k = t->CornerOf(p);
        const double along = (k >= 0 && t->points[(k + 1) % 3] == q) ? 1.0 : -1.0;
        const double u = along * (m[0] * n[0] + m[1] * n[1] + m[2] * n[2]);
        // Counts triangles that lie nearly flat (within about 26 degrees) on the inner side of the
        // outline. The rim of a flat square sheet has h > 0 and u = 1 on its four sides: 4 exceeds
        // the limit of 2 and it is refused. A hole in that sheet runs the other way, h < 0 with u
        // = 1, and counts none. Turning n round flips both signs and changes nothing.
        if ((h < 0 && u < -FACING_COSINE) || (h > 0 && u > FACING_COSINE))
            ++count;
    });
    if (count > FACING_LIMIT)
        facingOk = false;
}

void HoleContourAnalysis::CollectNestedContours()
{
    nestedContours.clear();
    nestedSet.clear();
    if (!border || !mesh)
        return;
    // A contour's box and its largest distance from the plane, once, when first met.
    struct Candidate {
        MStlSurfaceBorderContour* c;
        Box2d box;
        double distance;
    };
    const double n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
    std::unordered_map<const MStlSurfaceBorderContour*, Candidate> seen;
    auto candidateOf = [&](MStlSurfaceBorderContour* d) -> const Candidate& {
        auto found = seen.find(d);
        if (found != seen.end())
            return found->second;
        ProjectPoints(d);
        double distance = 0.0;
        ForEachPoint(d, [&](MStlContourPoint* r) {
            if (r->point)
                distance = std::max(distance, std::fabs(n[0] * r->point->x + n[1] * r->point->y +
                                                        n[2] * r->point->z + plane.offset));
        });
        return seen.emplace(d, Candidate{d, BoxOf(d), distance}).first->second;
    };
    // Needed when nesting is the only step chosen, as Run then does not project the contour.
    ProjectPoints(contour);
    std::vector<MStlSurfaceBorderContour*> near;
    // The queue grows while it is walked, so nesting spreads: from one hole the search reaches the
    // outline around it, and from that outline the other holes inside it.
    std::vector<MStlSurfaceBorderContour*> queue{contour};
    for (size_t i = 0; i < queue.size(); ++i) {
        MStlSurfaceBorderContour* c = queue[i];
        const Box2d box = BoxOf(c);
        near.clear();
        if (index) {
            index->Near(c, n, plane.offset, near);
        } else {
            for (MStlSurfaceBorderContour* d = border->GetFirst(); d; d = d->next)
                if (d != c)
                    near.push_back(d);
        }
        for (MStlSurfaceBorderContour* dc : near) {
            if (dc == contour)
                continue;
            const Candidate& d = candidateOf(dc);
            // The farthest point decides: a contour reaching 10000 units from the plane is out,
            // one reaching 9999 stays.
            if (d.distance >= NESTED_PLANE_DISTANCE)
                continue;
            if (!d.box.StrictlyInside(box) && !box.StrictlyInside(d.box))
                continue;
            // Entered only after the tests pass, so a contour that fails against one box can still
            // be taken in from another. The set also ends the search, as no contour is queued
            // twice.
            if (!nestedSet.insert(d.c).second)
                continue;
            nestedContours.push_back(d.c);
            d.c->SetHighlighted(true);
            queue.push_back(d.c);
        }
    }
}
