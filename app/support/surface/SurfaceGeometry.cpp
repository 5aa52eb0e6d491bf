/*
 * Answers small planar questions in double precision: which side of a line a point is on, where a
 * line cuts segments and contours, behind which outer contour a hole is listed, and how to undo an
 * angled shift. The crossing functions build on LineSegmentCrossing, which does not limit its
 * answer to the segment, so callers test sides or u themselves. NestHoles asks ContainingContour
 * for each hole's partner and then relinks the border's list.
 */
#include "support/surface/SurfaceGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/SupportPlane.h"

// The sign of the cross product decides: for a line from the origin along +x, the point (0, 5)
// gives 5 and side 2, while (0, 0) gives 0 and side 1.
int PointSide(const SideLine& line, double px, double py)
{
    return (py - line.y) * line.dx - (px - line.x) * line.dy > 0 ? 2 : 1;
}

SideLine LineOf(const PlaneLine& line)
{
    return SideLine{double(line.startX), double(line.startY), double(line.dirX), double(line.dirY)};
}

// Expects a and b on different sides, so a corner that is not on a's side must be on b's. On false
// both ends are left unchanged.
bool StepAcross(const SideLine& line, MStlPoint*& a, MStlPoint*& b, MStlPoint* third)
{
    const int side = PointSide(line, third->x, third->y);
    if (side != PointSide(line, a->x, a->y))
        b = third;
    else if (side == PointSide(line, b->x, b->y))
        return false;
    else
        a = third;
    return true;
}

// Contours are recognised by address, so the one asked about must be a member of the border. One
// without width in x is never crossed and gives null.
MIntBorderContour* ContainingContour(const MIntBorder& border, const MIntBorderContour& contour)
{
    if (contour.pointCount == 0)
        return nullptr;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    const MIntBorderPoint* p = contour.head;
    for (uint32_t i = 0; i < contour.pointCount; ++i, p = MIntBorderContour::Next(p)) {
        lo = std::min<int64_t>(lo, p->x);
        hi = std::max<int64_t>(hi, p->x);
    }
    const double m = double((lo + hi) / 2);
    std::multimap<double, MIntBorderContour*> crossings;
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* a = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, a = MIntBorderContour::Next(a)) {
            const MIntBorderPoint* b = MIntBorderContour::Next(a);
            const double x0 = std::min(a->x, b->x), x1 = std::max(a->x, b->x);
            // The half-open range counts a corner shared by two edges once and drops vertical
            // edges, which keeps the division below away from 0.
            if (!(m >= x0 && m < x1))
                continue;
            const double y = a->y + (m - a->x) / (double(b->x) - a->x) * (double(b->y) - a->y);
            crossings.emplace(y, c);
        }
    }
    MIntBorderContour* found = nullptr;
    // Crossings come in rising y; the last outer contour met before the asked contour's own first
    // crossing is the answer.
    for (const auto& [y, c] : crossings) {
        if (c == &contour)
            return found;
        if (c->outer)
            found = c;
    }
    return nullptr;
}

void NestHoles(MIntBorder& border)
{
    // Holes are gathered first because relinking changes the next pointers the loop follows.
    std::vector<MIntBorderContour*> holes;
    for (MIntBorderContour* c = border.head; c; c = c->next)
        if (!c->outer)
            holes.push_back(c);
    for (MIntBorderContour* hole : holes) {
        MIntBorderContour* outer = ContainingContour(border, *hole);
        if (!outer)
            continue;
        // Unlinked before outer->next is read; a hole already right behind its outer contour would
        // otherwise be linked to itself. Of two holes in one contour, the later ends up in front.
        border.UnlinkContour(hole);
        // Re-link right behind the outer contour.
        hole->previous = outer;
        hole->next = outer->next;
        if (outer->next)
            outer->next->previous = hole;
        else
            border.tail = hole;
        outer->next = hole;
        ++border.contourCount;
    }
}

EdgeTriangleResult EdgeTriangle(MStlPoint* a, MStlPoint* b)
{
    EdgeTriangleResult r;
    if (!a || !b || a == b)
        return r;
    MStlEdgeQuery query;
    query.Collect(a, b);
    if (query.Edges(0).size() != 1 || query.Edges(1).size() != 1)
        return r;
    const MStlEdgeRecord& e = query.Edges(1)[0];
    r.triangle = e.triangle;
    r.third = e.third;
    return r;
}

// The draft is applied to the distance of the given x, not of the one sought: with no shift,
// centre 0 and draft 0.01, 1010 becomes 999.9, where dividing by 1.01 would give 1000.
double UnshiftX(double x, double z, const AngledTransformation& t)
{
    const AngledOffsets o = AngledShiftAndDraft(t, z, -1);
    return x - o.shiftX - (x - t.ScaleCenter[0]) * o.draftX;
}

double UnshiftY(double y, double z, const AngledTransformation& t)
{
    const AngledOffsets o = AngledShiftAndDraft(t, z, -1);
    return y - o.shiftY - (y - t.ScaleCenter[1]) * o.draftY;
}

bool SameAngledTransformation(const AngledTransformation& a, const AngledTransformation& b)
{
    return a == b;
}

// Solved by cross products. For the line from (0, 0) along (1, 0) and the segment (2, -1) to (2,
// 3), det is -4, t is 2 and u is 0.25. A u outside 0 to 1 is still reported as found.
LineCrossing LineSegmentCrossing(const SideLine& line, double a, double b, double c, double d)
{
    // start + t * dir = (a, b) + u * ((c, d) - (a, b))
    LineCrossing r;
    const double ex = c - a, ey = d - b;
    const double det = ex * line.dy - ey * line.dx;
    if (det == 0.0)
        return r;
    const double rx = a - line.x, ry = b - line.y;
    r.t = (ex * ry - ey * rx) / det;
    r.u = (line.dx * ry - line.dy * rx) / det;
    r.found = true;
    return r;
}

LineCrossing LineEdgeCrossing(const SideLine& line, const double p[3], const double q[3])
{
    const double* a = p;
    const double* b = q;
    // With a fixed order of the ends, an edge gives the same rounded crossing whichever way round
    // it is passed.
    if (a[0] > b[0] || (a[0] == b[0] && a[1] > b[1]))
        std::swap(a, b);
    if (a[0] == b[0] && a[1] == b[1])
        return LineCrossing();
    LineCrossing r = LineSegmentCrossing(line, a[0], a[1], b[0], b[1]);
    if (r.found)
        r.z = a[2] + (b[2] - a[2]) * r.u;
    return r;
}

LineCrossing LineMeshEdgeCrossing(const SideLine& line, const MStlPoint* p, const MStlPoint* q)
{
    if (!p || !q)
        return LineCrossing();
    const double a[3] = {double(p->x), double(p->y), double(p->z)};
    const double b[3] = {double(q->x), double(q->y), double(q->z)};
    return LineEdgeCrossing(line, a, b);
}

void LineEdgeRangeCrossings(const CONTOUR& contour, int32_t first, int32_t end, std::vector<float>& out,
                            const SideLine& line)
{
    if (contour.count < 2 || !contour.points)
        return;
    const auto positive = [&](const CONTOUR_POINT& p) {
        return line.dx * (double(p.y) - line.y) - line.dy * (double(p.x) - line.x) > 0;
    };
    const int32_t edges = contour.closed ? contour.count : contour.count - 1;
    // An open contour has one edge fewer than points, so callers may pass its point count as the
    // end.
    end = std::min(end, edges);
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        const CONTOUR_POINT& a = contour.points[i];
        const CONTOUR_POINT& b = contour.points[(i + 1) % contour.count];
        // A point on the line counts as not positive, so a contour passing through heights -1, 0
        // and 1 over the line is crossed once, on its second edge.
        if (positive(a) == positive(b))
            continue;
        const LineCrossing x = LineSegmentCrossing(line, a.x, a.y, b.x, b.y);
        if (x.found)
            out.push_back(float(x.t));
    }
}

void LineContourCrossings(const CONTOUR_LAYER& layer, std::vector<float>& out, const SideLine& line)
{
    for (const CONTOUR* c = layer.head; c; c = c->next)
        LineEdgeRangeCrossings(*c, 0, c->count, out, line);
}
