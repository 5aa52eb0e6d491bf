/*
 * Splits planes where they cross a border and keeps the pieces on the wanted side, judged by the
 * winding number at each piece's middle. Every piece starts as a copy of its source, then gets its
 * own line, chain type, contact and heights. Pieces are appended in source order, which matters
 * because a piece's chain type depends on the record before it. Sources are only read;
 * CommitPlanes later copies the records into a surface, after what is already there.
 */
#include "support/surface/RecutPlanes.h"

#include <algorithm>
#include <cmath>
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"

namespace {

// A border edge with its bounding box, kept in doubles so that the products of coordinates below
// do not overflow 32-bit integers.
struct Edge {
    double ax, ay, bx, by;
    double xmin, xmax, ymin, ymax;
};

std::vector<Edge> EdgesOf(const CONTOUR_LAYER& border)
{
    std::vector<Edge> out;
    for (const CONTOUR* c = border.head; c; c = c->next) {
        if (!c->points || c->count < 2)
            continue;
        for (int32_t i = 0; i < c->count; ++i) {
            const CONTOUR_POINT& a = c->points[i];
            // The last point is joined to the first whatever the contour's closed flag says, as
            // winding numbers only make sense for closed rings.
            const CONTOUR_POINT& b = c->points[(i + 1) % c->count];
            if (a.x == b.x && a.y == b.y)
                continue;
            out.push_back({double(a.x), double(a.y), double(b.x), double(b.y), double(std::min(a.x, b.x)),
                           double(std::max(a.x, b.x)), double(std::min(a.y, b.y)), double(std::max(a.y, b.y))});
        }
    }
    return out;
}

// The winding number of the border's contours around a point (every contour closed).
int Winding(const std::vector<Edge>& edges, double x, double y)
{
    int w = 0;
    for (const Edge& e : edges) {
        const double side = (e.bx - e.ax) * (y - e.ay) - (x - e.ax) * (e.by - e.ay);
        // An edge counts when it includes its lower end but not its upper one, so a vertex at
        // height y is not counted twice. For the ring (0, 0), (10, 0), (10, 10), (0, 10) and the
        // point (5, 5), only the edge rising at x = 10 counts, with side 50, and w is 1; the
        // reverse order gives -1.
        if (e.ay <= y) {
            if (e.by > y && side > 0)
                ++w;
        } else if (e.by <= y && side < 0) {
            --w;
        }
    }
    return w;
}

// Parameters along the line (0 its start, 1 its end) where the border crosses it.
std::vector<double> Crossings(const std::vector<Edge>& edges, double x0, double y0, double dx, double dy)
{
    std::vector<double> ts;
    const double lxmin = std::min(x0, x0 + dx), lxmax = std::max(x0, x0 + dx);
    const double lymin = std::min(y0, y0 + dy), lymax = std::max(y0, y0 + dy);
    for (const Edge& e : edges) {
        if (e.xmax < lxmin || e.xmin > lxmax || e.ymax < lymin || e.ymin > lymax)
            continue;
        const double ex = e.bx - e.ax, ey = e.by - e.ay;
        const double den = dx * ey - dy * ex;
        // A parallel edge has no single crossing point, and dividing by den would fail.
        if (den == 0)
            continue;
        // For the line from (0, 0) by (10, 0) and the edge (4, -5) to (4, 5), den is 100, t is 40
        // / 100 = 0.4 and u is 50 / 100 = 0.5, so the line is cut at 0.4.
        const double t = ((e.ax - x0) * ey - (e.ay - y0) * ex) / den;
        const double u = ((e.ax - x0) * dy - (e.ay - y0) * dx) / den;
        // t excludes the ends because RecutPlanes adds 0 and 1 itself. u includes them so that a
        // crossing through a vertex is not lost; equal values from the two edges are merged below.
        if (t > 0 && t < 1 && u >= 0 && u <= 1)
            ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    return ts;
}

int32_t Snap(double v)
{
    return SupportTruncate(double(std::llround(v)));
}

// Where a point lies along the plane's dominant axis, as its line parameter.
double Along(const SupportPlane& p, double x, double y)
{
    // Dividing by the larger component avoids a zero divisor and lessens the effect of rounded
    // coordinates. The plane must have a direction.
    return std::abs(p.dirY) >= std::abs(p.dirX) ? (y - p.startY) / p.dirY : (x - p.startX) / p.dirX;
}

} // namespace

// Appends borrowed pointers in list order; they hold only as long as the surface keeps these
// planes.
void CollectPlanes(MSupportSurface& surface, std::vector<SupportPlane*>& planes)
{
    for (const auto& p : surface.planes)
        planes.push_back(p.get());
}

void ExtendToBox(const MSupportSurface& surface, SupportPlane& plane)
{
    if (plane.length == 0.0f || surface.box.IsEmpty())
        return;
    const double x0 = plane.startX, y0 = plane.startY, dx = plane.dirX, dy = plane.dirY;
    const SupportBox& b = surface.box;
    double sx, sy, ex, ey;
    // The ends go to the box sides across the dominant axis, keeping the direction's sense. From
    // (10, 10) by (20, 10) with x from 0 to 100, the start becomes (0, 5) and the end (100, 55).
    // The other coordinate is not limited to the box.
    if (std::abs(dy) < std::abs(dx)) {
        sx = dx > 0 ? b.xmin : b.xmax;
        ex = dx > 0 ? b.xmax : b.xmin;
        sy = y0 + std::trunc((sx - x0) / dx * dy);
        ey = y0 + std::trunc((ex - x0) / dx * dy);
    } else {
        sy = dy > 0 ? b.ymin : b.ymax;
        ey = dy > 0 ? b.ymax : b.ymin;
        sx = x0 + std::trunc((sy - y0) / dy * dx);
        ex = x0 + std::trunc((ey - y0) / dy * dx);
    }
    const int32_t x = SupportTruncate(sx), y = SupportTruncate(sy);
    MakePlaneLine(plane, x, y, SupportTruncate(SupportTruncate(ex) - double(x)),
                  SupportTruncate(SupportTruncate(ey) - double(y)));
}

bool RecutPlanes(const CONTOUR_LAYER& border, const MSupportSurface& surface, const std::vector<SupportPlane*>& planes,
                 std::vector<std::unique_ptr<SupportPlane>>& output, bool keepOutside, bool extend)
{
    const std::vector<Edge> edges = EdgesOf(border);
    const int keep = keepOutside ? 0 : 1;
    for (const SupportPlane* source : planes) {
        if (!source)
            continue;
        SupportPlane line(*source);
        if (extend)
            ExtendToBox(surface, line);
        if (line.dirX == 0 && line.dirY == 0)
            continue;
        const double x0 = line.startX, y0 = line.startY, dx = line.dirX, dy = line.dirY;
        std::vector<double> cuts = Crossings(edges, x0, y0, dx, dy);
        cuts.insert(cuts.begin(), 0.0);
        cuts.push_back(1.0);
        const double middle = 0.5;
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            // The winding cannot change between neighbouring crossings, so one point decides for
            // the interval. A line from (-5, 5) by (20, 0) through a square from 0 to 10 is cut at
            // 0.25 and 0.75; the middles lie at x = -2.5, 5 and 12.5, so outside keeps the first
            // and last, inside the second.
            const double m = (cuts[i] + cuts[i + 1]) / 2;
            if (Winding(edges, x0 + m * dx, y0 + m * dy) != keep)
                continue;
            // The outermost ends come from the line itself, so an uncut plane returns with the
            // same coordinates, which RecutKeptSamePlanes relies on.
            const int32_t ax = i == 0 ? line.startX : Snap(x0 + cuts[i] * dx);
            const int32_t ay = i == 0 ? line.startY : Snap(y0 + cuts[i] * dy);
            const int32_t bx = i + 2 == cuts.size() ? SupportTruncate(x0 + dx) : Snap(x0 + cuts[i + 1] * dx);
            const int32_t by = i + 2 == cuts.size() ? SupportTruncate(y0 + dy) : Snap(y0 + cuts[i + 1] * dy);
            // Measured on the source, not on the extended line, since the source's stored values
            // refer to its own length; they can fall outside 0 to 1 after extending.
            const double s0 = Along(*source, ax, ay), s1 = Along(*source, bx, by);
            // An extended line may cross the border many times; only a piece that covers the
            // source's own middle is kept.
            if (extend && !(std::min(s0, s1) <= middle && middle <= std::max(s0, s1)))
                continue;
            auto piece = std::make_unique<SupportPlane>();
            AssignPlane(*piece, *source);
            MakePlaneLine(*piece, ax, ay, SupportTruncate(double(bx) - ax), SupportTruncate(double(by) - ay));
            uint8_t head = 0;
            if (ChainHeadType(source->type, head)) {
                const SupportPlane* previous = output.empty() ? nullptr : output.back().get();
                const bool meets = previous && int64_t(previous->startX) + previous->dirX == ax &&
                                   int64_t(previous->startY) + previous->dirY == ay;
                // A 6 cut into two separate pieces must not leave the second as a follower with
                // nothing before it, so that piece becomes a 5.
                if (!meets)
                    piece->type = head;
            }
            if (source->flags & PLANE_SUNKEN)
                if (const PlaneProperty* s = FindProperty(*source, PROPERTY_SUNKEN))
                    SetPlaneSunkenDistance(*piece, s->value0);
            if (source->flags & PLANE_CONTACT_DEFINED)
                if (const PlaneProperty* c = FindProperty(*source, PROPERTY_CONTACT)) {
                    // Carries a parameter of the source over to the piece by way of the point it
                    // stands for.
                    const auto on = [&](double c) {
                        const double px = source->startX + c * source->dirX, py = source->startY + c * source->dirY;
                        return Along(*piece, px, py);
                    };
                    const double t0 = on(c->value0), t1 = on(c->value1);
                    // A piece that misses the contact range is reduced to no length, and
                    // CommitPlanes drops it. Otherwise the range is cut to the piece: contact 0.2
                    // to 0.6 on a piece covering 0.5 to 1 gives -0.6 and 0.2, stored as 0 to 0.2.
                    if ((t0 >= 1 && t1 >= 1) || (t0 <= 0 && t1 <= 0) || piece->length == 0.0f)
                        MakePlaneLine(*piece, 0, 0, 0, 0);
                    else
                        SetPlaneContact(*piece, float(std::max(t0, 0.0)), float(std::min(t1, 1.0)));
                }
            const auto lerp = [&](const PlaneProperty* p, double s) {
                // Heights stay on the source's slope: values 0 and 10 on a piece from 0.25 to 0.75
                // become 2.5 and 7.5.
                return float(p->value0 + (double(p->value1) - p->value0) * s);
            };
            if (source->flags & PLANE_BOTTOM_DEFINED)
                if (const PlaneProperty* p = FindProperty(*source, PROPERTY_BOTTOM))
                    SetPlaneBottom((source->flags & PLANE_BOTTOM_LOCKED) != 0, *piece, lerp(p, s0), lerp(p, s1));
            if (source->flags & PLANE_TOP_DEFINED)
                if (const PlaneProperty* p = FindProperty(*source, PROPERTY_TOP))
                    SetPlaneTop((source->flags & PLANE_TOP_LOCKED) != 0, *piece, lerp(p, s0), lerp(p, s1));
            output.push_back(std::move(piece));
        }
    }
    return true;
}

void CommitPlanes(const std::vector<std::unique_ptr<SupportPlane>>& output, MSupportSurface& surface)
{
    for (const auto& record : output) {
        // Drops pieces that shrank to a point when snapped or lost their contact. Nothing is
        // removed from the surface here, so a caller replacing its planes clears them first.
        if (!record || record->length == 0.0f)
            continue;
        auto plane = std::make_unique<SupportPlane>();
        AssignPlane(*plane, *record);
        surface.planes.Append(std::move(plane));
    }
}
