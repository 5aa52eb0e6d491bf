#pragma once
// The whole straight run a picked contour segment belongs to: the measuring and aligning
// tools pick one segment and want the line it lies on, as far as the contour keeps to it.
#include <cstdint>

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

// The line of a contour, wireframe, border, compact or section-line hit, in world
// coordinates; false for other kinds and for hits without their elements. An outside
// picker's object (kind 1) gives its own line through a context of the picker.
bool LineFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMLine& out);

} // namespace PickedLines
