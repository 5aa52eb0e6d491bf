/*
 * Decides which triangles a support surface may take by the tilt of their normals, and measures
 * how deep the surface is in front of a border edge. For re-selection, Shrink first clears the
 * marks of triangles that are too steep, and the growth then takes neighbours through CanTake and
 * FindCandidate; both passes share the marks in the triangle's scratch byte and the same
 * threshold. CopyStlBorder carries a border into the grower and back. WallDistance stands apart
 * from this: it runs WallProbe at several places along one edge, and each probe walks the mesh
 * triangle by triangle along a line square to that edge.
 */
#include "support/surface/SupportGrowBorder.h"

#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/surface/SurfaceGeometry.h"

MSupportGrowBorder::MSupportGrowBorder(MStlBase* mesh)
{
    SetMesh(mesh);
    SetTestMode(TEST_TURN_AND_CROSSING);
    SetSweepMode(true);
}

bool MSupportGrowBorder::Qualifies(const MStlTriangle* t, float threshold)
{
    // The stored normal need not have unit length. The default threshold is the cosine of 150
    // degrees, so a face tilted up to 30 degrees from facing straight down qualifies. A zero
    // normal counts as z 0 and fails any negative threshold.
    const double len = std::sqrt(double(t->normal[0]) * t->normal[0] + double(t->normal[1]) * t->normal[1] +
                                 double(t->normal[2]) * t->normal[2]);
    const double nz = len > 0 ? t->normal[2] / len : 0.0;
    return float(nz) <= threshold;
}

bool MSupportGrowBorder::CanTake(MStlTriangle* t)
{
    // Another surface's triangle holds 100 in the scratch byte, which also reads as taken.
    if (t->attributes[3] == MARK_OTHER_SURFACE || !Qualifies(t, threshold))
        return false;
    return MStlGrowBorderWithIntersectionTest::CanTake(t);
}

bool MSupportGrowBorder::FindCandidate()
{
    if (!MStlGrowBorder::FindCandidate())
        return false;
    Point* p = m_currentPoint;
    Point* q = Contour::Next(p);
    bool crosses = false;
    // Only the edges that the step would add to the border are tested: two through the third
    // point, or the single one that closes the gap when q or p drops out. Other cases add no test
    // and pass.
    switch (m_case) {
    case CASE_NEW_POINT:
    case CASE_SPLIT:
    case CASE_MERGE:
        crosses = SegmentCrossesBorder(p->data.point, m_thirdPoint) || SegmentCrossesBorder(m_thirdPoint, q->data.point);
        break;
    case CASE_REMOVE_NEXT:
        crosses = SegmentCrossesBorder(p->data.point, Contour::Next(q)->data.point);
        break;
    case CASE_REMOVE_START:
        crosses = SegmentCrossesBorder(Contour::Previous(p)->data.point, q->data.point);
        break;
    default:
        break;
    }
    if (crosses)
        m_case = CASE_REFUSED;
    return !crosses;
}

// Only the marks change here; the caller has to rebuild its triangle list from them.
void MSupportGrowBorder::Shrink(const std::vector<MStlTriangle*>& selection)
{
    // Every selected triangle that does not qualify leaves, also inside the selection: a
    // peel from the border alone keeps islands of triangles that miss the angle by a
    // rounding step, enclosed by ones that meet it.
    for (MStlTriangle* t : selection)
        if (t->attributes[3] == MARK_SELECTED && !Qualifies(t, threshold))
            t->attributes[3] = MARK_FREE;
}

void CopyStlBorder(MStlBorder& target, const MStlBorder& source)
{
    // Emptying the target first would destroy the source if they were the same border.
    if (&target == &source)
        return;
    target.DeleteAllContours();
    for (const MStlBorderContour* c = source.head; c; c = c->next) {
        MStlBorderContour* copy = target.AddContour();
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            MStlBorderPoint* q = copy->AddPoint(p->data, p->x, p->y);
            q->data.spare = 0;
        }
    }
}

// ---------------------------------------------------------------- wall distance

namespace {

double Hundredth()
{
    return std::trunc(StdBase::MInternalUnits::Get()) * 0.01;
}

bool OnSurface(const MStlTriangle* t)
{
    return t && (t->attributes[1] & SUPPORT_FLAG_SURFACE);
}

} // namespace

int32_t WallProbe(WallEdge& e, int32_t limit, float f, uint32_t maxSteps)
{
    MStlPoint* Q = e.end;
    MStlPoint* P = e.start;
    if (!Q || !P)
        return 0;
    // The fraction runs from Q at 0 to P at 1. The direction is the edge turned by a quarter in
    // plan, so it has the edge's plan length, and a line parameter times that length is a
    // distance.
    e.originX = int32_t(std::trunc(Q->x + double(f) * (double(P->x) - Q->x)));
    e.originY = int32_t(std::trunc(Q->y + double(f) * (double(P->y) - Q->y)));
    e.dirX = Q->y - P->y;
    e.dirY = P->x - Q->x;
    e.length = std::sqrt(float(e.dirX) * float(e.dirX) + float(e.dirY) * float(e.dirY));
    const SideLine line{double(e.originX), double(e.originY), double(e.dirX), double(e.dirY)};
    const auto side = [&](const MStlPoint* x) { return PointSide(line, x->x, x->y); };
    // An edge that is vertical has no plan length. On a very short edge the truncated origin can
    // leave both ends on one side of the line, which then does not cross the edge.
    if (e.length == 0.0f || side(Q) == side(P))
        return 0;
    const double hundredth = Hundredth();
    const LineCrossing first = LineMeshEdgeCrossing(line, Q, P);
    const double z0 = first.z;

    EdgeTriangleResult inner = EdgeTriangle(Q, P);
    if (!inner.triangle || !OnSurface(inner.triangle))
        return 0;
    {
        // The line's way out of the inner triangle must lead somewhere.
        MStlPoint* a = Q;
        MStlPoint* b = P;
        if (!StepAcross(line, a, b, inner.third) || LineMeshEdgeCrossing(line, a, b).t == 0.0)
            return 0;
    }

    // Beyond the edge: does the part fall away?
    const double tan10 = std::tan(10.0 * M_PI / 180.0);
    // The walk gives up when the part rises again by more than the tolerance above its lowest
    // point so far. It succeeds once a crossing lies more than limit below the edge, or when the
    // mesh ends. With z0 1000 and limit 200, a crossing below 800 is enough.
    double zmin = z0;
    MStlPoint* a = Q;
    MStlPoint* b = P;
    EdgeTriangleResult n = EdgeTriangle(P, Q);
    for (uint32_t steps = 0; n.triangle; ++steps) {
        if (steps >= maxSteps)
            return 0; // came round without deciding
        if (!StepAcross(line, a, b, n.third))
            break;
        const LineCrossing x = LineMeshEdgeCrossing(line, a, b);
        zmin = std::min(zmin, x.z);
        if (x.z > zmin + hundredth)
            return 0;
        if (x.z < z0 - limit)
            break;
        // The parameter is negative beyond the edge, so the allowed height sinks by 10 degrees:
        // 1000 away, the part must lie about 176 lower, less the tolerance.
        if (x.z >= z0 + hundredth + x.t * e.length * tan10)
            return 0;
        if (a == Q && b == P)
            return 0;
        n = EdgeTriangle(b, a);
    }

    // Depth of the surface in front of the edge.
    LineCrossing last = LineMeshEdgeCrossing(line, Q, P);
    a = Q;
    b = P;
    n = EdgeTriangle(Q, P);
    for (uint32_t steps = 0; n.triangle && OnSurface(n.triangle); ++steps) {
        if (steps >= maxSteps)
            return 0;
        if (!StepAcross(line, a, b, n.third))
            break;
        if (a == Q && b == P)
            return 0;
        last = LineMeshEdgeCrossing(line, a, b);
        n = EdgeTriangle(a, b);
    }
    const int32_t r = int32_t(std::trunc(double(e.length) * last.t));
    return r > 0 ? r : 0;
}

int32_t WallDistance(WallEdge& e, int32_t limit, uint32_t maxSteps)
{
    int32_t r = WallProbe(e, limit, 0.5f, maxSteps);
    // A middle probe that finds no wall, or a depth of at least half the edge, settles it. For an
    // edge of 200, a depth of 60 leads to the other four probes and the largest result counts. The
    // edge then holds the origin of the last probe.
    if (r <= 0 || double(r) >= 0.5 * e.length)
        return r;
    for (float f : {0.05f, 0.25f, 0.75f, 0.95f})
        r = std::max(r, WallProbe(e, limit, f, maxSteps));
    return r;
}
