#pragma once
// What outside pickers (the slice viewer's) see of the 3D view's picker: a context that
// tests their primitives in window space and takes their hits, and the picked objects they
// hand back. The slice viewer implements the pickers and the objects.
#include <memory>

namespace Corvan {

class PickingContext;

// A line from `first` to `second`, world coordinates.
struct PickLine {
    double first[3] = {0, 0, 0};
    double second[3] = {0, 0, 0};
};

// An object an outside picker found; the picker's list keeps a shared reference to it.
class PickedObject {
public:
    virtual ~PickedObject() = default;
    // The straight run the object lies on, when it has one.
    virtual bool GetLine(PickingContext& context, PickLine& line)
    {
        (void)context;
        (void)line;
        return false;
    }
    // The circle record of the arc the object lies on (centre, normal, radius, start, end),
    // when it has one.
    virtual bool GetArc(PickingContext& context, double circle[13])
    {
        (void)context;
        (void)circle;
        return false;
    }
};

class PrimitivesPicker {
public:
    virtual ~PrimitivesPicker() = default;
    // Tests the picker's primitives through the context and adds its hits there.
    virtual void Pick(PickingContext& context) { (void)context; }
};

class PickingContext {
public:
    virtual ~PickingContext() = default;
    virtual bool IsPointOnLine(const double point[3], const PickLine& line) const = 0;
    // A segment within the pick radius of the cursor; its closest point becomes the hit.
    virtual bool TestSegment(const PickLine& segment) = 0;
    // The last tested segment's hit, carrying the object.
    virtual void AddHit(const std::shared_ptr<PickedObject>& object) = 0;
    virtual double GetFirstFitTolerance() const = 0;
    virtual double GetSecondFitTolerance() const = 0;
    // Lets a picker with many segments on one plane test only those near the cursor:
    // `placement` (row-major 4x4) maps the picker's coordinates to world, the plane is z =
    // `z` there, and every segment of it lies within `bounds` (min x, max x, min y, max y).
    // Gives a box of the same form that holds every point of such a segment that could pass
    // the segment test; false when the view bounds none (the picker then tests them all).
    virtual bool GetPlanePickBox(const double placement[16], double z, const double bounds[4], double box[4]) const
    {
        (void)placement;
        (void)z;
        (void)bounds;
        (void)box;
        return false;
    }
};

} // namespace Corvan
