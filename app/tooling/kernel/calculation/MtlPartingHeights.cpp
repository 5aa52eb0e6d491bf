/*
 * Finds the heights at which the lower and upper half-fields meet a parting-border point, and
 * smooths heights sampled along a line. FindHeights first reads the triangles around the point in
 * each half, then fills the entries still unset from the box's floor and lid, and only then
 * follows steep walls away from the border. That walk uses PointSegmentDistance twice over, as its
 * stopping test and for the place on an edge where heights are interpolated. The profile filter
 * shares nothing with this and works on its own arrays alone.
 */
#include "tooling/kernel/calculation/MtlPartingHeights.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include "kernel/mesh/elements/MStlElements.h"

void PointSegmentDistance(MtlSegmentMeasure& m)
{
    const double dx = m.bx - m.ax, dy = m.by - m.ay;
    const double l = std::sqrt(dx * dx + dy * dy);
    // The guard keeps a zero-length segment from dividing by zero. From (0,0) to (10,0), the point
    // (3,4) gives s = 3, distance 4 and t = 0.3, while (12,0) gives s = 12, past the end, and
    // falls through to the end distances: 2 with t = 1.
    if (l > 0) {
        const double ux = dx / l, uy = dy / l;
        const double s = ux * (m.px - m.ax) + uy * (m.py - m.ay);
        if (s >= 0 && s <= l) {
            m.distance = std::fabs(ux * (m.py - m.ay) - uy * (m.px - m.ax));
            m.t = s / l;
            return;
        }
    }
    const double dA = std::hypot(m.px - m.ax, m.py - m.ay);
    const double dB = std::hypot(m.px - m.bx, m.py - m.by);
    if (dB > dA) {
        m.distance = dA;
        m.t = 0;
    } else {
        m.distance = dB;
        m.t = 1;
    }
}

namespace {

// Marks an entry that no triangle has written. FindHeights replaces it before returning, so
// callers never see it as a marker.
constexpr int32_t kPartingHeightUnset = std::numeric_limits<int32_t>::max();

int HeightCornerOfPoint(const M2dFieldTriangle& t, uint32_t point)
{
    for (int k = 0; k < 3; ++k)
        if (t.corners[k] == point)
            return k;
    return -1;
}

// A triangle the refining walk may enter: one part record of origin 0 on a steep mesh
// triangle.
bool IsSteepWallTriangle(const M2dFieldTriangle& t, double steepness)
{
    if (t.IsRemoved() || t.zdata.size() != 1 || t.zdata[0].origin != 0 || !t.zdata[0].source)
        return false;
    // The cast relies on the origin test above. A vertical wall has normal z 0, so a steepness of
    // 0.1 admits 0.05 and turns away 0.2, whichever way the triangle faces.
    const auto* mesh = static_cast<const MStlTriangle*>(t.zdata[0].source);
    return std::fabs(double(mesh->normal[2])) <= steepness;
}

bool NormaliseHeightDirection(double& x, double& y)
{
    const double l = std::hypot(x, y);
    // Written as a negation so that a NaN length is refused along with zero; x and y are then left
    // as they were.
    if (!(l > 0))
        return false;
    x /= l;
    y /= l;
    return true;
}

// The pair is pushed towards a wall height: down for the lower half, up for the upper.
void ContributeHeight(int32_t pair[2], bool lowerHalf, double height)
{
    const int32_t n = FieldHeightToPayload(height, true);
    // An accepted height goes into both entries, so the difference between the previous and the
    // next side is gone from then on.
    if (lowerHalf ? (n < pair[0] || n < pair[1]) : (n > pair[0] || n > pair[1]))
        pair[0] = pair[1] = n;
}

uint32_t BorderFieldPointOf(const MtlPartingBorderPoint* p, bool lowerHalf)
{
    if (!p || !p->data.pointElement)
        return MPartingBorderPointElement::NONE;
    return lowerHalf ? p->data.pointElement->lower : p->data.pointElement->upper;
}

// Where the half's triangles around the point meet it from the previous and towards the
// next border segment.
void TakeFanHeights(const M2dField& field, const MtlPartingBorderPoint& p, bool lowerHalf, int32_t pair[2])
{
    const uint32_t g = BorderFieldPointOf(&p, lowerHalf);
    const uint32_t before = BorderFieldPointOf(p.previous, lowerHalf);
    const uint32_t after = BorderFieldPointOf(p.next, lowerHalf);
    for (uint32_t ti : field.Point(g).triangles) {
        const M2dFieldTriangle& t = field.Triangle(ti);
        const int i = HeightCornerOfPoint(t, g);
        if (i < 0 || t.zdata.empty())
            continue;
        const M2dFieldZData& r = t.zdata[0];
        // The neighbours of the point in the triangle's own corner order: with corners {7, 9, 4}
        // and the point 7, cornerAfter is 9 and cornerBefore is 4.
        const uint32_t cornerBefore = t.corners[(i + 2) % 3], cornerAfter = t.corners[(i + 1) % 3];
        // pair[1] belongs to the segment towards the next border point, pair[0] to the one from
        // the previous. A triangle running one way along the segment always counts, one running
        // the other way only with an origin below 2. Where several match, the last in the fan's
        // order stands.
        if (cornerBefore == after || (cornerAfter == after && r.origin < 2))
            pair[1] = r.z[i];
        if (cornerAfter == before || (cornerBefore == before && r.origin < 2))
            pair[0] = r.z[i];
    }
}

void RefineAlongWalls(const MtlHeightSearch& search, const M2dField& field, const MtlPartingBorderPoint& p,
                      bool lowerHalf, int32_t pair[2])
{
    if (!p.previous || !p.next)
        return;
    double ix = p.x - p.previous->x, iy = p.y - p.previous->y;
    double ox = p.next->x - p.x, oy = p.next->y - p.y;
    if (!NormaliseHeightDirection(ix, iy) || !NormaliseHeightDirection(ox, oy))
        return;
    // The sum of the two unit directions is the border's mean direction at the point. Where the
    // border doubles straight back the sum vanishes and no walk is made.
    double sx = ix + ox, sy = iy + oy;
    if (!NormaliseHeightDirection(sx, sy))
        return;
    auto along = [&](uint32_t q) { return (field.Point(q).GetX() - p.x) * sx + (field.Point(q).GetY() - p.y) * sy; };

    const uint32_t g = BorderFieldPointOf(&p, lowerHalf);
    uint32_t current = M2dField::NONE;
    for (uint32_t ti : field.Point(g).triangles) {
        const M2dFieldTriangle& t = field.Triangle(ti);
        const int i = HeightCornerOfPoint(t, g);
        if (i < 0 || t.zdata.size() != 1 || t.zdata[0].origin != 0)
            continue;
        ContributeHeight(pair, lowerHalf, t.zdata[0].z[i]);
        // The walk starts in the first steep triangle whose side opposite the point runs from
        // behind the point to ahead of it, measured along the border's mean direction. That side
        // is the first one crossed.
        if (current == M2dField::NONE && IsSteepWallTriangle(t, search.steepness) &&
            along(t.corners[(i + 1) % 3]) <= 0 && along(t.corners[(i + 2) % 3]) > 0)
            current = ti;
    }
    if (current == M2dField::NONE)
        return;
    const M2dFieldTriangle& start = field.Triangle(current);
    const int i = HeightCornerOfPoint(start, g);
    uint32_t q = start.corners[(i + 1) % 3], r = start.corners[(i + 2) % 3];
    // The corner lookups are used as indexes unchecked, so a and b must be corners of t and t must
    // have a record.
    auto heightOn = [](const M2dFieldTriangle& t, uint32_t a, uint32_t b, double u) {
        return (1 - u) * t.zdata[0].z[HeightCornerOfPoint(t, a)] + u * t.zdata[0].z[HeightCornerOfPoint(t, b)];
    };
    // Each step leaves the triangle across a different edge; a walk longer than the
    // field's triangles can only be circling.
    for (uint32_t steps = field.GetTriangleSlotCount(); steps > 0; --steps) {
        MtlSegmentMeasure m;
        m.px = p.x;
        m.py = p.y;
        m.ax = field.Point(q).GetX();
        m.ay = field.Point(q).GetY();
        m.bx = field.Point(r).GetX();
        m.by = field.Point(r).GetY();
        PointSegmentDistance(m);
        if (m.distance > search.distance)
            return;
        ContributeHeight(pair, lowerHalf, heightOn(field.Triangle(current), q, r, m.t));
        const uint32_t next = field.OtherTriangleOnEdge(current, q, r);
        if (next == M2dField::NONE || !IsSteepWallTriangle(field.Triangle(next), search.steepness))
            return;
        const M2dFieldTriangle& t = field.Triangle(next);
        // The same place on the shared edge is read again from the neighbour, whose record carries
        // its own heights at those corners.
        ContributeHeight(pair, lowerHalf, heightOn(t, q, r, m.t));
        uint32_t x = M2dField::NONE;
        for (uint32_t c : t.corners)
            if (c != q && c != r)
                x = c;
        if (x == M2dField::NONE)
            return;
        // The new corner replaces the end on its own side, so q stays behind and r ahead. With q
        // at -2, r at 3 and x at -1, q becomes x and the walk leaves across x-r.
        if (along(x) <= 0)
            q = x;
        else
            r = x;
        current = next;
    }
}

} // namespace

void FindHeights(const MtlHeightSearch& search, MtlPartingBorderPoint& p)
{
    auto& d = p.data;
    d.lower[0] = d.lower[1] = d.upper[0] = d.upper[1] = kPartingHeightUnset;
    // A border point without a field point in this half has to fail this comparison, because the
    // functions below index the field with the number unchecked.
    const bool hasLower = search.lowerField && BorderFieldPointOf(&p, true) < search.lowerField->GetPointCount();
    const bool hasUpper = search.upperField && BorderFieldPointOf(&p, false) < search.upperField->GetPointCount();
    if (hasLower)
        TakeFanHeights(*search.lowerField, p, true, d.lower);
    if (hasUpper)
        TakeFanHeights(*search.upperField, p, false, d.upper);
    // This must come before the walls are followed: with both upper entries still at the marker,
    // the largest int32_t, no wall height could exceed them.
    for (int k = 0; k < 2; ++k) {
        if (d.lower[k] == kPartingHeightUnset)
            d.lower[k] = search.lowest;
        if (d.upper[k] == kPartingHeightUnset)
            d.upper[k] = search.highest;
    }
    if (!(search.distance > 0))
        return;
    if (hasLower)
        RefineAlongWalls(search, *search.lowerField, p, true, d.lower);
    if (hasUpper)
        RefineAlongWalls(search, *search.upperField, p, false, d.upper);
}

void AppendSample(MtlHeightProfile& profile, double x, double y)
{
    profile.x.push_back(x);
    profile.y.push_back(y);
}

namespace {

double ProfileKernel(const MtlHeightProfile& profile, double halfWidth, double a)
{
    const double w = profile.frequency;
    if (profile.order == 1) {
        // The limit of the sinc at 0, where the formula below would divide 0 by 0.
        if (a == 0)
            return 2 * w;
        const double u = 2 * std::numbers::pi * w * a;
        return 2 * w * std::sin(u) / u;
    }
    // The window ends at three sigma. Near the ends of an open profile the half-width shrinks and
    // the Gaussian narrows with it; the sinc keeps its frequency and is merely cut shorter.
    const double sigma = halfWidth / 3;
    return std::exp(-a * a / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
}

} // namespace

bool FilterProfile(MtlHeightProfile& profile)
{
    const size_t n = std::min(profile.x.size(), profile.y.size());
    // Results start as the raw values, which is what a refused profile or a skipped sample keeps.
    // The loop reads y alone, so smoothed values never feed into their neighbours.
    profile.results.assign(profile.y.begin(), profile.y.begin() + std::ptrdiff_t(n));
    const double w = profile.frequency;
    if (!(w > 0) || !std::isfinite(w) || (profile.order != 1 && profile.order != 2) ||
        (profile.closed && !(profile.period > 0)))
        return false;
    for (size_t i = 0; i < n; ++i) {
        double h = 3 / w;
        // The window stays symmetric: with x from 0 to 10 and w = 1, the sample at 1 gets h = 1
        // instead of 3, and the end samples get 0.
        if (!profile.closed)
            h = std::min({h, profile.x[i] - profile.x[0], profile.x[n - 1] - profile.x[i]});
        if (!(h > 0))
            continue; // nothing around the sample to weigh: it keeps its value
        const double k0 = ProfileKernel(profile, h, 0);
        double weighted = 0, weights = 0;
        for (int dir : {-1, 1}) {
            double o = 0, kPrev = k0, vPrev = profile.y[i];
            size_t j = i;
            // On a closed profile the offsets grow by the period on every turn, so the walk
            // ends; the cap only guards against offsets that do not grow.
            const double turns = profile.closed ? std::min(h / profile.period, 1e6) : 0;
            const size_t maxSteps = n * (size_t(turns) + 2);
            for (size_t steps = 0; steps < maxSteps; ++steps) {
                const double before = profile.x[j];
                double wrap = 0;
                if (dir > 0) {
                    if (j + 1 < n)
                        ++j;
                    else if (profile.closed)
                        j = 0, wrap = profile.period;
                    else
                        break;
                } else {
                    if (j > 0)
                        --j;
                    else if (profile.closed)
                        j = n - 1, wrap = -profile.period;
                    else
                        break;
                }
                // The wrap makes the step over the seam an ordinary one: with period 10, going
                // from x = 8 to x = 0 adds 0 + 10 - 8 = 2.
                const double next = o + (profile.x[j] + wrap - before);
                if (std::fabs(next) > h)
                    break;
                const double delta = std::fabs(next - o);
                const double k = ProfileKernel(profile, h, next);
                // Trapezoid rule over the interval just crossed. Both sums cover the same
                // intervals, so their quotient is a weighted mean and the kernel need not
                // integrate to one over the window.
                weighted += delta * (k * profile.y[j] + kPrev * vPrev) / 2;
                weights += delta * (k + kPrev) / 2;
                o = next;
                kPrev = k;
                vPrev = profile.y[j];
            }
        }
        // With no neighbour within the half-width, such as samples 5 apart and h = 3, both sums
        // stay 0 and the raw value remains.
        if (weights != 0)
            profile.results[i] = weighted / weights;
    }
    return true;
}
