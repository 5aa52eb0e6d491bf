#pragma once
// The small values the view keeps on data sets and the helpers its tools share: a bool
// property by name ("2dViewMode"), the plane through a point and the same-point test of
// the mouse modes.
#include <string>

#include "kernel/geometry/VectorMath.h"
#include "platform/win/Geometry.h"

namespace CorvanCore {

class DataSet;
class PropertyCollection;

// The data set is shown flat, seen from above.
extern const wchar_t* const kTwoDViewMode;

// Sets the bool stored under the name, or stores a new one.
void SetBoolProperty(PropertyCollection& collection, const std::wstring& name, bool value);
// The bool stored under the name; false when none is (or another kind of value is).
bool GetBoolProperty(const PropertyCollection& collection, const std::wstring& name);
bool Is2DViewMode(const DataSet& set);

// The plane through `point` with `normal`, normalised unless the normal is zero.
MMPlaneEquation& PlaneFromNormalAndPoint(const MMPoint3d<double>& normal, MMPlaneEquation& plane,
                                         const MMPoint3d<double>& point);

inline bool SamePoint(const POINT& point, LONG x, LONG y)
{
    return point.x == x && point.y == y;
}

} // namespace CorvanCore
