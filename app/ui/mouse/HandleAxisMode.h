#pragma once
// What a mode that turns parts about a handle axis (rotation about a picked line) tells the
// rotate dialog: the axis, and a reset before the dialog activates it again.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

class IHandleAxisMode {
public:
    virtual ~IHandleAxisMode() = default;
    // A point on the axis and its direction, world coordinates; all zeros while none is
    // picked.
    virtual void GetHandleAxis(MMPoint3d<double>& point, MMPoint3d<double>& direction) const = 0;
    // Forgets the picked axis (`clear`) and the drag under way.
    virtual void Reset(bool clear) = 0;
};

// What the translate-along-handle mode tells the translate dialog: where its reference
// point is now (internal units) and the handle's frame, so that a move reads in the
// handle's own axes.
class IHandleTranslateMode {
public:
    virtual ~IHandleTranslateMode() = default;
    virtual bool GetReferencePoint(MMPoint3d<double>& point) = 0;
    // The handle's origin and its placement (columns are its axes), world coordinates.
    virtual void GetHandleFrame(MMPoint3d<double>& origin, MMTransformMatrix& frame) const = 0;
    virtual void Reset(bool clear) = 0;
};
