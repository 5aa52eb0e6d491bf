/*
 * Integrates along the border's edges to get a surface's area, length, derived ratios and centre.
 * ComputeGeometricProperties sums the edges first, reorders the contours, then derives the ratios
 * from those sums and the wall length, and ends with ComputeCentroid. Contours running opposite
 * ways contribute with opposite signs, so holes wound against their outline are subtracted.
 */
#include "support/surface/SurfaceProperties.h"

#include <cfloat>
#include <cmath>
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/surface/SurfaceRegions.h"

namespace {

// Border lines support an edge, not an area.
bool SurfaceTypeHasNoArea(int32_t type)
{
    return type == 1 || type == 2 || type == 4 || type == 6;
}

// Visits pointCount edges, the one from the last point onwards included; the contour's closed flag
// is not looked at.
template <class F>
void ForEachMeasuredEdge(const MStlBorderContour& c, F&& f)
{
    const MStlBorderPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = MStlBorderContour::Next(p)) {
        const MStlBorderPoint* q = MStlBorderContour::Next(p);
        f(*p, *q);
    }
}

void MoveContourToFront(MStlBorder& border, MStlBorderContour* c)
{
    if (border.head == c)
        return;
    border.UnlinkContour(c);
    LinkContourFirst(border, c);
}

} // namespace

void ComputeGeometricProperties(MSupportSurface& s)
{
    s.area = 0.0f;
    s.borderLength = 0.0f;
    s.EnsureBorder();
    const bool noArea = SurfaceTypeHasNoArea(s.supportType);
    MStlBorderContour* outer = nullptr;
    float largest = 0.0f;
    for (MStlBorderContour* c = s.border.head; c; c = c->next) {
        float a = 0.0f;
        ForEachMeasuredEdge(*c, [&](const MStlBorderPoint& p, const MStlBorderPoint& q) {
            const float x0 = float(p.x), y0 = float(p.y), x1 = float(q.x), y1 = float(q.y);
            // Trapezoid under the edge, positive in total for a clockwise contour: (0,0), (0,2),
            // (2,2), (2,0) sums to 4.
            a += (y0 + y1) * (x1 - x0) / 2.0f;
            s.borderLength += std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        });
        if (a > largest) {
            largest = a;
            outer = c;
        }
        if (!noArea)
            s.area += a;
    }
    // Done after the loop, which still follows the next pointers. With no positive contour the
    // order stays as it is.
    if (outer)
        MoveContourToFront(s.border, outer);
    // For a strip of 100 by 2 the area is 200 and the length 204, so the width comes out as 1.96,
    // close to the real 2.
    s.width = s.borderLength != 0.0f ? 2.0f * s.area / s.borderLength : 0.0f;
    s.slenderness = s.area != 0.0f ? s.borderLength * s.borderLength / s.area : FLT_MAX;
    s.pctSelfSupporting = s.borderLength != 0.0f ? 100.0f * s.WallBorderLength() / s.borderLength : 0.0f;
    // The percentage cancels the border length, leaving area divided by wall length: 200 over a
    // wall length of 100 gives 2.
    s.overhang = s.pctSelfSupporting != 0.0f ? 100.0f * s.area / (s.borderLength * s.pctSelfSupporting) : FLT_MAX;
    ComputeCentroid(s);
    s.propertiesValid = true;
}

void ComputeCentroid(MSupportSurface& s)
{
    s.EnsureBorder();
    double sx = 0, mx = 0, sy = 0, my = 0;
    for (const MStlBorderContour* c = s.border.head; c; c = c->next)
        ForEachMeasuredEdge(*c, [&](const MStlBorderPoint& p, const MStlBorderPoint& q) {
            const double x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
            const double dx = x1 - x0, dy = y1 - y0;
            sx += dx * (y0 + y1);
            // First moment of the trapezoid under the edge, while sx gathers twice its area, hence
            // the factor 2 in the quotient. The square from 0 to 2 gives mx 4 and sx 8, so x is 1.
            // The y sums have the opposite sign, which cancels in the division.
            mx += 0.5 * dx * (dy * (x0 + 2.0 * x1) / 3.0 + y0 * (x0 + x1));
            sy += dy * (x0 + x1);
            my += 0.5 * dy * (dx * (y0 + 2.0 * y1) / 3.0 + x0 * (y0 + y1));
        });
    // Nothing enclosed: the quotient is not a place (SupportTruncate gives 0 for it).
    s.centroidX = sx != 0.0 ? SupportTruncate(2.0 * mx / sx) : 0;
    s.centroidY = sy != 0.0 ? SupportTruncate(2.0 * my / sy) : 0;
    s.parameters.angulation.CenterX = s.centroidX;
    s.parameters.angulation.CenterY = s.centroidY;
    s.SetUpAngledTransformation(false);
}
