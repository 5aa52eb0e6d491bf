/*
 * Turns one picked contour segment into the whole straight line or circular arc it belongs to, in
 * world coordinates. LineFromHit and ArcFromHit read the hit's element pointers according to its
 * kind and wrap the contour's links in small next, prev and pointOf functions, so the same walks
 * run over mesh rings and section contours. An arc is gathered by ArcWalk, which refits its circle
 * for each added point and gives that point back when the fit is too loose. Results are built in
 * the item's own coordinates and placed with its pick transformation last.
 */
#include "ui/mouse/PickedLines.h"

#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "common/MInternalUnits.h"
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/MStlSectionInfo.h"

namespace PickedLines {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFiveDegrees = 0.0872664625997164739;
} // namespace

bool IsOnLine(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& p, double tolerance)
{
    const MMPoint3d<double> d = b - a, v = p - a;
    if (!(VectorLength(d) > 0))
        return false;
    // With a = (0,0,0), b = (10,0,0) and p = (20,0.0005,0) the cross product is 0.005 and the dot
    // product 200, so a tolerance of 0.01 takes p. With b at (100,0,0) the cross product grows to
    // 0.05 and the same p is refused.
    return VectorLength(Cross(d, v)) < tolerance && DotProduct(d, v) > 1;
}

ArcWalk::ArcWalk(const MMPoint3d<double>& a, const MMPoint3d<double>& b, double first, double second)
    : firstTolerance(first), secondTolerance(second), walkStart(a), walkEnd(b), points{a, b}
{
    // The empty circle has no plane to project onto: the ends stay as they are.
    circle.start = a;
    circle.end = b;
}

bool ArcWalk::Add(bool forward, const MMPoint3d<double>& p)
{
    // The point is added on trial and popped again on refusal, so `points` holds the accepted
    // ones. Points of the backward walk are appended too: the order is that of taking, not of the
    // contour, and points[0] and points[1] stay the picked segment.
    points.push_back(p);
    MMCircleFit fit;
    fit.Fit(points.data(), points.data() + points.size());
    // A fit that found no circle counts as degenerate: its zero deviations prove nothing.
    const bool noCircle = fit.degenerate || !fit.valid;
    // Points that give no circle, such as a straight start, are accepted, so a walk can get past
    // them to where the contour bends. They leave `valid` false, and Finish refuses a walk that
    // ends like that.
    if (!noCircle && !(fit.planeRms < firstTolerance && fit.planeMaxDistance < firstTolerance &&
                       fit.meanRadialDeviation < secondTolerance && fit.maxRadialDeviation < secondTolerance)) {
        points.pop_back();
        return false;
    }
    // Read before the circle changes, for the wrap test below. If the end stood at 350 degrees and
    // the refit puts it at 5, then 5 is less than 0.2 * 350 = 70, so the end is set to the start
    // and IsClosed stops both walks.
    const double previousAngle = valid ? circle.AngleOf(circle.end) : 0.0;
    (forward ? walkEnd : walkStart) = p;
    degenerate = noCircle;
    valid = !degenerate;
    if (!valid)
        return true;
    circle.centre = fit.centre;
    circle.normal = fit.normal;
    circle.radius = fit.radius;
    circle.SetStart(walkStart);
    circle.SetEnd(walkEnd);
    // The arc runs from the first collected point towards the second.
    double delta = circle.AngleOf(points[1]) - circle.AngleOf(points[0]);
    // Brings the step into half a turn either way, so its sign tells the direction. From 350 to 10
    // degrees the raw difference is -340, which becomes +20 and keeps the normal; from 10 to 350
    // it becomes -20 and the normal is turned over.
    if (delta > kPi)
        delta -= kTwoPi;
    else if (delta < -kPi)
        delta += kTwoPi;
    if (delta < 0)
        circle.normal = -circle.normal;
    // A sudden drop of the end's angle means the arc has wrapped past a full turn.
    if (circle.AngleOf(circle.end) < 0.2 * previousAngle)
        circle.end = circle.start;
    return true;
}

bool ArcWalk::Finish(double unitsPerMillimetre)
{
    // This can only withdraw a circle that the last Add left valid; a walk that never took a third
    // point has none and fails here too.
    if (valid && (points.size() < 8 || circle.AngleOf(circle.end) < kFiveDegrees ||
                  circle.radius > 1000 * unitsPerMillimetre))
        valid = false;
    return valid;
}

namespace {

MMPoint3d<double> Of(const float p[3]) { return {p[0], p[1], p[2]}; }

template <class Point>
MMPoint3d<double> Of(const Point* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// Hands `walk` the links of a mesh border or wireframe ring: null past an open ring's ends.
template <class Walk>
auto OnBorder(const MStlSurfaceBorderContour* contour, Walk walk)
{
    const bool closed = contour->IsClosed();
    const MStlContourPoint* first = contour->GetFirst();
    const MStlContourPoint* last = contour->GetLast();
    // A closed ring goes on at its first record when the last one has no next link. An open ring
    // has to be stopped at `last` explicitly, or the same fallback would join its two ends.
    auto next = [=](const MStlContourPoint* r) -> const MStlContourPoint* {
        if (!closed && r == last)
            return nullptr;
        return r->next ? r->next : first;
    };
    auto prev = [=](const MStlContourPoint* r) -> const MStlContourPoint* {
        return r == first && !closed ? nullptr : r->prev;
    };
    auto pointOf = [](const MStlContourPoint* r) { return Of(r->point); };
    return walk(next, prev, pointOf, int64_t(contour->GetCount()));
}

// The same for a section contour's double-precision points.
template <class Walk>
auto OnSection(const MSliceContour* contour, Walk walk)
{
    const MSliceContourPoint* head = contour->head;
    // The tail is found as the predecessor of the head, so the links run round even for an open
    // contour. That is why `next` and `prev` compare with tail and head instead of waiting for a
    // null link.
    const MSliceContourPoint* tail = head ? MSliceContour::Previous(head) : nullptr;
    const bool closed = contour->closed != 0;
    auto next = [=](const MSliceContourPoint* p) -> const MSliceContourPoint* {
        return p == tail && !closed ? nullptr : MSliceContour::Next(p);
    };
    auto prev = [=](const MSliceContourPoint* p) -> const MSliceContourPoint* {
        return p == head && !closed ? nullptr : MSliceContour::Previous(p);
    };
    auto pointOf = [](const MSliceContourPoint* p) { return MMPoint3d<double>(p->data.x, p->data.y, p->data.z); };
    return walk(next, prev, pointOf, int64_t(contour->pointCount));
}

double UnitsPerMillimetre()
{
    return double(int64_t(StdBase::MInternalUnits::Get()));
}

MMArc Placed(const MMTransformMatrix& placement, const MMArc& arc)
{
    MMArc out = arc;
    placement.Transform(out.centre, arc.centre, false);
    placement.Transform(out.start, arc.start, false);
    placement.Transform(out.end, arc.end, false);
    // The normal is carried over as a direction, without the translation, and brought back to unit
    // length. The radius is measured anew from the placed points because a placement may scale: a
    // radius of 5 under a scale of 2 comes out as 10.
    placement.Transform(out.normal, arc.normal, true);
    NormalizeVector(out.normal);
    out.radius = VectorLength(out.start - out.centre);
    return out;
}

} // namespace

// `out` is written only on success, so a caller's line survives a hit that has none.
bool LineFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMLine& out)
{
    void* const* e = hit.elements;
    MMLine line;
    switch (hit.kind) {
    // These hits are entered without an item, so the placement step at the end is skipped and the
    // object's line is used as it comes.
    case MSPicker::KIND_OBJECT: {
        if (!hit.payload)
            return false;
        MSPicker::PickingContextImpl context(picker, false);
        Corvan::PickLine picked;
        if (!hit.payload->GetLine(context, picked))
            return false;
        line = MMLine({picked.first[0], picked.first[1], picked.first[2]},
                      {picked.second[0], picked.second[1], picked.second[2]});
        break;
    }
    case MSPicker::KIND_CONTOUR:
        if (!e[0] || !e[1])
            return false;
        line = OnSection(static_cast<const MSliceContour*>(e[1]), [&](auto next, auto prev, auto pointOf, int64_t n) {
            return GrowLine(static_cast<const MSliceContourPoint*>(e[0]), next, prev, pointOf, picker.lineTolerance, n);
        });
        break;
    case MSPicker::KIND_WIREFRAME:
    case MSPicker::KIND_BORDER:
        if (!e[0] || !e[1])
            return false;
        line = OnBorder(static_cast<const MStlSurfaceBorderContour*>(e[1]),
                        [&](auto next, auto prev, auto pointOf, int64_t n) {
                            return GrowLine(static_cast<const MStlContourPoint*>(e[0]), next, prev, pointOf,
                                            picker.lineTolerance, n);
                        });
        break;
    case MSPicker::KIND_WIREFRAME_SECOND:
    case MSPicker::KIND_BORDER_SECOND:
        if (!e[0] || !e[1])
            return false;
        // Here both elements are points of the compact store, not a point and its contour as in
        // the cases above. There are no links to follow, so the line is the picked segment alone.
        line = MMLine(Of(static_cast<const MStlCompactPoint*>(e[0])), Of(static_cast<const MStlCompactPoint*>(e[1])));
        break;
    case MSPicker::KIND_SECTION_LINE: {
        if (!e[0])
            return false;
        const auto* segment = static_cast<const CorvanCore::MStlSectionInfo::Segment*>(e[0]);
        line = MMLine(Of(segment->first), Of(segment->second));
        break;
    }
    default:
        return false;
    }
    // Growing happens before placing, so the line tolerance is applied in the item's own
    // coordinates.
    if (hit.item) {
        const MMTransformMatrix& placement = hit.item->GetPickTransformation();
        MMPoint3d<double> a, b;
        placement.Transform(a, line.A, false);
        placement.Transform(b, line.B, false);
        line = MMLine(a, b);
    }
    out = line;
    return true;
}

bool ArcFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMArc& out)
{
    void* const* e = hit.elements;
    const double t1 = picker.firstFitTolerance, t2 = picker.secondFitTolerance, units = UnitsPerMillimetre();
    MMArc arc;
    bool found = false;
    switch (hit.kind) {
    case MSPicker::KIND_OBJECT: {
        if (!hit.payload)
            return false;
        MSPicker::PickingContextImpl context(picker, false);
        // The object fills 13 numbers: centre in 0 to 2, normal in 3 to 5, radius in 6, start in 7
        // to 9 and end in 10 to 12.
        double c[13] = {};
        found = hit.payload->GetArc(context, c);
        arc.centre = {c[0], c[1], c[2]};
        arc.normal = {c[3], c[4], c[5]};
        arc.radius = c[6];
        arc.start = {c[7], c[8], c[9]};
        arc.end = {c[10], c[11], c[12]};
        break;
    }
    case MSPicker::KIND_CONTOUR:
        if (!e[0] || !e[1])
            return false;
        found = OnSection(static_cast<const MSliceContour*>(e[1]), [&](auto next, auto prev, auto pointOf, int64_t n) {
            return GrowArc(static_cast<const MSliceContourPoint*>(e[0]), next, prev, pointOf, t1, t2, units, n, arc);
        });
        break;
    case MSPicker::KIND_WIREFRAME:
        if (!e[0] || !e[1])
            return false;
        found = OnBorder(static_cast<const MStlSurfaceBorderContour*>(e[1]),
                         [&](auto next, auto prev, auto pointOf, int64_t n) {
                             return GrowArc(static_cast<const MStlContourPoint*>(e[0]), next, prev, pointOf, t1, t2,
                                            units, n, arc);
                         });
        break;
    // Borders end up here as well: they give a line but no arc.
    default:
        return false;
    }
    if (!found)
        return false;
    out = hit.item ? Placed(hit.item->GetPickTransformation(), arc) : arc;
    return true;
}

} // namespace PickedLines
