#pragma once
// The whole straight run a picked contour segment belongs to: the measuring and aligning
// tools pick one segment and want the line it lies on, as far as the contour keeps to it.
#include <cstdint>

#include <vector>

#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "ui/mouse/Picker.h"

namespace PickedLines {

// Whether p lies on the line a -> b and past a. The tolerance bounds |d x v| itself, not the
// distance (|d x v| / |d|): picks and measurements were tuned on this measure, so a longer
// segment admits proportionally less. d . v must exceed 1 to move on at all.
bool IsOnLine(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& p, double tolerance);

// Grows the segment from `start` to next(start) while further contour points stay on it:
// forward on the line A -> B, then backward on B -> A, A and B staying the picked
// segment's. `next` and `prev` answer null at an open contour's ends; no walk takes more
// than `count` steps, so damaged links cannot make it loop.
template <class Element, class Next, class Prev, class PointOf>
MMLine GrowLine(const Element* start, Next next, Prev prev, PointOf pointOf, double tolerance, int64_t count)
{
    const Element* second = next(start);
    const MMPoint3d<double> a = pointOf(start);
    MMLine line(a, second ? pointOf(second) : a);
    if (!second)
        return line;
    const MMPoint3d<double> b = line.B;
    int64_t steps = 0;
    const Element* forward = next(second);
    for (; forward && forward != start && steps < count; forward = next(forward), ++steps) {
        const MMPoint3d<double> p = pointOf(forward);
        if (!IsOnLine(a, b, p, tolerance))
            break;
        line.B = p;
    }
    // Backward never passes the points the forward walk took.
    for (const Element* back = prev(start); back && back != forward && back != second && steps < count;
         back = prev(back), ++steps) {
        const MMPoint3d<double> p = pointOf(back);
        if (!IsOnLine(b, a, p, tolerance))
            break;
        line.A = p;
    }
    return line;
}

// A circular arc grown point by point along a contour: every point is accepted while a
// circle fitted through all points taken so far keeps within the two tolerances (the
// first bounds the points' distances from the circle's plane, the second their radial
// deviations).
class ArcWalk {
public:
    ArcWalk(const MMPoint3d<double>& a, const MMPoint3d<double>& b, double firstTolerance, double secondTolerance);

    // Takes p at the walk's end (forward) or start (backward) when the refit stays
    // within the tolerances; the circle then runs from the walk's start to its end.
    bool Add(bool forward, const MMPoint3d<double>& p);
    // Whether the circle closed on itself (end equal to start).
    bool IsClosed() const { return circle.end == circle.start; }
    // A credible arc: at least 8 points, 5 degrees of angle and at most 1000 mm of radius
    // (`unitsPerMillimetre` internal units each).
    bool Finish(double unitsPerMillimetre);

    const MMArc& GetCircle() const { return circle; }
    size_t GetPointCount() const { return points.size(); }

private:
    MMArc circle;
    bool valid = false;
    bool degenerate = true;
    double firstTolerance;
    double secondTolerance;
    MMPoint3d<double> walkStart, walkEnd;
    std::vector<MMPoint3d<double>> points;
};

// Walks from `start` forward, then backward, as GrowLine does, adding points to an arc
// until one is refused, the walk has come round to `start` or the circle closes.
template <class Element, class Next, class Prev, class PointOf>
bool GrowArc(const Element* start, Next next, Prev prev, PointOf pointOf, double firstTolerance,
             double secondTolerance, double unitsPerMillimetre, int64_t count, MMArc& out)
{
    const Element* second = next(start);
    if (!second)
        return false;
    ArcWalk walk(pointOf(start), pointOf(second), firstTolerance, secondTolerance);
    int64_t steps = 0;
    const Element* lastTaken = second;
    // Coming round, the start is taken once more: it closes the circle.
    for (const Element* forward = next(second); forward && steps < count; forward = next(forward), ++steps) {
        if (!walk.Add(true, pointOf(forward)))
            break;
        lastTaken = forward;
        if (forward == start || walk.IsClosed())
            break;
    }
    // Backward never takes a point twice: it stops where the forward walk ended.
    if (lastTaken != start && !walk.IsClosed())
        for (const Element* back = prev(start); back && back != lastTaken && steps < count;
             back = prev(back), ++steps)
            if (!walk.Add(false, pointOf(back)) || walk.IsClosed())
                break;
    if (!walk.Finish(unitsPerMillimetre))
        return false;
    out = walk.GetCircle();
    return true;
}

// The arc of a section contour or wireframe hit (or an outside picker's object), in world
// coordinates; false for other kinds and when the contour is no credible arc there.
bool ArcFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMArc& out);

// The line of a contour, wireframe, border, compact or section-line hit, in world
// coordinates; false for other kinds and for hits without their elements. An outside
// picker's object (kind 1) gives its own line through a context of the picker.
bool LineFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMLine& out);

} // namespace PickedLines
