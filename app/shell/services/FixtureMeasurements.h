#pragma once
// A fixture turned into a part takes its measurements along: every measurement feature of
// the data set that lies on the fixture lies on the part from then on.
namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace Corvan {

void MoveMeasurementsToPart(CorvanCore::DataSet* set, CorvanCore::IDataItem* from, CorvanCore::Part* to);
// Fills (or empties) the fixture output's hook with it.
void InstallFixtureMeasurementMove(bool install);

} // namespace Corvan
