#include "measure/items/MeasurementKinds.h"

#include "measure/drawing/MeasurementBBox.h"
#include "measure/parameters/ParameterSets.h"

namespace Measure {

namespace {

struct KindTypeName {
    MeasurementKind kind;
    const wchar_t* name;
};

constexpr KindTypeName kKindTypeNames[] = {
    {MeasurementKind::DistanceLineToLine, L"MeasurementDistanceLineToLine"},
    {MeasurementKind::DistancePlaneToPlane, L"MeasurementDistancePlaneToPlane"},
    {MeasurementKind::DistanceLineToPlane, L"MeasurementDistanceLineToPlane"},
    {MeasurementKind::DistancePointToLine, L"MeasurementDistancePointToLine"},
    {MeasurementKind::DistancePointToPoint, L"MeasurementDistancePointToPoint"},
    {MeasurementKind::DistancePointToPlane, L"MeasurementDistancePointToPlane"},
    {MeasurementKind::AngleLineToLine, L"MeasurementAngleLineToLine"},
    {MeasurementKind::Angle3Points, L"MeasurementAngle3Points"},
    {MeasurementKind::AngleLineToPlane, L"MeasurementAngleLineToPlane"},
    {MeasurementKind::AnglePlaneToPlane, L"MeasurementAnglePlaneToPlane"},
    {MeasurementKind::Radius3Points, L"MeasurementRadius3Points"},
    {MeasurementKind::RadiusArc, L"MeasurementRadiusArc"},
    {MeasurementKind::RadiusSphere, L"MeasurementRadiusSphere"},
    {MeasurementKind::AnnotationText, L"AnnotationText"},
    {MeasurementKind::DrawingRectangle, L"AnnotationDrawingRectangle"},
    {MeasurementKind::DrawingEllipse, L"AnnotationDrawingEllipse"},
    {MeasurementKind::DrawingFreehand, L"AnnotationDrawingFreehand"},
    {MeasurementKind::AnnotationAttachment, L"AnnotationAttachment"},
    {MeasurementKind::BoundingBox, L"MeasurementDistanceBBox"},
    {MeasurementKind::DistanceCaliperArcToArc, L"MeasurementDistanceCaliperArcToArc"},
    {MeasurementKind::DistanceCaliperArcToLine, L"MeasurementDistanceCaliperArcToLine"},
};

} // namespace

const wchar_t* MeasurementTypeName(MeasurementKind kind)
{
    for (const KindTypeName& row : kKindTypeNames)
        if (row.kind == kind)
            return row.name;
    return nullptr;
}

bool MeasurementKindOfTypeName(std::wstring_view name, MeasurementKind& kind)
{
    for (const KindTypeName& row : kKindTypeNames)
        if (name == std::wstring_view(row.name)) {
            kind = row.kind;
            return true;
        }
    return false;
}

bool HasDrawingObject(MeasurementKind kind)
{
    return IsDistanceKind(kind) || IsAngleKind(kind) || IsRadiusKind(kind) || kind == MeasurementKind::BoundingBox;
}

RPMeasurement* MakeMeasurement(MeasurementKind kind, IMeasurementFeature* first, IMeasurementFeature* second,
                               IMeasurementFeature* third, IParametersAnnotation* parameters)
{
    IParametersAnnotation* p = parameters ? parameters : &RPParametersMeasurementDistance::Shared();
    if (IsCaliperKind(kind))
        return new RPMeasureDistanceCaliper(kind, first, second, p, 1);
    if (IsDistanceKind(kind))
        return new RPMeasurementDistance(kind, first, second, p);
    if (IsAngleKind(kind))
        return new RPMeasurementAngle(kind, first, second, third, p);
    if (IsRadiusKind(kind))
        return new RPMeasurementRadius(kind, first, second, third, p);
    if (kind == MeasurementKind::BoundingBox)
        return new RPMeasurementBBox(first, p);
    auto* made = new RPMeasurement(kind);
    made->features[0] = first;
    made->features[1] = second;
    made->features[2] = third;
    return made;
}

} // namespace Measure
