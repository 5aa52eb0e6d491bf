/*
 * The plane builders shape a working plane on the stack, trim or lengthen it, set its type and
 * hand it to AppendCopy, which puts a copy in the surface's plane list. Positions along a line are
 * fractions of its length, 0 at the start and 1 at the end. Cutting to a region rests on counting
 * the line's crossings with the region's contours: an odd count means inside. Cross lines and
 * point ribs also collect their ends at platform height and, when reinforced, pass them through
 * AddPlanesAlongContours as tying chains. Those points must be taken after trimming and
 * lengthening, or the chains would miss the planes' ends.
 */
#include "support/surface/ContourPlanes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/surface/SurfaceGeometry.h"
#include "support/surface/SurfaceRegions.h"
#include "support/walls/ToothSetUp.h"

namespace {

double Millimetres(double d)
{
    return std::trunc(StdBase::MInternalUnits::Get()) * d;
}

// Both ends are cut to whole units first and the direction is taken between them, so start plus
// direction lands exactly on the cut end. From 0.9 to 10.1 this gives start 0 and direction 10;
// cutting the difference 9.2 would give 9 and end one unit short.
void PutLine(SupportPlane& plane, double x0, double y0, double x1, double y1)
{
    const int32_t sx = SupportTruncate(x0), sy = SupportTruncate(y0);
    MakePlaneLine(plane, sx, sy, SupportTruncate(SupportTruncate(x1) - double(sx)),
                  SupportTruncate(SupportTruncate(y1) - double(sy)));
}

// Storing a copy lets callers go on reshaping one working plane. The surface owns the copy. A
// plane of no length is not stored and gives null, so the result needs a check before use.
SupportPlane* AppendCopy(MSupportSurface& surface, const SupportPlane& plane)
{
    if (plane.length == 0.0f)
        return nullptr;
    auto copy = std::make_unique<SupportPlane>();
    AssignPlane(*copy, plane);
    return surface.planes.Append(std::move(copy));
}

// No contour gets more cross lines than this: a tiny interval from a damaged profile would
// otherwise make one plane per unit of contour length. The interval widens to spread them.
constexpr double kMaxCrossLinesPerContour = 10000;

// The region's edges in runs along each contour, each with its bounding box, so a line
// looks only at the runs it can cross instead of every edge of the region.
class RegionEdges {
public:
    // The runs keep pointers to the region's contours, so the region must outlive this object and
    // stay unchanged meanwhile.
    explicit RegionEdges(const CONTOUR_LAYER& region)
    {
        for (const CONTOUR* c = region.head; c; c = c->next) {
            if (c->count < 2 || !c->points)
                continue;
            const int32_t edges = c->closed ? c->count : c->count - 1;
            // Runs of about the square root of the edge count balance the number of boxes to test
            // against the edges inside each: 10000 edges make 100 runs of 100. Up to 256 edges the
            // minimum of 16 applies.
            const int32_t step = std::max<int32_t>(16, int32_t(std::sqrt(double(edges))));
            for (int32_t first = 0; first < edges; first += step) {
                Run run{c, first, std::min(edges, first + step)};
                // The end is included because edge i finishes at point i + 1, and the box must
                // cover the last edge completely. The modulo leads a closed contour's last edge
                // back to point 0.
                for (int32_t i = first; i <= run.end; ++i) {
                    const CONTOUR_POINT& p = c->points[i % c->count];
                    run.minX = std::min(run.minX, double(p.x));
                    run.maxX = std::max(run.maxX, double(p.x));
                    run.minY = std::min(run.minY, double(p.y));
                    run.maxY = std::max(run.maxY, double(p.y));
                }
                m_runs.push_back(run);
            }
        }
    }
    void Crossings(std::vector<float>& out, const SideLine& line) const
    {
        // A margin of a unit keeps rounding near the line from skipping a run it touches.
        const double margin = std::abs(line.dx) + std::abs(line.dy);
        // Zero on the line, of opposite sign on its two sides, and linear in x and y, so its
        // extremes over a box lie at the corners: four corners on one side rule out a crossing.
        // The value is distance times line length, which is why the margin grows with the
        // direction.
        const auto side = [&](double x, double y) { return line.dx * (y - line.y) - line.dy * (x - line.x); };
        for (const Run& r : m_runs) {
            const double s[4] = {side(r.minX, r.minY), side(r.maxX, r.minY), side(r.minX, r.maxY),
                                 side(r.maxX, r.maxY)};
            const auto [lo, hi] = std::minmax_element(std::begin(s), std::end(s));
            if (*lo > margin || *hi < -margin)
                continue;
            LineEdgeRangeCrossings(*r.contour, r.first, r.end, out, line);
        }
    }

private:
    struct Run {
        const CONTOUR* contour;
        int32_t first, end;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    };
    std::vector<Run> m_runs;
};

// The line cut back to the stretch of the region around its middle, each end kept `offset`
// inside (at most a quarter of the way to the middle); false when the line's middle lies
// outside or the region does not close around it.
bool TrimAroundMiddle(SupportPlane& plane, const RegionEdges& region, double o)
{
    const double L = plane.length;
    if (!(L > 0))
        return false;
    std::vector<float> crossings;
    region.Crossings(crossings, SideLine{double(plane.startX), double(plane.startY), double(plane.dirX),
                                         double(plane.dirY)});
    // Crossings are split at the middle of the line. Odd counts on both sides mean that the middle
    // lies inside; p and q become the nearest crossing on either side.
    int a = 0, b = 0;
    double p = -1e30, q = 1e30;
    for (float t : crossings)
        if (t < 0.5f) {
            ++a;
            p = std::max(p, double(t));
        } else {
            ++b;
            q = std::min(q, double(t));
        }
    if (a % 2 == 0 || b % 2 == 0)
        return false;
    // The inset is capped at half the distance from the crossing to the middle, so the two ends
    // cannot pass each other. With L = 100, p = 0.2, q = 0.9 and o = 5 the line keeps 0.25 to
    // 0.85; with o = 40 the caps of 15 and 20 give 0.35 to 0.7.
    double p2 = p + std::min(o, (0.5 - p) * L / 2) / L;
    double q2 = q - std::min(o, (q - 0.5) * L / 2) / L;
    // A region reaching past the line's ends must not lengthen it: p = -0.3 comes back to 0.
    p2 = std::max(p2, 0.0);
    q2 = std::min(q2, 1.0);
    const double x0 = plane.startX, y0 = plane.startY, dx = plane.dirX, dy = plane.dirY;
    PutLine(plane, x0 + std::trunc(p2 * dx), y0 + std::trunc(p2 * dy), x0 + std::trunc(q2 * dx),
            y0 + std::trunc(q2 * dy));
    return true;
}

void TrimCrossLine(MSupportSurface& surface, SupportPlane& plane, const RegionEdges& region)
{
    // Lengthening depends on the trim: a line left whole because its middle is outside keeps its
    // own length too.
    if (TrimAroundMiddle(plane, region, surface.LineParameters().Offset))
        ExtendPlane(plane, true, float(surface.LineParameters().RibLength), true);
}

} // namespace

void AddPlanesAlongContours(const CONTOUR_LAYER* layer, MSupportSurface& surface, uint8_t kind)
{
    if (!layer)
        return;
    for (const CONTOUR* c = layer->head; c; c = c->next) {
        if (!c->points || c->count < 2)
            continue;
        SupportPlane plane;
        plane.owner = &surface;
        // The type for the next plane stored. It changes to the plain kind only after a segment of
        // some length, so leading duplicate points do not use up the chain-start type. A closed
        // square of kind 6 gives types 5, 6, 6, 6; left open, it gives 5, 6, 6.
        uint8_t h = kind;
        bool sink = false;
        switch (kind) {
        case 6:
            h = 5;
            break;
        case 11:
            h = 10;
            sink = surface.LineParameters().Reinforced;
            break;
        case 15:
            h = 14;
            sink = surface.parameters.point.Reinforced;
            break;
        default:
            break;
        }
        if (sink)
            SetPlaneSunkenDistance(plane, float(Millimetres(2.0)));
        const int32_t n = c->count;
        const int32_t last = c->closed ? n : n - 1;
        for (int32_t i = 1; i <= last; ++i) {
            const CONTOUR_POINT& a = c->points[i - 1];
            const CONTOUR_POINT& b = c->points[i % n];
            // The subtraction runs in double because the difference of two far-apart 32-bit
            // coordinates could overflow.
            MakePlaneLine(plane, a.x, a.y, SupportTruncate(double(b.x) - a.x), SupportTruncate(double(b.y) - a.y));
            plane.type = h;
            if (plane.length == 0.0f)
                continue;
            AppendCopy(surface, plane);
            h = kind;
        }
        plane.owner = nullptr;
    }
}

void AddContourPlanes(MSupportSurface& surface, const CONTOUR_LAYER& contours, const CONTOUR_LAYER* region)
{
    // Every contour chain is appended before the first cross line, so the chains come first in the
    // plane list.
    AddPlanesAlongContours(&contours, surface, 6);
    for (const CONTOUR* c = contours.head; c; c = c->next)
        AddCrossLines(surface, *c, region);
}

void AddCrossLines(MSupportSurface& surface, const CONTOUR& contour, const CONTOUR_LAYER* region)
{
    const double C = ContourLength(contour);
    const SupportLineParameters& line = surface.LineParameters();
    double I = line.Interval;
    // No interval: no cross lines (the walk would not move on).
    if (!(C > 0) || !(I > 0) || contour.count < 2)
        return;
    const bool special = surface.supportType == 6;
    const double H = special ? Millimetres(0.1) : line.Length;
    const bool trim = !special && region;
    // Widening the interval caps the count: a contour of 50000 with interval 2 is walked with
    // interval 5.
    I = std::max(I, C / kMaxCrossLinesPerContour);
    int64_t k = 0;
    double s = 0;
    ToothContext teeth;
    if (surface.FitTeethAlongContour(contour, teeth, 0.0f) && teeth.period > 0) {
        // Cross lines on the teeth (or between them) a whole number of periods apart.
        const double P = teeth.period;
        // Works in whole tooth periods: f along the contour, m between lines, v left over for the
        // two ends, with (k - 1) * m + v = f kept throughout. For C = 100, P = 5 and I = 12 this
        // gives f = 20, m = 2, I = 10, k = 11 and v = 0.
        const double f = std::round(C / P);
        const double m = std::max(1.0, std::floor(I / P));
        I = m * P;
        k = int64_t(std::floor(f / m)) + 1;
        double v = f - double(k - 1) * m;
        if (line.Sync == SupportLineParameters::On && f >= 2) {
            // Gives up lines until at least one period is left for each end. The example above
            // goes to k = 10 and v = 2, so lines stand at 5, 15 and on to 95. The test f >= 2
            // ensures that enough periods exist.
            while (v < 2) {
                --k;
                v += m;
            }
            s = std::floor(v / 2) * P;
        } else {
            // Without a remainder one line is given up to make room at the ends. The added half
            // period puts the lines between whole multiples of P: the same example starts at 7.5
            // and ends at 97.5.
            if (v == 0) {
                --k;
                v = f - double(k - 1) * m;
            }
            s = std::floor(v / 2) * P + P / 2;
        }
    } else if (contour.closed) {
        k = int64_t(std::trunc(C / I)) + 1;
        I = C / double(k);
        s = I / 2;
    } else {
        // An open contour keeps the interval and shares the rest between its ends: C = 100 and I =
        // 30 give 5, 35, 65, 95. If the end gap is under a tenth of the interval, one line is
        // dropped: C = 92 would start at 1, so it gets 16, 46, 76 instead.
        const int64_t h = int64_t(std::trunc(C / I));
        k = h + 1;
        s = (C - double(h) * I) / 2;
        if (I * 0.1 > s && k > 1) {
            k = h;
            s = (C - double(h - 1) * I) / 2;
        }
    }
    const bool reinforced = line.Reinforced;
    std::vector<CONTOUR_POINT> starts, ends;
    const double platform = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    const int32_t n = contour.count;
    const int32_t edges = contour.closed ? n : n - 1;
    int32_t edge = 0;
    int64_t made = 0;
    std::optional<RegionEdges> regionEdges;
    if (trim)
        regionEdges.emplace(*region);
    // Here s is the distance from the start of the current edge to the next line. The guard counts
    // edge steps only, and ends the walk if rounding or unusable lengths would keep it circling.
    for (int64_t guard = 0; made < k && guard < int64_t(edges) + 4 * k + 4;) {
        const CONTOUR_POINT& a = contour.points[edge];
        const CONTOUR_POINT& b = contour.points[(edge + 1) % n];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double e = std::hypot(ex, ey);
        // Edges of no length are passed here as well, which keeps the division by e below valid.
        // Written as a negation, the test also moves on when s is not a number.
        if (!(s < e)) {
            s -= e;
            edge = (edge + 1) % edges;
            ++guard;
            continue;
        }
        const double ux = ex / e, uy = ey / e;
        const double cx = std::trunc(a.x + s * ux), cy = std::trunc(a.y + s * uy);
        // The normal points left of the contour's direction, so every line starts on the left and
        // ends on the right. The two reinforcement chains rely on this to stay on their own sides.
        const double nx = -uy, ny = ux;
        SupportPlane plane;
        plane.owner = &surface;
        PutLine(plane, cx + H / 2 * nx, cy + H / 2 * ny, cx - H / 2 * nx, cy - H / 2 * ny);
        if (regionEdges)
            TrimCrossLine(surface, plane, *regionEdges);
        if (reinforced) {
            starts.push_back({SupportTruncate(AngledPlaneX(plane, 0.0f, float(platform))),
                              SupportTruncate(AngledPlaneY(plane, 0.0f, float(platform)))});
            ends.push_back({SupportTruncate(AngledPlaneX(plane, 1.0f, float(platform))),
                            SupportTruncate(AngledPlaneY(plane, 1.0f, float(platform)))});
        }
        plane.type = 9;
        if (line.CrossLineSunkenEnabled)
            SetPlaneSunkenDistance(plane, float(line.CrossLineSunkenDistance));
        AppendCopy(surface, plane);
        plane.owner = nullptr;
        s += I;
        ++made;
    }
    if (!reinforced || starts.empty())
        return;
    CONTOUR_LAYER chains;
    InitContourLayer(&chains);
    const auto add = [&](const std::vector<CONTOUR_POINT>& points) {
        CONTOUR* c = AppendContour(&chains, int32_t(points.size()), true);
        if (c)
            std::copy(points.begin(), points.end(), c->points);
    };
    if (contour.closed) {
        add(starts);
        add(ends);
    } else {
        // An open contour gets one ring around all its lines: first point, starts going forward,
        // last point, then ends going back. The reversed order leads the ring back along the other
        // side instead of across the lines.
        std::vector<CONTOUR_POINT> ring;
        ring.push_back(contour.points[0]);
        ring.insert(ring.end(), starts.begin(), starts.end());
        ring.push_back(contour.points[n - 1]);
        ring.insert(ring.end(), ends.rbegin(), ends.rend());
        add(ring);
    }
    AddPlanesAlongContours(&chains, surface, 11);
    ClearContourLayer(&chains);
}

void TrimCrossLine(MSupportSurface& surface, SupportPlane& plane, const CONTOUR_LAYER& region)
{
    // Builds the edge runs for this single line; for many lines on one region, build RegionEdges
    // once as AddCrossLines does.
    TrimCrossLine(surface, plane, RegionEdges(region));
}

bool ClipLineToRegion(SupportPlane& plane, const CONTOUR_LAYER& region)
{
    std::vector<float> crossings;
    LineContourCrossings(region, crossings, SideLine{double(plane.startX), double(plane.startY), double(plane.dirX),
                                                     double(plane.dirY)});
    // Counts the crossings before the start: an odd count means the line starts inside the region.
    int a = 0;
    std::vector<double> inside;
    for (float t : crossings)
        if (t < 0)
            ++a;
        else if (t < 1)
            inside.push_back(t);
    std::sort(inside.begin(), inside.end());
    const double x0 = plane.startX, y0 = plane.startY, dx = plane.dirX, dy = plane.dirY;
    const auto at = [&](double t, double& x, double& y) {
        x = x0 + std::trunc(t * dx);
        y = y0 + std::trunc(t * dy);
    };
    double sx = x0, sy = y0, ex = x0 + dx, ey = y0 + dy;
    // Starting outside, the line keeps only its first stretch inside: crossings at 0.25, 0.5 and
    // 0.75 leave 0.25 to 0.5, and a single crossing keeps the original end. Starting inside, it is
    // cut at the first crossing, or kept whole without one.
    if (a % 2 == 0) {
        if (inside.empty())
            return false;
        at(inside[0], sx, sy);
        if (inside.size() > 1)
            at(inside[1], ex, ey);
    } else if (!inside.empty()) {
        at(inside[0], ex, ey);
    }
    PutLine(plane, sx, sy, ex, ey);
    return true;
}

SupportPlane* AddGussetLinePlane(MSupportSurface& surface, int32_t startX, int32_t startY, int32_t endX,
                                 int32_t endY, bool leaning, bool border)
{
    SupportPlane plane;
    plane.owner = &surface;
    PutLine(plane, startX, startY, endX, endY);
    plane.type = border ? 42 : 26;
    SupportPlane* added = AppendCopy(surface, plane);
    plane.owner = nullptr;
    // The lean goes on the stored copy, since the working plane is discarded.
    if (added && leaning)
        SetGussetAngulation(surface, *added, border);
    return added;
}

void SetGussetAngulation(MSupportSurface& surface, SupportPlane& plane, bool border)
{
    const double alpha = border ? surface.parameters.block.gussetBorder.GussetBorderAngle
                                : surface.parameters.gusset.Angle;
    const double L = plane.length;
    const double tanAlpha = std::tan(alpha * M_PI / 180.0);
    AngledTransformation t;
    t.Active = true;
    t.Top = surface.box.zmin;
    t.Bottom = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    // A flat or zero-length gusset has no lean to give.
    if (L > 0 && std::isfinite(tanAlpha) && tanAlpha != 0) {
        // The foot moves back against the line by height / tan(angle). With 40 units of height, a
        // direction of (20, 0) and 45 degrees, f is 2 and the shift is (-40, 0).
        const double f = (t.Top - t.Bottom) / (L * tanAlpha);
        t.Shift[0] = -plane.dirX * f;
        t.Shift[1] = -plane.dirY * f;
    }
    SetAngledTransformation(plane, t);
}

void AddPlaneOutline(MIntBorder& border, const SupportPlane& plane, double a, double b, double c, bool clearFirst)
{
    if (clearFirst)
        border.DeleteAllContours();
    const double L = plane.length;
    if (L == 0)
        return;
    double ux = plane.dirX, uy = plane.dirY;
    const double len = std::hypot(ux, uy);
    if (len >= 3.140185e-16) {
        ux /= len;
        uy /= len;
    }
    const double vx = -uy, vy = ux;
    // Distance from the start to the centre of the end cap, chosen so that the cap's tip lies b
    // past the end: L = 100, b = 5 and c = 10 give 95, with the tip at 105. A centre falling
    // behind the start is moved to the plane's end, with the cap's half-length set to b.
    double l = b + L - c;
    if (l < 0) {
        l = L;
        c = b;
    }
    MIntBorderContour* ring = border.NewContour();
    if (!ring)
        return;
    ring->closed = 1;
    const double px = plane.startX, py = plane.startY;
    for (int i = 0; i <= 16; ++i) {
        // Goes from the right side round behind the start to the left side; the second arc returns
        // from left to right over the tip. Keeping both directions matched stops the outline from
        // crossing itself.
        const double th = 3 * M_PI / 2 - i * M_PI / 16;
        ring->AddPoint(nullptr, SupportTruncate(px + a * (std::cos(th) * ux + std::sin(th) * vx)),
                       SupportTruncate(py + a * (std::cos(th) * uy + std::sin(th) * vy)));
    }
    const double qx = px + std::trunc(l * plane.dirX / L), qy = py + std::trunc(l * plane.dirY / L);
    for (int j = 0; j <= 16; ++j) {
        const double ph = M_PI / 2 - j * M_PI / 16;
        ring->AddPoint(nullptr, SupportTruncate(qx + c * std::cos(ph) * ux + a * std::sin(ph) * vx),
                       SupportTruncate(qy + c * std::cos(ph) * uy + a * std::sin(ph) * vy));
    }
    LinkContourFirst(border, ring);
}

void TrimRib(SupportPlane& rib, const CONTOUR_LAYER& region, const SupportPointParameters& parameters)
{
    TrimAroundMiddle(rib, RegionEdges(region), parameters.Offset);
}

void AddPointSupport(MSupportSurface& surface, const SupportPointParameters& pp, int32_t x, int32_t y,
                     const CONTOUR_LAYER* region, float startAngle, double diameter, double topHeight)
{
    surface.TakeSurfaceOffsets();
    const int32_t N = pp.NumberOfRibs;
    if (N <= 0)
        return;
    const bool own = surface.supportType == 4;
    const double D = own ? double(pp.ContactLength) : diameter > 0 ? std::trunc(diameter) : double(pp.ContactLength);
    const bool trim = !own && region;
    std::optional<RegionEdges> regionEdges;
    if (trim)
        regionEdges.emplace(*region);
    // Sunken ribs spread evenly, turned so that rib 0 stands.
    std::vector<bool> marks(size_t(N), false), sunken(size_t(N), false);
    // At most N - 1 ribs sink, so one always stands and the search for f below ends. For N = 6 and
    // two sunken ribs, marks fall on 0 and 3, f is 1, and after turning ribs 2 and 5 are sunken.
    const int32_t w = std::min<int32_t>(std::max(pp.NumberOfSunkenRibs, 0), N - 1);
    for (int32_t i = 0; i < w; ++i) {
        const int64_t k = std::llround(double(N) / double(w) * i);
        if (k >= 0 && k < N)
            marks[size_t(k)] = true;
    }
    int32_t f = 0;
    while (f < N && marks[size_t(f)])
        ++f;
    for (int32_t j = 0; j < N; ++j)
        sunken[size_t(j)] = marks[size_t((j + f) % N)];
    const double platform = surface.owner ? surface.owner->platformHeight : MSupport::kDefaultPlatformHeight;
    std::vector<CONTOUR_POINT> ring(pp.Reinforced ? size_t(2 * N) : 0);
    const double r = D / 2;
    const bool lengthen = pp.ContactAngleEnabled ? pp.ContactAngle >= 1.1920929e-7f : pp.ContactEdge >= 1.1920929e-7f;
    for (int32_t i = 0; i < N; ++i) {
        // The ribs cover half a turn, since each one reaches both ways from the centre. Starts in
        // slots 0 to N - 1 and ends in N to 2N - 1 therefore run once around: for N = 4, starts at
        // 0 to 135 degrees and ends at 180 to 315.
        const float th = startAngle + float(i) * float(M_PI) / float(N);
        const double c = std::cos(th), s = std::sin(th);
        SupportPlane rib;
        rib.owner = &surface;
        PutLine(rib, x + std::trunc(r * c), y + std::trunc(r * s), std::trunc(x - r * c), std::trunc(y - r * s));
        if (regionEdges)
            TrimAroundMiddle(rib, *regionEdges, pp.Offset);
        rib.type = own ? 16 : 13;
        // The cases exclude each other in this order: a rib with a given top is not sunken, even
        // if it was marked.
        if (own) {
            SetPlaneTop(false, rib, float(surface.box.zmin), float(surface.box.zmin));
        } else if (topHeight > 0) {
            SetPlaneTop(false, rib, float(topHeight), float(topHeight));
        } else if (sunken[size_t(i)]) {
            SetPlaneSunkenDistance(rib, float(pp.SunkenDistance));
        }
        if (lengthen)
            ExtendPlane(rib, true, float(pp.Length), true);
        if (pp.Reinforced) {
            ring[size_t(i)] = {SupportTruncate(AngledPlaneX(rib, 0.0f, float(platform))),
                               SupportTruncate(AngledPlaneY(rib, 0.0f, float(platform)))};
            ring[size_t(N + i)] = {SupportTruncate(AngledPlaneX(rib, 1.0f, float(platform))),
                                   SupportTruncate(AngledPlaneY(rib, 1.0f, float(platform)))};
        }
        AppendCopy(surface, rib);
        rib.owner = nullptr;
    }
    if (!pp.Reinforced)
        return;
    CONTOUR_LAYER loop;
    InitContourLayer(&loop);
    if (CONTOUR* c = AppendContour(&loop, int32_t(ring.size()), true))
        std::copy(ring.begin(), ring.end(), c->points);
    AddPlanesAlongContours(&loop, surface, 15);
    ClearContourLayer(&loop);
}
