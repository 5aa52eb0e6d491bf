#pragma once
// The measurements and annotations of an older project into those of a data set: for each
// legacy measurement present in a scene, its features become current features linked to
// the parts that replaced theirs, and the measurement is built on them and added.
#include <cstdint>
#include <map>

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore
namespace Measure {
class MeasurementsManager;
class RPMeasurement;
class IMeasurementFeature;
} // namespace Measure

namespace Old {

class RPMeasureDatabase;
class RPMeasurement;
class IMeasurementFeature;
class STL_DATA;
class MStlVirtualCopy;

void ConvertLegacyMeasurements(Measure::MeasurementsManager& manager, CorvanCore::DataSet& target,
                               const RPMeasureDatabase& legacy, uint32_t sceneId,
                               const std::map<const STL_DATA*, CorvanCore::Part*>& partOf,
                               const std::map<const MStlVirtualCopy*, CorvanCore::Part*>& itemOf);
// None for a feature of no known class.
Measure::IMeasurementFeature* ConvertLegacyFeature(const IMeasurementFeature& legacy);
// None for a measurement of no known class or a drawing of no known kind. A feature that
// does not suit its slot is passed as none.
Measure::RPMeasurement* ConvertLegacyMeasurement(const RPMeasurement& legacy,
                                                 Measure::IMeasurementFeature* const features[4]);

} // namespace Old
