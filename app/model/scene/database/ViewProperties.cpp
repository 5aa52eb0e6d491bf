/*
 * Stores and reads named bools in a property collection, keeps the flat-view flag of a data set as
 * one of them, and builds a plane from kernel points. Reader and writer use the same cast to
 * SimplePropertyValue<bool>, so a value of another type counts as absent.
 */
#include "model/scene/database/ViewProperties.h"

#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"

namespace CorvanCore {

const wchar_t* const kTwoDViewMode = L"2dViewMode";

void SetBoolProperty(PropertyCollection& collection, const std::wstring& name, bool value)
{
    // An existing bool is changed in place; a missing name and a value of another type both go to
    // SetProperty with a new object.
    if (auto* stored = dynamic_cast<SimplePropertyValue<bool>*>(collection.GetProperty(name)))
        stored->SetValue(value);
    else
        collection.SetProperty(name, new SimplePropertyValue<bool>(value));
}

bool GetBoolProperty(const PropertyCollection& collection, const std::wstring& name)
{
    const auto* stored = dynamic_cast<const SimplePropertyValue<bool>*>(collection.GetProperty(name));
    return stored && stored->GetValue();
}

bool Is2DViewMode(const DataSet& set)
{
    return GetBoolProperty(set, kTwoDViewMode);
}

MMPlaneEquation& PlaneFromNormalAndPoint(const MMPoint3d<double>& normal, MMPlaneEquation& plane,
                                         const MMPoint3d<double>& point)
{
    const double n[3] = {normal.x, normal.y, normal.z};
    const double p[3] = {point.x, point.y, point.z};
    MakePlaneFromPointAndNormal(plane, p, n);
    return plane;
}

} // namespace CorvanCore
