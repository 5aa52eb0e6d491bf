// Planes drawn by the user as polylines: reinforcement walls of a fixed height and rows of
// leaning gussets with their braces.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/surface/SurfaceGeometry.h"

namespace {

bool IsReinforcementLine(uint8_t type)
{
    return type == 40 || type == 41;
}

// Drops the planes the test picks and every plane of no length, keeping the surface's kinds.
void DropPlanes(MSupportSurface& s, bool (*pick)(uint8_t))
{
    const int32_t kinds = s.planeKinds;
    s.planes.RemoveIf([pick](const SupportPlane& p) { return pick(p.type) || p.length == 0.0f; });
    s.planeKinds = kinds;
}

bool IsAdvancedGusset(uint8_t type)
{
    return type == 35;
}

// A plane lies inside a region when its start is inside and no contour crosses it.
bool LiesInside(const SupportPlane& p, const CONTOUR_LAYER& region)
{
    std::vector<float> crossings;
    LineContourCrossings(region, crossings,
                         SideLine{double(p.startX), double(p.startY), double(p.dirX), double(p.dirY)});
    // An odd number of crossings behind the start means the start is inside. Crossings at -0.4 and
    // 1.7 give one behind, so the plane is inside; crossings at -2 and -0.5 give two, so it is
    // outside. A contour touched exactly at 0 or 1 already counts as crossing the plane.
    int before = 0;
    for (float t : crossings) {
        if (t >= 0.0f && t <= 1.0f)
            return false;
        if (t < 0.0f)
            ++before;
    }
    return before % 2 == 1;
}

// Builds the gussets and braces of one polyline at a time. The surface owns the planes; made only
// points at them, in the order they were added, which both the brace lookup and the trimming rely
// on. heightAbove equals top minus bottom.
struct GussetRow {
    MSupportSurface& surface;
    double top, bottom, heightAbove; // of the lean: zLow - AngulationTop, platform, H
    std::vector<SupportPlane*> made;

    void Add(double x0, double y0, double x1, double y1, double lean)
    {
        auto p = std::make_unique<SupportPlane>();
        // Both ends are truncated before they are subtracted, so that the plane ends on the
        // truncated end point. From 10.7 to 20.2 the start is 10 and the direction 10, while
        // truncating the difference of 9.5 would give 9.
        const int32_t sx = SupportTruncate(x0), sy = SupportTruncate(y0);
        MakePlaneLine(*p, sx, sy, SupportTruncate(double(SupportTruncate(x1)) - sx),
                      SupportTruncate(double(SupportTruncate(y1)) - sy));
        // Nothing is appended in this case, so a caller that counts its planes has to compare the
        // size of made before and after.
        if (p->length == 0.0f)
            return;
        p->type = 35;
        AngledTransformation t;
        t.Active = true;
        t.Top = top;
        t.Bottom = bottom;
        // A gusset leaning flat (an angulation angle of 0 or less) has no foot to shift to.
        const double k = -std::tan(lean) * heightAbove / double(p->length);
        // The shift runs against the plane's direction for a positive lean. With a lean of 45
        // degrees, heightAbove 500 and a direction of (100, 0), k is -5 and the shift is (-500,
        // 0).
        if (std::abs(lean) < M_PI / 2 - 1e-9 && std::isfinite(k)) {
            t.Shift[0] = k * p->dirX;
            t.Shift[1] = k * p->dirY;
        }
        SetAngledTransformation(*p, t);
        made.push_back(surface.planes.Append(std::move(p)));
    }
};

} // namespace

void MSupportSurface::MakeReinforcementPlanes()
{
    // Leaving before the drop keeps planes of types 40 and 41 that already exist when no line is
    // drawn.
    if (!reinforcementLines.layer.head)
        return;
    DropPlanes(*this, IsReinforcementLine);
    const float height = float(parameters.reinforcementLine.Height);
    for (const CONTOUR* c = reinforcementLines.layer.head; c; c = c->next) {
        if (!c->points)
            continue;
        // The polyline is taken as open: four points give three planes, a single point gives none,
        // and the last point is not joined to the first.
        for (int32_t i = 0; i + 1 < c->count; ++i) {
            const CONTOUR_POINT& a = c->points[i];
            const CONTOUR_POINT& b = c->points[i + 1];
            auto p = std::make_unique<SupportPlane>();
            MakePlaneLine(*p, a.x, a.y, SupportTruncate(double(b.x) - a.x), SupportTruncate(double(b.y) - a.y));
            if (p->length == 0.0f)
                continue;
            // The first segment's type is what ReadReinforcementLines looks for as the start of a
            // polyline.
            p->type = i == 0 ? 40 : 41;
            SetPlaneTop(true, *p, height, height);
            planes.Append(std::move(p));
        }
    }
}

// The way back from planes to polylines: each plane of type 40 starts a contour, and the planes
// chained behind it add their end points, so three planes give four points.
void MSupportSurface::ReadReinforcementLines()
{
    reinforcementLines.Clear();
    for (const auto& p : planes) {
        if (p->type != 40)
            continue;
        std::vector<CONTOUR_POINT> points{{p->startX, p->startY}};
        const SupportPlane* last = ChainLast(*p);
        // The end test comes after the point is added, so a chain of one plane still gives two
        // points. There is no null test: last must be reachable from p through next.
        for (const SupportPlane* q = p.get();; q = q->next) {
            points.push_back({SupportTruncate(double(q->startX) + q->dirX), SupportTruncate(double(q->startY) + q->dirY)});
            if (q == last)
                break;
        }
        CONTOUR* c = new CONTOUR();
        c->outer = 7;
        c->clockwise = 7;
        c->closed = 0;
        c->count = int32_t(points.size());
        // The point array comes from malloc while the contour comes from new, so the two have to
        // be released differently.
        c->points = static_cast<CONTOUR_POINT*>(malloc(points.size() * sizeof(CONTOUR_POINT)));
        std::copy(points.begin(), points.end(), c->points);
        PrependContour(&reinforcementLines.layer, c);
    }
    UpdateContourLayerBounds(&reinforcementLines.layer);
}

// Walks each polyline and sets a gusset at every interval, turned against the segment, then ties
// some of them back to an earlier gusset with a brace. The old gussets go before the interval is
// checked, so an interval of 0 or less leaves none.
void MSupportSurface::MakeAdvancedGussets()
{
    if (!advancedGussetLines.layer.head)
        return;
    DropPlanes(*this, IsAdvancedGusset);
    const SupportAdvancedGussetParameters& g = parameters.advancedGusset;
    // No interval would place every gusset at one point for ever.
    if (g.Interval <= 0)
        return;
    const double platform = owner ? owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const double zLow = box.IsEmpty() ? platform : double(box.zmin);
    // Angle 0 turns the gusset a quarter turn counterclockwise from the segment, and 90 lays it
    // along the segment.
    const double a1 = (90.0 - double(g.Angle)) * M_PI / 180.0;
    const double a2 = (90.0 - double(g.AngulationAngle)) * M_PI / 180.0;
    const double L = double(g.Notch) + double(g.Length);
    // The height over which a gusset leaning by a2 shifts by its full reach L. With L 100 and an
    // angulation angle of 45 it is 100; an upright gusset makes it infinite.
    const double G = L / std::tan(a2);
    const double interval = g.Interval;
    GussetRow row{*this, zLow - g.AngulationTop, platform, zLow - platform - g.AngulationTop, {}};
    // Trimmed gussets of all rows go in one pass over the planes.
    std::unordered_set<const SupportPlane*> trimmed;
    for (const CONTOUR* c = advancedGussetLines.layer.head; c; c = c->next) {
        if (!c->points)
            continue;
        row.made.clear();
        // Starting with a full interval puts the first gusset on the first point. With interval
        // 30, a segment of 100 gets gussets at 0, 30, 60 and 90, and the 10 left over puts the
        // next one 20 into the following segment.
        double accumulated = interval;
        int64_t n = -1, m = 0;
        for (int32_t k = 0; k + 1 < c->count; ++k) {
            const CONTOUR_POINT& a = c->points[k];
            const CONTOUR_POINT& b = c->points[k + 1];
            const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
            const double e = std::hypot(ex, ey);
            double remaining = std::trunc(e);
            if (!(e > 0))
                continue;
            const double ux = ex / e, uy = ey / e;
            double cx = a.x, cy = a.y;
            while (interval < accumulated + remaining) {
                const double step = interval - accumulated;
                cx += step * ux;
                cy += step * uy;
                accumulated = 0;
                remaining -= step;
                ++n;
                const double rx = std::cos(a1) * ux - std::sin(a1) * uy;
                const double ry = std::sin(a1) * ux + std::cos(a1) * uy;
                row.Add(cx + g.Notch * rx, cy + g.Notch * ry, cx + L * rx, cy + L * ry, a2);
                // With a span of 2 and an interval of 3, braces come at gussets 2, 5 and 8,
                // counted from 0. The height test is negated so that a G that is not a number also
                // gives no brace.
                const int64_t span = g.ReinforcementSpan, every = g.ReinforcementInterval;
                // No brace interval gives no braces rather than a division by zero.
                if (!g.Reinforced || every <= 0 || n < span || (n - span) % every != 0 || !(G > g.ReinforcementZMinimum))
                    continue;
                // Counted back through this row only: gussets of no length were never
                // added, and what stands before the row is no gusset of it.
                const int64_t at = int64_t(row.made.size()) - span - std::min(m, span / every) - 1;
                // Braces stand in made among the gussets, so those passed on the way back are
                // subtracted too. With span 2 and interval 1, gusset 3 sees g0 g1 g2 brace g3: 5 -
                // 2 - 1 - 1 is 1, which is g1.
                if (at < 0)
                    continue;
                const SupportPlane& back = *row.made[size_t(at)];
                const double Ex = double(back.startX) + back.dirX, Ey = double(back.startY) + back.dirY;
                const double f = L != 0 ? double(g.Notch) / L : 0.0;
                const size_t before = row.made.size();
                // The lean makes the brace shift by its whole distance from E to the polyline
                // point over the height G, just as the gusset there shifts by L.
                row.Add(std::trunc(cx + f * (Ex - cx)), std::trunc(cy + f * (Ey - cy)), Ex, Ey,
                        std::atan(std::hypot(Ex - cx, Ey - cy) / G));
                // Only braces really added may count, or the next lookup would step back too far.
                if (row.made.size() > before)
                    ++m;
            }
            accumulated += remaining;
        }
        if (!g.TrimEnabled)
            continue;
        TakeSurfaceOffsets();
        // Surfaces without regions have nothing to trim their gussets to.
        if (supportType == 1 || supportType == 2 || supportType == 4 || supportType == 6)
            continue;
        GetRegion(2);
        const CONTOUR_LAYER& clear = regions[2].contours.layer;
        // A gusset or brace that fails the test goes as a whole; it is not cut to the region.
        for (const SupportPlane* p : row.made)
            if (!LiesInside(*p, clear))
                trimmed.insert(p);
    }
    if (!trimmed.empty())
        planes.RemoveIf([&](const SupportPlane& p) { return trimmed.count(&p) != 0; });
}
