#pragma once
// What a mode that turns parts about a handle axis (rotation about a picked line) tells the
// rotate dialog: the axis, and a reset before the dialog activates it again.
#include "kernel/geometry/MMPoint.h"

class IHandleAxisMode {
public:
    virtual ~IHandleAxisMode() = default;
    // A point on the axis and its direction, world coordinates; all zeros while none is
    // picked.
    virtual void GetHandleAxis(MMPoint3d<double>& point, MMPoint3d<double>& direction) const = 0;
    // Forgets the picked axis (`clear`) and the drag under way.
    virtual void Reset(bool clear) = 0;
};
