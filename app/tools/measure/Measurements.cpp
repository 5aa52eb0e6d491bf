#include "measure/Measurements.h"

#include "model/operations/undo/OperationKinds.h"
#include "model/scene/database/Database.h"

namespace Measure {

std::wstring RPMeasurementFeature::GetDescription() const
{
    static const wchar_t* names[] = {L"Point", L"Line", L"Plane", L"Arc", L"Cylinder", L"Sphere"};
    return names[int32_t(kind)];
}

std::vector<std::vector<FeatureKind>> FeatureKindsOf(MeasurementKind kind)
{
    using F = FeatureKind;
    switch (kind) {
    case MeasurementKind::DistanceLineToLine: return {{F::Line}, {F::Line}};
    case MeasurementKind::DistancePlaneToPlane: return {{F::Plane}, {F::Plane}};
    case MeasurementKind::DistanceLineToPlane: return {{F::Line}, {F::Plane}};
    case MeasurementKind::DistancePointToLine: return {{F::Point}, {F::Line}};
    case MeasurementKind::DistancePointToPoint: return {{F::Point}, {F::Point}};
    case MeasurementKind::DistancePointToPlane: return {{F::Point}, {F::Plane}};
    case MeasurementKind::AngleLineToLine: return {{F::Line}, {F::Line}};
    case MeasurementKind::Angle3Points: return {{F::Point}, {F::Point}, {F::Point}};
    case MeasurementKind::AngleLineToPlane: return {{F::Line}, {F::Plane}};
    case MeasurementKind::AnglePlaneToPlane: return {{F::Plane}, {F::Plane}};
    case MeasurementKind::Radius3Points: return {{F::Point}, {F::Point}, {F::Point}};
    // A radius feature: what has a radius.
    case MeasurementKind::RadiusArc:
    case MeasurementKind::RadiusSphere: return {{F::Arc, F::Cylinder, F::Sphere}};
    case MeasurementKind::AnnotationText:
        return {{F::Point}, {}, {}, {F::Point, F::Line, F::Plane, F::Arc, F::Cylinder, F::Sphere}};
    default: return {};
    }
}

std::wstring MeasurementsManager::LetterName(uint32_t n)
{
    std::wstring name;
    uint64_t v = uint64_t(n) + 1;
    while (v > 0) {
        --v;
        name.insert(name.begin(), wchar_t(L'A' + v % 26));
        v /= 26;
    }
    return name;
}

void MeasurementsManager::Add(RPMeasurement* measurement, CorvanCore::DataSet& set)
{
    if (!measurement)
        return;
    if (measurement->IsText())
        measurement->textAlignment = textAligned ? 0 : 4;
    else if (!measurement->IsAttachment()) {
        measurement->name = LetterName(m_letters++);
        measurement->labelFormat = labelFormat;
    }
    if (m_database)
        m_database->MoveItemToDataSet(&set, measurement, true);
}


uint32_t MeasurementsManager::UpdateAfterOperation(int32_t operation, CorvanCore::Part* part,
                                                   CorvanCore::DataSet* set, const MMTransformMatrix*)
{
    constexpr int32_t kDividedIntoShells = 9;
    constexpr int32_t kMerged = 55;
    if (!part || (operation != kDividedIntoShells && operation != kMerged))
        return 0;
    uint32_t unlinked = 0;
    const auto unlink = [&](CorvanCore::DataSet* s) {
        if (!s)
            return;
        for (CorvanCore::IDataItem* item : s->GetItems())
            if (auto* feature = dynamic_cast<RPMeasurementFeature*>(item); feature && feature->part == part) {
                feature->part = nullptr;
                ++unlinked;
            }
    };
    if (set)
        unlink(set);
    else if (m_database)
        for (CorvanCore::DataSet* s : CorvanCore::AllDataSets(*m_database))
            unlink(s);
    return unlinked;
}

} // namespace Measure
