#pragma once
// The kinds of measurement and annotation items by the type names they carry in project
// files, and the making of an item of a kind: the shared distance parameters unless others
// are given, the component flags all set.
#include <string_view>

#include "measure/items/MeasurementItem.h"

namespace Measure {

// The element name of the kind in project files.
const wchar_t* MeasurementTypeName(MeasurementKind kind);
// The kind named exactly (letter case counts); false for any other name.
bool MeasurementKindOfTypeName(std::wstring_view name, MeasurementKind& kind);
// Whether items of the kind have a drawing object of their own, and so read and write
// their values through it.
bool HasDrawingObject(MeasurementKind kind);

// An item of the kind on the features (each may be none; the third is a three-point
// angle's corner, a three-point radius's last point): distances, angles and radii with their drawing objects, the other kinds with
// their values on the item.
RPMeasurement* MakeMeasurement(MeasurementKind kind, IMeasurementFeature* first = nullptr,
                               IMeasurementFeature* second = nullptr, IMeasurementFeature* third = nullptr,
                               IParametersAnnotation* parameters = nullptr);

} // namespace Measure
