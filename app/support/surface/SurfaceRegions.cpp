/*
 * Builds and caches four planar regions of a support surface, each with its own valid flag. Region
 * 0 is the outline taken back through the angulation and moved in slightly, and region 1 is the
 * strip along walls, made by BuildWallStrip from the border itself. Regions 2 and 3 are region 0,
 * plain or offset by typeOffset, minus region 1, so rebuilding either source marks both stale. The
 * free functions do the work by turning contour layers into integer borders, operating on those
 * and converting back.
 */
#include "support/surface/SurfaceRegions.h"

#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/ContourSimplification.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/M2dOffsetter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/surface/SupportGrowBorder.h"
#include "support/surface/SurfaceGeometry.h"

namespace {

// d millimetres as the truncated unit times d.
int32_t Millimetres(double d)
{
    // Both the unit and the product are truncated: a unit of 2540.7 would give 25 for 0.01. A unit
    // below 1000 makes 0.001 mm come out as 0.
    return int32_t(std::trunc(std::trunc(StdBase::MInternalUnits::Get()) * d));
}

// Strict on both sides: an edge that merely ends at the top is no crossing, so its end is not
// doubled and the two heights always differ where RingOf divides by their difference.
bool Crosses(double z0, double z1, double top)
{
    return (z0 < top && z1 > top) || (z0 > top && z1 < top);
}

struct RingPoint {
    int32_t x, y;
    int32_t edge; // the border edge (from point `edge` to the next) this point starts
};

// The border contour's points back in the untransformed frame, with the top crossings.
std::vector<RingPoint> RingOf(const MStlBorderContour& c, const AngledTransformation* a)
{
    std::vector<RingPoint> out;
    const bool angled = a && a->Active;
    std::vector<const MStlBorderPoint*> pts;
    pts.reserve(c.pointCount);
    const MStlBorderPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = MStlBorderContour::Next(p))
        pts.push_back(p);
    const auto z = [](const MStlBorderPoint* x) { return x->data.point ? double(x->data.point->z) : 0.0; };
    const auto back = [&](double x, double y, double h) {
        if (!angled)
            return RingPoint{SupportTruncate(x), SupportTruncate(y), 0};
        return RingPoint{SupportTruncate(UnshiftX(x, h, *a)), SupportTruncate(UnshiftY(y, h, *a)), 0};
    };
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const MStlBorderPoint* u = pts[i];
        const MStlBorderPoint* v = pts[(i + 1) % n];
        RingPoint r = back(u->x, u->y, z(u));
        r.edge = int32_t(i);
        out.push_back(r);
        if (angled && (c.closed || i + 1 < n) && Crosses(z(u), z(v), a->Top)) {
            // Share of the edge below or above the top before it is reached: heights 2 and 6 with
            // the top at 5 give 0.75.
            const double t = (a->Top - z(u)) / (z(v) - z(u));
            RingPoint m = back(u->x + t * (v->x - u->x), u->y + t * (v->y - u->y), a->Top);
            // The added point keeps the index of the edge it splits, so both halves later get that
            // edge's wall distance.
            m.edge = int32_t(i);
            out.push_back(m);
        }
    }
    return out;
}

// Open contours get 7 in both flags. Closed ones get 1 when the trapezoid sum is positive, which
// means clockwise, and 0 otherwise, a sum of 0 included.
void SetLayerFlags(CONTOUR* c)
{
    if (!c->closed) {
        c->outer = c->clockwise = 7;
        return;
    }
    double sum = 0;
    for (int32_t i = 0; i < c->count; ++i) {
        const CONTOUR_POINT& a = c->points[i];
        const CONTOUR_POINT& b = c->points[(i + 1) % c->count];
        sum += (double(b.x) - a.x) * (double(a.y) + b.y);
    }
    c->outer = c->clockwise = sum > 0 ? 1 : 0;
}

void Finish(CONTOUR_LAYER& layer)
{
    RemoveStraightPoints(&layer);
    SimplifyContours(Millimetres(0.001), &layer);
    // Bounds come last because the steps before can remove points.
    UpdateContourLayerBounds(&layer);
}

void OffsetBorderInto(MIntBorder& border, int32_t distance, CONTOUR_LAYER& target)
{
    M2dOffsetter offsetter;
    offsetter.SetInputContours(border);
    offsetter.Offset(distance);
    BorderToContourLayer(offsetter.result, &target);
}

// One more than the number of triangles, so the limit handed to WallDistance grows with the mesh;
// a surface without owner or mesh gets 1.
uint32_t StepCap(const MSupportSurface& s)
{
    const MStlBase* mesh = s.owner ? s.owner->mesh : nullptr;
    return mesh ? mesh->CountTriangles() + 1 : 1;
}

} // namespace

void AppendBorderContours(const MStlBorder& border, CONTOUR_LAYER& layer, const AngledTransformation* angled)
{
    for (const MStlBorderContour* c = border.head; c; c = c->next) {
        const std::vector<RingPoint> ring = RingOf(*c, angled);
        // Each contour is converted in a layer of its own, so the flags below are set on its
        // result alone and not on what the target layer already holds.
        CONTOUR_LAYER one;
        InitContourLayer(&one);
        MIntBorder b;
        MIntBorderContour* bc = b.AddContour();
        bc->closed = c->closed;
        for (const RingPoint& r : ring)
            bc->AddPoint(nullptr, r.x, r.y);
        BorderToContourLayer(b, &one);
        for (CONTOUR* x = one.head; x; x = x->next) {
            x->closed = c->closed ? 1 : 0;
            SetLayerFlags(x);
        }
        MoveContours(&one, &layer);
    }
    UpdateContourLayerBounds(&layer);
}

void CleanContourLayer(CONTOUR_LAYER& layer)
{
    MIntBorder border;
    ContourLayerToBorder(border, &layer);
    const CONTOUR* c = layer.head;
    // The two lists are walked in step, so this relies on the conversion keeping the order of
    // contours. A contour flagged 1 whose area is negative is reversed.
    for (MIntBorderContour* bc = border.head; bc && c; bc = bc->next, c = c->next)
        if (bc->closed && ((c->outer == 1) != (bc->GetArea() > 0)))
            bc->Reverse();
    OrientBorderByNesting(border);
    UniteBorder(border);
    // Nesting is settled again because uniting can leave different contours from those oriented
    // before.
    OrientBorderByNesting(border);
    BorderToContourLayer(border, &layer);
}

// The source is copied to a border before the target is written, which is what lets both be the
// same layer. With clean set, the source itself is changed too.
void OffsetRegionLayer(CONTOUR_LAYER& source, CONTOUR_LAYER& target, int32_t distance, bool clean)
{
    if (clean)
        CleanContourLayer(source);
    MIntBorder border;
    ContourLayerToBorder(border, &source);
    OffsetBorderInto(border, distance, target);
    Finish(target);
}

void CombineContourLayers(CONTOUR_LAYER& a, char op, const CONTOUR_LAYER& b, CombineOptions options)
{
    MIntBorder ba, bb, out;
    ContourLayerToBorder(ba, &a);
    ContourLayerToBorder(bb, &b);
    BorderOperationOptions o;
    o.keepTouching = options.keepTouching;
    switch (op) {
    case '+':
        UniteBorders(ba, bb, out, &o);
        break;
    case '-':
        SubtractBorders(ba, bb, out, &o);
        break;
    case '^':
        IntersectBorders(ba, bb, out, &o);
        break;
    case 'T':
    case 't':
        // Clipping leaves its result in b's border copy, which then replaces a. This path returns
        // early, so neither option has an effect on it.
        ClipPolylines(ba, bb, op == 't');
        BorderToContourLayer(bb, &a);
        return;
    default:
        return;
    }
    if (options.orient)
        OrientBorderByNesting(out);
    BorderToContourLayer(out, &a);
}

double ContourLength(const CONTOUR& c)
{
    double sum = 0;
    if (!c.points)
        return 0;
    // The closing edge counts only for a closed contour. With no points the loop does not run, so
    // the modulo never sees a count of 0.
    const int32_t edges = c.closed ? c.count : c.count - 1;
    for (int32_t i = 0; i < edges; ++i) {
        const CONTOUR_POINT& a = c.points[i];
        const CONTOUR_POINT& b = c.points[(i + 1) % c.count];
        sum += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
    return sum;
}

// Unlike ContourLength, this does not look at the closed flag: the edge from the last point back
// to the first is measured for open contours as well.
double BorderLength(const MIntBorder& border)
{
    double sum = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            sum += std::hypot(double(q->x) - p->x, double(q->y) - p->y);
        }
    }
    return sum;
}

double BorderArea(const MIntBorder& border)
{
    return border.GetArea();
}

// ---------------------------------------------------------------- the surface's regions

void MSupportSurface::GetRegion(int kind)
{
    if (!IsGrownByAngle(supportType) || kind < 0 || kind > 3 || regions[kind].valid)
        return;
    CONTOUR_LAYER& layer = regions[kind].contours.layer;
    switch (kind) {
    case 0: {
        ClearContourLayer(&layer);
        if (!trianglesAsIndices()) {
            EnsureBorder();
            RefreshBorderCoordinates();
        }
        AppendBorderContours(border, layer, &angulation);
        MIntBorder b;
        ContourLayerToBorder(b, &layer);
        UniteBorder(b);
        OrientBorderByNesting(b);
        // Positive, so a clockwise outline shrinks by 0.01 mm. That is more than the 0.001 mm by
        // which BuildWallStrip moves its outer rim out.
        OffsetBorderInto(b, Millimetres(0.01), layer);
        Finish(layer);
        // Run once more because the simplification inside Finish comes after its own removal of
        // straight points.
        RemoveStraightPoints(&layer);
        UpdateContourLayerBounds(&layer);
        regions[0].valid = true;
        // Region 1 keeps its flag, since it is made from the border and not from this region.
        regions[2].valid = regions[3].valid = false;
        return;
    }
    case 1:
        BuildWallStrip();
        return;
    case 2:
    case 3: {
        // Both sources must be ready first: building either one clears the flags of regions 2 and
        // 3, so this region is marked valid only at the end. Sources that are already valid cost
        // nothing.
        GetRegion(0);
        GetRegion(1);
        if (kind == 2) {
            CopyContourLayer(&layer, &regions[0].contours.layer);
        } else {
            MIntBorder b;
            ContourLayerToBorder(b, &regions[0].contours.layer);
            OrientBorderByNesting(b);
            // Only the outline is offset by typeOffset; the wall strip subtracted below is the
            // same one region 2 uses.
            OffsetBorderInto(b, typeOffset, layer);
        }
        CombineContourLayers(layer, '-', regions[1].contours.layer);
        Finish(layer);
        regions[kind].valid = true;
        return;
    }
    default:
        return;
    }
}

void MSupportSurface::SetTypeOffset(int32_t offset)
{
    if (offset == typeOffset)
        return;
    typeOffset = offset;
    // No other region reads typeOffset, so the rest of the cache stays usable.
    regions[3].valid = false;
}

// Makes two copies of each ring, one carrying a distance per point and one plain, and subtracts
// the shrunken first from the slightly grown second. Distances belong to edges and are stored at
// the edge's starting point.
void MSupportSurface::BuildWallStrip()
{
    CONTOUR_LAYER& strip = regions[1].contours.layer;
    ClearContourLayer(&strip);
    if (!trianglesAsIndices())
        EnsureBorder();
    const int32_t limit = parameters.surfaceOffset.NoSupportOffsetTreshold;
    const int32_t sliver = Millimetres(0.001);
    const uint32_t cap = StepCap(*this);
    MStlFansForWalk fans(owner ? owner->mesh : nullptr);
    MIntBorder inner, outer;
    for (const MStlBorderContour* c = border.head; c; c = c->next) {
        if (c->pointCount < 3)
            continue;
        std::vector<const MStlBorderPoint*> pts;
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            pts.push_back(p);
        // Wall distance per border edge, as the offset of the band in front of it.
        std::vector<int32_t> edgeDistance(pts.size(), 0);
        for (size_t i = 0; i < pts.size(); ++i) {
            WallEdge e;
            e.start = pts[i]->data.point;
            e.end = pts[(i + 1) % pts.size()]->data.point;
            const int32_t E = trianglesAsIndices() ? 0 : WallDistance(e, limit, cap);
            // No wall gives 0; otherwise the band is one and a half times the wall distance,
            // capped at wallOffset. With a cap of 200, a distance of 100 gives 150 and one of 200
            // gives 200.
            edgeDistance[i] = E < 1 ? 0 : std::min(wallOffset, SupportTruncate(1.5 * E));
        }
        const std::vector<RingPoint> ring = RingOf(*c, &angulation);
        std::vector<int32_t> d(ring.size());
        for (size_t i = 0; i < ring.size(); ++i)
            d[i] = std::max(0, edgeDistance[size_t(ring[i].edge)]);
        // Wall stretches shorter than a fifth of the wall offset do not count.
        size_t zero = ring.size();
        // Starting from a free edge keeps a stretch that passes the end of the array in one piece.
        // If no edge is free, the whole contour is wall and no length is tested.
        for (size_t i = 0; i < ring.size(); ++i)
            if (d[i] == 0) {
                zero = i;
                break;
            }
        if (zero < ring.size()) {
            const int32_t shortest = wallOffset / 5;
            const size_t n = ring.size();
            // k = n is the free starting edge again, so every stretch ends there at the latest.
            // For distances 5, 0, 5, 5 the start is index 1 and the single stretch covers indices
            // 2, 3 and 0.
            for (size_t k = 1; k <= n;) {
                const size_t i = (zero + k) % n;
                if (d[i] == 0) {
                    ++k;
                    continue;
                }
                size_t run = 0;
                while (k + run <= n && d[(zero + k + run) % n] != 0)
                    ++run;
                double length = 0;
                for (size_t j = 0; j < run; ++j) {
                    const RingPoint& a = ring[(zero + k + j) % n];
                    const RingPoint& b = ring[(zero + k + j + 1) % n];
                    length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                }
                // With a wallOffset of 200 the limit is 40, so a stretch of 39 is turned back into
                // free border.
                if (length < double(shortest))
                    for (size_t j = 0; j < run; ++j)
                        d[(zero + k + j) % n] = 0;
                k += run;
            }
        }
        MIntBorderContour* a = inner.AddContour();
        MIntBorderContour* b = outer.AddContour();
        a->closed = b->closed = 1;
        for (size_t i = 0; i < ring.size(); ++i) {
            // The pointer slot holds the distance as a plain integer and must not be followed as
            // an address.
            a->AddPoint(reinterpret_cast<void*>(intptr_t(d[i])), ring[i].x, ring[i].y);
            b->AddPoint(nullptr, ring[i].x, ring[i].y);
        }
    }
    if (inner.head) {
        // The band lies between the border moved out by the sliver and the border moved in
        // by each edge's own distance.
        M2dOffsetter in;
        in.SetInputContours(inner);
        in.perPointDistance = true;
        in.Offset(0);
        CONTOUR_LAYER shrunk, grown;
        InitContourLayer(&shrunk);
        InitContourLayer(&grown);
        BorderToContourLayer(in.result, &shrunk);
        // Negative moves the outline outward. Along free edges the band is then just this sliver,
        // which lies outside region 0 and takes nothing from it.
        OffsetBorderInto(outer, -sliver, grown);
        CombineContourLayers(grown, '-', shrunk);
        MoveContours(&grown, &strip);
        ClearContourLayer(&shrunk);
        ClearContourLayer(&grown);
    }
    UpdateContourLayerBounds(&strip);
    // Also valid when no contour qualified; the strip is then empty.
    regions[1].valid = true;
    regions[2].valid = regions[3].valid = false;
}

// Adds up the planar length of the edges with a positive wall distance. Short stretches count
// here, unlike in BuildWallStrip. As a side effect it can move the contours' heads, so point
// indices taken earlier no longer match.
float MSupportSurface::WallBorderLength()
{
    EnsureBorder();
    const int32_t limit = parameters.surfaceOffset.NoSupportOffsetTreshold;
    const uint32_t cap = StepCap(*this);
    MStlFansForWalk fans(owner ? owner->mesh : nullptr);
    double total = 0;
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        MStlBorderPoint* firstFree = nullptr;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p)) {
            MStlBorderPoint* q = MStlBorderContour::Next(p);
            WallEdge e;
            e.start = p->data.point;
            e.end = q->data.point;
            if (WallDistance(e, limit, cap) > 0)
                total += std::hypot(q->x - p->x, q->y - p->y);
            else if (!firstFree)
                firstFree = p;
        }
        // The contour now begins at a free edge, so no wall stretch is split by its head. This
        // waits until the loop is done and changes nothing when every edge is wall.
        if (firstFree)
            c->head = firstFree;
    }
    return float(total);
}
