#pragma once
// Small measures of the parting-line tools: where the two halves of the part meet a
// parting-border point (its lower and upper height pairs), the distance from a point to a
// segment with its projection parameter, whether a field edge keeps close to a stretch of
// border, and the smoothing of heights sampled along a parting line.
#include <cstdint>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingBorder.h"

// ---- point to segment ----
struct MtlSegmentMeasure {
    double px = 0, py = 0; // the point
    double ax = 0, ay = 0; // segment start
    double bx = 0, by = 0; // segment end
    double distance = 0;
    double t = 0; // projection parameter from the start, within [0, 1]
};

// Perpendicular distance when the projection falls on the segment; otherwise the nearer
// end (B, t = 1, unless A is strictly nearer: t = 0). A zero-length segment measures to B.
void PointSegmentDistance(MtlSegmentMeasure& m);

// The measure set-ups: a field point against the segment from a border point to its
// successor, and a border point against the segment between two field points.
template <class P>
MtlSegmentMeasure MeasureFieldPointToBorder(const M2dFieldPoint& point, const P& from)
{
    MtlSegmentMeasure m;
    m.px = point.GetX();
    m.py = point.GetY();
    m.ax = from.x;
    m.ay = from.y;
    m.bx = from.next ? from.next->x : from.x;
    m.by = from.next ? from.next->y : from.y;
    PointSegmentDistance(m);
    return m;
}

template <class P>
MtlSegmentMeasure MeasureBorderPointToField(const P& point, const M2dFieldPoint& a, const M2dFieldPoint& b)
{
    MtlSegmentMeasure m;
    m.px = point.x;
    m.py = point.y;
    m.ax = a.GetX();
    m.ay = a.GetY();
    m.bx = b.GetX();
    m.by = b.GetY();
    PointSegmentDistance(m);
    return m;
}

// Whether the field edge a-b keeps within `distance` of the border between the nearest
// border points of its ends. `nearest` holds, per field point, the start of its nearest
// border segment (null: the point carries no near mark, and the test fails). Equal nearest
// points pass at once; otherwise the border is walked from either one along successors to
// the other, every point on the way measured against a-b; either walk passing is enough.
// P is a single-border or a parting-border point.
template <class P>
bool ProximityTest(const M2dField& field, const std::vector<const P*>& nearest, uint32_t a, uint32_t b,
                   double distance)
{
    if (a >= nearest.size() || b >= nearest.size() || !nearest[a] || !nearest[b])
        return false;
    const P* na = nearest[a];
    const P* nb = nearest[b];
    if (na == nb)
        return true;
    const M2dFieldPoint& pa = field.Point(a);
    const M2dFieldPoint& pb = field.Point(b);
    auto walk = [&](const P* from, const P* to) {
        for (const P* x = from->next; x && x != from; x = x->next) {
            if (MeasureBorderPointToField(*x, pa, pb).distance > distance)
                return false;
            if (x == to)
                return true;
        }
        return false; // back at the start (or a broken ring) without meeting the other end
    };
    return walk(na, nb) || walk(nb, na);
}

// ---- heights of a parting-border point ----
struct MtlHeightSearch {
    const M2dField* lowerField = nullptr; // the half-fields the point's element names points of
    const M2dField* upperField = nullptr;
    double distance = 0; // L: the refining walk runs when above 0
    double steepness = 0; // |sin| of the search angle: a triangle is steep at |normal z| <= it
    int32_t lowest = 0; // the mould box's floor and lid, for a half that does not meet the point
    int32_t highest = 0;
};

// Sets the lower and upper pairs of p from the part triangles around its field points
// (the neighbouring border points' field points tell which side of the border a triangle
// meets), falling back to the box's floor and lid; with a search distance, steep part
// walls within it along the direction across the border lower (raise) the pairs further.
void FindHeights(const MtlHeightSearch& search, MtlPartingBorderPoint& p);

// ---- profile filter ----
// Heights sampled along a parting line: position x, value y, in order. `closed` profiles
// wrap around with `period` (their length).
struct MtlHeightProfile {
    std::vector<double> x, y;
    std::vector<double> results; // one per sample after FilterProfile
    double frequency = 0; // w
    int32_t order = 2; // 1: sinc, 2: Gaussian
    bool closed = false;
    double period = 0;
};

void AppendSample(MtlHeightProfile& profile, double x, double y);
// Every sample's value smoothed over the half-width 3 / w (on an open profile no further
// than its ends; a half-width of 0 keeps the value). False, the values kept as results,
// for a frequency that is not positive and finite, an order other than 1 or 2, or a
// closed profile without a positive period.
bool FilterProfile(MtlHeightProfile& profile);
